/*
 * Checks how the engine turns parameter values into its internal settings: the feedback curve of
 * each delay mode, mode priority, synced and free delay times, chorus depth and rate, mix, mute
 * and pan gains, active lines, and filter cutoffs. Most tests set parameters through rig.set, call
 * updateParameters, and read the engine's fields or ramp targets directly. The filter checks
 * instead run one silent block through process after prepare, and then read each filter's cutoff.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using engine_test::EngineRig;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The values for the three mode switches, with a name printed when a check fails.
struct ModeSwitches
{
    const char* name;
    float stereo, pingpong, tripan;
};

constexpr ModeSwitches stereoSwitches { "Stereo", 1.0f, 0.0f, 0.0f };
constexpr ModeSwitches pingpongSwitches { "Pingpong", 0.0f, 1.0f, 0.0f };
constexpr ModeSwitches tripanSwitches { "Tripan", 0.0f, 0.0f, 1.0f };

void selectMode (EngineRig& rig, const ModeSwitches& mode)
{
    // All three switches are written every time, so a switch left on by an earlier case cannot win
    // over the new mode.
    rig.set ({ { "mode_Stereo", mode.stereo }, { "mode_Pingpong", mode.pingpong }, { "mode_Tripan", mode.tripan } });
}

struct FeedbackCase
{
    // Refers to one of the three switch constants above, which live for the whole run.
    const ModeSwitches& mode;
    int repeat;
    float expected;
};

// Neighbouring break points show where each curve changes slope. Stereo rises 0.02 per step up to
// 5, then 0.015 up to 15, 0.01 up to 80, and 0.005 up to 100. Pingpong rises 0.01 per step from
// 0.2 up to 60, then 0.004. Tripan rises 0.01 per step from 0.4 up to 20, then 0.004.
const FeedbackCase feedbackCases[] = {
    { stereoSwitches, 0, 0.0f },     { stereoSwitches, 5, 0.1f },
    { stereoSwitches, 6, 0.115f },   { stereoSwitches, 15, 0.25f },
    { stereoSwitches, 16, 0.26f },   { stereoSwitches, 80, 0.9f },
    { stereoSwitches, 81, 0.905f },  { stereoSwitches, 100, 1.0f },
    { pingpongSwitches, 0, 0.2f },   { pingpongSwitches, 60, 0.8f },
    { pingpongSwitches, 61, 0.804f }, { pingpongSwitches, 100, 0.96f },
    { tripanSwitches, 0, 0.4f },     { tripanSwitches, 20, 0.6f },
    { tripanSwitches, 21, 0.604f },  { tripanSwitches, 100, 0.92f },
};
} // namespace

TEST (EngineMappings, FeedbackFollowsTheCurveOfTheSelectedModeAtEveryBreakPoint)
{
    EngineRig rig;
    rig.prepare (sampleRate, blockSize);

    for (const auto& feedbackCase : feedbackCases)
    {
        selectMode (rig, feedbackCase.mode);
        rig.set ({ { "delay_Repeat1", (float) feedbackCase.repeat }, { "delay_Repeat2", (float) feedbackCase.repeat } });
        rig.engine().updateParameters();

        // Targets are compared because the feedback ramps only move toward them while audio is
        // processed.
        EXPECT_FLOAT_EQ (rig.engine().feedback1.getTargetValue(), feedbackCase.expected)
            << feedbackCase.mode.name << " line 1, repeat " << feedbackCase.repeat;
        EXPECT_FLOAT_EQ (rig.engine().feedback2.getTargetValue(), feedbackCase.expected)
            << feedbackCase.mode.name << " line 2, repeat " << feedbackCase.repeat;
    }

    // On the 0.01 segment, 0.25 + 35 × 0.01 = 0.6.
    EXPECT_FLOAT_EQ (rig.engine().getStereoFeedback (50), 0.6f);
}

TEST (EngineMappings, StereoWinsOverPingpongAndTripanIsTakenWhenNeitherIsOn)
{
    // Mode 1 is Stereo, 2 Pingpong and 3 Tripan; with every switch off, the engine still picks 3.
    struct Case { float stereo, pingpong, tripan; int mode; };
    const Case cases[] = {
        { 1, 0, 0, 1 }, { 1, 1, 1, 1 }, { 0, 1, 0, 2 }, { 0, 1, 1, 2 }, { 0, 0, 1, 3 }, { 0, 0, 0, 3 },
    };

    EngineRig rig;
    rig.prepare (sampleRate, blockSize);

    for (const auto& c : cases)
    {
        rig.set ({ { "mode_Stereo", c.stereo }, { "mode_Pingpong", c.pingpong }, { "mode_Tripan", c.tripan } });
        rig.engine().updateParameters();
        EXPECT_EQ (rig.engine().delayMode, c.mode) << c.stereo << c.pingpong << c.tripan;
    }
}

TEST (EngineMappings, SyncedDelayTimesAt120BpmRunFromASixteenthToAWholeNote)
{
    const float expectedMs[] = { 125.0f, 166.66667f, 250.0f, 375.0f, 333.33334f, 500.0f,
                                 750.0f, 666.6667f, 1000.0f, 1500.0f, 2000.0f };
    EngineRig rig;
    rig.prepare (sampleRate, blockSize);
    // The tempo is written straight into the engine, with no play head involved.
    rig.engine().bpm = 120.0f;
    rig.set ({ { "delay_Sync1", 1.0f }, { "delay_Sync2", 1.0f } });

    for (int note = 0; note <= 10; ++note)
    {
        rig.set ({ { "delay_TimeSync1", (float) note }, { "delay_TimeSync2", (float) (10 - note) } });
        rig.engine().updateParameters();

        EXPECT_FLOAT_EQ (rig.engine().delayTimeMs1, expectedMs[note]) << "note value " << note;
        EXPECT_FLOAT_EQ (rig.engine().delayTimeMs2, expectedMs[10 - note]) << "note value " << 10 - note;
        // Samples are milliseconds / 1000 × rate, so 125 ms becomes 6000 samples at 48 kHz.
        EXPECT_FLOAT_EQ (rig.engine().delaySamples1, expectedMs[note] / 1000.0f * 48000.0f);
    }

    // Indices outside the table, negative ones too, take the whole note.
    EXPECT_FLOAT_EQ (rig.engine().getSyncedDelayTime (11), 2000.0f);
    EXPECT_FLOAT_EQ (rig.engine().getSyncedDelayTime (-1), 2000.0f);
}

TEST (EngineMappings, FreeDelayTimesRunFromPointNineMillisecondsToTwoSeconds)
{
    struct Case { int freeTime; float ms; };
    // Above 0 the time grows 20 ms per step, so 50 gives 1000 ms; 0 gives 0.9 ms rather than 0.
    const Case cases[] = { { 0, 0.9f }, { 1, 20.0f }, { 50, 1000.0f }, { 100, 2000.0f } };

    EngineRig rig;
    rig.prepare (44100.0, blockSize);

    for (const auto& c : cases)
    {
        rig.set ({ { "delay_TimeFree1", (float) c.freeTime }, { "delay_TimeFree2", (float) c.freeTime } });
        rig.engine().updateParameters();
        EXPECT_FLOAT_EQ (rig.engine().delayTimeMs1, c.ms) << "free time " << c.freeTime;
        EXPECT_FLOAT_EQ (rig.engine().delayTimeMs2, c.ms) << "free time " << c.freeTime;
        EXPECT_FLOAT_EQ (rig.engine().delaySamples1, c.ms / 1000.0f * 44100.0f);
    }

    // 2000 ms at 44.1 kHz is 88200 samples.
    EXPECT_NEAR (rig.engine().delaySamples1, 88200.0f, 0.01f);
}

TEST (EngineMappings, ChorusDepthSetsTheSweepAndTheWholeMillisecondCentreOfEachVoice)
{
    struct Case { int depth; float depthMs; int centreLeft; int centreRight; };
    // Depth follows 0.9 × (2.64 / 0.9)^(depth / 100). At 74 this is 1.9957 ms, a left start of 27
    // - 0.998 = 26.002, which truncates to 26; at 75 it is 2.0173 ms, giving 25.991, which
    // truncates to 25.
    const Case cases[] = {
        { 0, 0.9f, 26, 32 }, { 74, 1.995676f, 26, 32 }, { 75, 2.017268f, 25, 31 }, { 100, 2.64f, 25, 31 },
    };

    EngineRig rig;
    rig.prepare (sampleRate, blockSize);

    for (const auto& c : cases)
    {
        rig.set ("chorus_Depth", (float) c.depth);
        rig.engine().updateParameters();
        const auto& engine = rig.engine();

        EXPECT_NEAR (engine.chorusDepth, c.depthMs, 2.0e-4f) << "depth " << c.depth;
        EXPECT_FLOAT_EQ (engine.sweepStartLeft, 27.0f - engine.chorusDepth * 0.5f);
        EXPECT_FLOAT_EQ (engine.sweepStartRight, 33.0f - engine.chorusDepth * 0.5f);
        EXPECT_EQ ((int) engine.sweepStartLeft, c.centreLeft) << "depth " << c.depth;
        EXPECT_EQ ((int) engine.sweepStartRight, c.centreRight) << "depth " << c.depth;
    }
}

TEST (EngineMappings, ChorusRateIsExponentialOrAFourBeatCycleWhenSynced)
{
    struct Case { int rate; float sync; float bpm; float hertz; };
    // Free rates grow geometrically, so 50 gives about the square root of 0.3748 × 2.669, which is
    // 1.0002 Hz. Synced, one cycle spans four beats whatever the knob says: 120 bpm gives 0.5 Hz.
    const Case cases[] = {
        { 0, 0, 120, 0.3748f }, { 50, 0, 120, 1.000171f }, { 100, 0, 120, 2.669f },
        { 100, 1, 120, 0.5f }, { 0, 1, 60, 0.25f },
    };

    EngineRig rig;
    rig.prepare (sampleRate, blockSize);

    for (const auto& c : cases)
    {
        rig.set ({ { "chorus_Rate", (float) c.rate }, { "chorus_Sync", c.sync } });
        rig.engine().bpm = c.bpm;
        rig.engine().updateParameters();

        EXPECT_NEAR (rig.engine().getChorusRate(), c.hertz, 1.0e-4f) << "rate " << c.rate << " sync " << c.sync;

        // Every LFO advances rate / 48000 × 1024 per sample, so 0.5 Hz gives about 0.0107.
        for (const auto& lfo : rig.engine().lfos)
            EXPECT_FLOAT_EQ (lfo.increment, rig.engine().getChorusRate() / 48000.0f * 1024.0f);
    }
}

TEST (EngineMappings, MixesMuteAndPansGiveTheirGainTargets)
{
    struct Case { float chorusMix, chorusMute, delayMix, pan; float chorusWet, chorusDry, delayWet, delayDry, panPosition; };
    // Delay wet is mix / 101 and dry is (101 - mix) / 101. Chorus wet is mix / 100, and a muted
    // chorus forces wet 0 and dry 1 even at mix 80. A pan of ±50 maps to ±1.
    const Case cases[] = {
        { 100, 0, 100, 50, 1.0f, 0.0f, 100.0f / 101.0f, 1.0f / 101.0f, 1.0f },
        { 0, 0, 0, -50, 0.0f, 1.0f, 0.0f, 1.0f, -1.0f },
        { 50, 0, 50, 25, 0.5f, 0.5f, 50.0f / 101.0f, 51.0f / 101.0f, 0.5f },
        { 80, 1, 1, 0, 0.0f, 1.0f, 1.0f / 101.0f, 100.0f / 101.0f, 0.0f },
    };

    EngineRig rig;
    rig.prepare (sampleRate, blockSize);

    for (const auto& c : cases)
    {
        rig.set ({ { "chorus_Mix", c.chorusMix }, { "chorus_Mute", c.chorusMute },
                   { "delay_Mix1", c.delayMix }, { "delay_Mix2", c.delayMix },
                   { "delay_Pan1", c.pan }, { "delay_Pan2", -c.pan } });
        rig.engine().updateParameters();
        const auto& engine = rig.engine();

        EXPECT_FLOAT_EQ (engine.chorusWet.getTargetValue(), c.chorusWet);
        EXPECT_FLOAT_EQ (engine.chorusDry.getTargetValue(), c.chorusDry);
        EXPECT_EQ (engine.chorusMuted, c.chorusMute != 0.0f);
        EXPECT_FLOAT_EQ (engine.delayWet1.getTargetValue(), c.delayWet);
        EXPECT_FLOAT_EQ (engine.delayDry1.getTargetValue(), c.delayDry);
        EXPECT_FLOAT_EQ (engine.delayWet2.getTargetValue(), c.delayWet);
        EXPECT_FLOAT_EQ (engine.delayDry2.getTargetValue(), c.delayDry);
        EXPECT_FLOAT_EQ (engine.pan1, c.panPosition);
        EXPECT_FLOAT_EQ (engine.pan2, -c.panPosition);
    }
}

TEST (EngineMappings, MutesSelectTheActiveLines)
{
    struct Case { float mute1, mute2; int activeLines; };
    const Case cases[] = { { 1, 1, 0 }, { 0, 1, 1 }, { 1, 0, 2 }, { 0, 0, 3 } };

    EngineRig rig;
    rig.prepare (sampleRate, blockSize);

    for (const auto& c : cases)
    {
        rig.set ({ { "delay_Mute1", c.mute1 }, { "delay_Mute2", c.mute2 } });
        rig.engine().updateParameters();
        EXPECT_EQ (rig.engine().activeLines, c.activeLines);
    }
}

TEST (EngineMappings, FilterCutoffsFollowTheirKnobsAndStayBelowNyquist)
{
    struct DelayCase { double sampleRate; int filter; float hertz; };
    // The delay filter runs geometrically from 200 Hz to 20 kHz, so 25 gives 200 × √10 = 632.456.
    // It is then capped at 0.49 of the sample rate, which gives 15680 at 32 kHz and 10804.5 at
    // 22.05 kHz.
    const DelayCase delayCases[] = {
        { 48000.0, 0, 200.0f }, { 48000.0, 25, 632.456f }, { 48000.0, 50, 2000.0f }, { 48000.0, 100, 20000.0f },
        { 44100.0, 100, 20000.0f }, { 32000.0, 100, 15680.0f }, { 22050.0, 100, 10804.5f }, { 22050.0, 50, 2000.0f },
    };

    for (const auto& c : delayCases)
    {
        EngineRig rig;
        engine_test::muteEverything (rig);
        rig.set ({ { "delay_Mute1", 0.0f }, { "delay_Filter", (float) c.filter } });
        // Parameters are set before prepare, and the cutoffs are only read back after the silent
        // block processed below.
        rig.prepare (c.sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        rig.engine().process (buffer);

        EXPECT_NEAR (rig.engine().delayFilterA.getCutoffFrequency(), c.hertz, c.hertz * 1.0e-5f)
            << "delay_Filter " << c.filter << " at " << c.sampleRate << " Hz";
        EXPECT_EQ (rig.engine().delayFilterB.getCutoffFrequency(), rig.engine().delayFilterA.getCutoffFrequency());
        // delayCutoff keeps the uncapped value: at 100 it stays 20000 even where the filter gets
        // 15680.
        EXPECT_NEAR (rig.engine().delayCutoff, c.filter == 100 ? 20000.0 : (double) c.hertz, 0.01);
    }

    struct ToneCase { double sampleRate; int tone; float highCut; float lowCut; };
    // The sign of the tone is ignored. The high cut is 20 × 125^(|tone| / 50), so 25 gives
    // 223.607. The low cut is 20000 × (165 / 20000)^(|tone| / 50), so 25 gives 1816.59, capped
    // like the delay filter at 0.49 of the rate.
    const ToneCase toneCases[] = {
        { 48000.0, 0, 20.0f, 20000.0f },    { 48000.0, 25, 223.607f, 1816.59f },
        { 48000.0, -25, 223.607f, 1816.59f }, { 48000.0, 50, 2500.0f, 165.0f },
        { 48000.0, 1, 22.0277f, 18170.17f }, { 32000.0, -1, 22.0277f, 15680.0f },
        { 22050.0, 0, 20.0f, 10804.5f },
    };

    for (const auto& c : toneCases)
    {
        EngineRig rig;
        engine_test::muteEverything (rig);
        rig.set ({ { "chorus_Mute", 0.0f }, { "chorus_Tone", (float) c.tone } });
        rig.prepare (c.sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        rig.engine().process (buffer);

        EXPECT_NEAR (rig.engine().chorusHighPass.getCutoffFrequency(), c.highCut, c.highCut * 1.0e-4f)
            << "chorus_Tone " << c.tone << " at " << c.sampleRate << " Hz";
        EXPECT_NEAR (rig.engine().chorusLowPass.getCutoffFrequency(), c.lowCut, c.lowCut * 1.0e-4f)
            << "chorus_Tone " << c.tone << " at " << c.sampleRate << " Hz";
        // 1/√2 gives the low-pass a Butterworth response.
        EXPECT_FLOAT_EQ (rig.engine().chorusLowPass.getResonance(), (float) (1.0 / std::sqrt (2.0)));
    }
}
