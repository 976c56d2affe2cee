/*
 * Tests how the engine routes audio between chorus and delays: the mixing and trims of the
 * parallel routes, the order of series stages, freezing of a muted series stage, buffers with more
 * than two channels and mono buffers. Each rig is configured through setUpEverything and
 * selectMode, then prepared at 48 kHz with 512-sample blocks. Several tests run two or more rigs
 * in lockstep on the same input and compare them with expectIdentical. That comparison uses exact
 * float equality, so results must match bit for bit, not just closely.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using engine_test::EngineRig;

namespace
{
// Shared by every rig here. blockOf always copies blockSize samples.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Channels = std::vector<std::vector<float>>;

/** Lively settings where every stage changes the sound: short lines, strong repeats,
    panned lines, a low-passing tone and a closed delay filter.
*/
void setUpEverything (EngineRig& rig)
{
    // Unmutes all stages in series with the chorus first, so each test then switches off or
    // reroutes only what it studies.
    rig.set ({ { "chorus_Mute", 0.0f }, { "delay_Mute1", 0.0f }, { "delay_Mute2", 0.0f },
               { "chorus_SerPar", 0.0f }, { "chorus_PrePost", 0.0f },
               { "chorus_Rate", 70.0f }, { "chorus_Depth", 80.0f }, { "chorus_Tone", -20.0f }, { "chorus_Mix", 60.0f },
               { "delay_TimeFree1", 1.0f }, { "delay_TimeFree2", 2.0f }, { "delay_Repeat1", 70.0f }, { "delay_Repeat2", 60.0f },
               { "delay_Mix1", 70.0f }, { "delay_Mix2", 40.0f }, { "delay_Pan1", -30.0f }, { "delay_Pan2", 40.0f },
               { "delay_Filter", 60.0f } });
}

// Mode 1, 2 or 3 turns on exactly one of Stereo, Pingpong or Tripan. Any other value turns all
// three off.
void selectMode (EngineRig& rig, int mode)
{
    rig.set ({ { "mode_Stereo", mode == 1 ? 1.0f : 0.0f }, { "mode_Pingpong", mode == 2 ? 1.0f : 0.0f },
               { "mode_Tripan", mode == 3 ? 1.0f : 0.0f } });
}

/** Copies one block of `signal` starting at `start` into a buffer. */
juce::AudioBuffer<float> blockOf (const Channels& signal, int start)
{
    // The copy has as many channels as the signal. start + blockSize must not run past the
    // signal's end, because there is no bounds check.
    juce::AudioBuffer<float> buffer ((int) signal.size(), blockSize);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom (channel, 0, signal[(size_t) channel].data() + start, blockSize);

    return buffer;
}

// An ASSERT inside a void helper returns only from the helper, so the caller's later checks still
// run after a mismatch.
void expectIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, const std::string& what)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels()) << what;

    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
        for (int n = 0; n < actual.getNumSamples(); ++n)
            ASSERT_EQ (actual.getSample (channel, n), expected.getSample (channel, n))
                << what << ", channel " << channel << ", sample " << n;
}

bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    // The largest absolute value over the buffer is exactly zero only when every sample is zero.
    return buffer.getMagnitude (0, buffer.getNumSamples()) == 0.0f;
}
} // namespace

// Each combination of mutes must select the right parallel route. The heard output is rebuilt from
// the engine's own chorus and delay buffers: dry when all are muted, chorus × 2.2, delays × 1.8,
// or the average of both × 2. This checks the mixing stage alone, not the content of those
// buffers.
TEST (EngineRouting, ParallelRoutesMixChorusAndDelaysAndApplyTheirTrims)
{
    struct Case { float chorusMute, mute1, mute2; int route; };
    const Case cases[] = {
        { 1, 1, 1, 1 }, { 0, 1, 1, 2 }, { 1, 0, 1, 3 }, { 1, 1, 0, 3 }, { 0, 0, 1, 4 }, { 0, 0, 0, 4 },
    };
    const auto input = engine_test::noise (2, 4 * blockSize, 7);

    for (int mode = 1; mode <= 3; ++mode)
    {
        for (const auto& c : cases)
        {
            EngineRig rig;
            setUpEverything (rig);
            selectMode (rig, mode);
            rig.set ({ { "chorus_SerPar", 1.0f }, { "chorus_Mute", c.chorusMute },
                       { "delay_Mute1", c.mute1 }, { "delay_Mute2", c.mute2 } });
            rig.prepare (sampleRate, blockSize);
            auto& engine = rig.engine();
            const auto what = "mode " + std::to_string (mode) + ", route " + std::to_string (c.route);

            for (int start = 0; start < 4 * blockSize; start += blockSize)
            {
                const auto dry = blockOf (input, start);
                auto buffer = dry;
                engine.process (buffer);
                // parallelRoute is read after each block, because the route is chosen while
                // processing.
                ASSERT_EQ (engine.parallelRoute, c.route) << what;

                juce::AudioBuffer<float> expected (2, blockSize);

                for (int n = 0; n < blockSize; ++n)
                {
                    const auto chorusL = engine.chorusOutputBuffer.getSample (0, n);
                    const auto chorusR = engine.chorusOutputBuffer.getSample (1, n);
                    const auto delayL = engine.delayOutputBuffer.getSample (0, n);
                    const auto delayR = engine.delayOutputBuffer.getSample (1, n);

                    switch (c.route)
                    {
                        case 1:  expected.setSample (0, n, dry.getSample (0, n)); expected.setSample (1, n, dry.getSample (1, n)); break;
                        case 2:  expected.setSample (0, n, chorusL * 2.2f); expected.setSample (1, n, chorusR * 2.2f); break;
                        case 3:  expected.setSample (0, n, delayL * 1.8f); expected.setSample (1, n, delayR * 1.8f); break;
                        default: expected.setSample (0, n, (delayL + chorusL) * 0.5f * 2.0f);
                                 expected.setSample (1, n, (chorusR + delayR) * 0.5f * 2.0f); break;
                    }
                }

                expectIdentical (buffer, expected, what);
            }

            // Chorus and delays keep running into their own buffers whatever is heard.
            EXPECT_FALSE (isSilent (engine.chorusOutputBuffer)) << what;
            EXPECT_FALSE (isSilent (engine.delayOutputBuffer)) << what;
            // A moved LFO phase shows that the chorus kept running even on route 1.
            EXPECT_NE (engine.lfos[0].phase.load(), 0.0f) << what;
        }
    }
}

// Series output must equal the chorus alone followed by the delays alone, or the delays followed
// by the chorus, sample for sample in every mode. The two orders must also differ somewhere.
TEST (EngineRouting, SeriesRoutingRunsTheChorusBeforeOrAfterTheDelaysWithTheirTrims)
{
    const auto input = engine_test::noise (2, 6 * blockSize, 11);

    for (int mode = 1; mode <= 3; ++mode)
    {
        // The chorus alone (parallel, lines muted: chorus x 2.2) and the delays alone
        // (series, chorus muted: delays x 1.8), chained in either order, must give what
        // series routing gives, sample for sample.
        EngineRig chorusOnly, delaysOnly, chorusFirst, chorusAfter;

        for (auto* rig : { &chorusOnly, &delaysOnly, &chorusFirst, &chorusAfter })
        {
            setUpEverything (*rig);
            selectMode (*rig, mode);
        }

        // Parallel with both lines muted gives the chorus × 2.2 alone.
        chorusOnly.set ({ { "chorus_SerPar", 1.0f }, { "delay_Mute1", 1.0f }, { "delay_Mute2", 1.0f } });
        // In series with the chorus muted only the delays are heard, × 1.8.
        delaysOnly.set ("chorus_Mute", 1.0f);
        chorusAfter.set ("chorus_PrePost", 1.0f);

        for (auto* rig : { &chorusOnly, &delaysOnly, &chorusFirst, &chorusAfter })
            rig->prepare (sampleRate, blockSize);

        // The reverse chain needs its own pair of rigs, because each rig keeps its line state and
        // the first pair is already fed the chorus-first chain.
        EngineRig chorusOnlyAfter, delaysOnlyFirst;
        setUpEverything (chorusOnlyAfter);
        setUpEverything (delaysOnlyFirst);
        selectMode (chorusOnlyAfter, mode);
        selectMode (delaysOnlyFirst, mode);
        chorusOnlyAfter.set ({ { "chorus_SerPar", 1.0f }, { "delay_Mute1", 1.0f }, { "delay_Mute2", 1.0f } });
        delaysOnlyFirst.set ("chorus_Mute", 1.0f);
        chorusOnlyAfter.prepare (sampleRate, blockSize);
        delaysOnlyFirst.prepare (sampleRate, blockSize);

        auto differs = false;

        for (int start = 0; start < 6 * blockSize; start += blockSize)
        {
            auto chained = blockOf (input, start);
            chorusOnly.engine().process (chained);
            delaysOnly.engine().process (chained);

            auto series = blockOf (input, start);
            chorusFirst.engine().process (series);
            expectIdentical (series, chained, "chorus before the delays, mode " + std::to_string (mode));

            auto chainedAfter = blockOf (input, start);
            delaysOnlyFirst.engine().process (chainedAfter);
            chorusOnlyAfter.engine().process (chainedAfter);

            auto seriesAfter = blockOf (input, start);
            chorusAfter.engine().process (seriesAfter);
            expectIdentical (seriesAfter, chainedAfter, "chorus after the delays, mode " + std::to_string (mode));

            // Only the left channel is compared for the difference between the orders.
            for (int n = 0; n < blockSize; ++n)
                differs = differs || series.getSample (0, n) != seriesAfter.getSample (0, n);
        }

        EXPECT_TRUE (differs) << "the order of chorus and delays changes the sound";
    }
}

// In each case one stage runs and the other is already muted, and the running stage is then muted
// too. Over eight silent blocks nothing may come out and its lines, write index, counter and LFO
// phase must stay frozen. After unmuting, the output must match a twin rig that never paused.
TEST (EngineRouting, InSeriesAMutedStageFreezesAndUnmutingReplaysWhatItHeld)
{
    struct Case { const char* what; float chorusMute, mute1, mute2; const char* muteSwitch; };
    const Case cases[] = {
        { "both delay lines muted", 1, 0, 0, nullptr },
        { "chorus muted", 0, 1, 1, "chorus_Mute" },
    };

    const auto input = engine_test::noise (2, blockSize, 3);
    const Channels silence (2, std::vector<float> ((size_t) blockSize, 0.0f));

    for (int mode = 1; mode <= 3; ++mode)
    {
        for (const auto& c : cases)
        {
            EngineRig interrupted, uninterrupted;

            for (auto* rig : { &interrupted, &uninterrupted })
            {
                setUpEverything (*rig);
                selectMode (*rig, mode);
                // The first case mutes the chorus and runs both lines. The second runs the chorus
                // and mutes both lines.
                rig->set ({ { "chorus_Mute", c.chorusMute }, { "delay_Mute1", c.mute1 }, { "delay_Mute2", c.mute2 } });
                rig->prepare (sampleRate, blockSize);
            }

            const auto what = std::string (c.what) + ", mode " + std::to_string (mode);
            // Both rigs process the same first block, so they hold the same state before the
            // pause.
            auto first = blockOf (input, 0), firstAgain = blockOf (input, 0);
            interrupted.engine().process (first);
            uninterrupted.engine().process (firstAgain);

            // Mutes or unmutes whichever stage is still running: chorus_Mute in one case, both
            // line mutes in the other.
            const auto muteNow = [&] (float value)
            {
                if (c.muteSwitch != nullptr)
                    interrupted.set (c.muteSwitch, value);
                else
                    interrupted.set ({ { "delay_Mute1", value }, { "delay_Mute2", value } });
            };

            muteNow (1.0f);
            auto& engine = interrupted.engine();
            // These are copies taken after muting and before any further block, used as the frozen
            // reference.
            const auto line1 = engine.delayLine1;
            const auto triPan = engine.triPanLine;
            const auto chorusLine = engine.chorusLines[0].samples;
            const auto writeIndex = engine.delayWriteIndex;
            const auto sampleCount = engine.sampleCount1;
            const auto phase = engine.lfos[0].phase.load();

            for (int block = 0; block < 8; ++block)
            {
                // The input is silence, so any nonzero output could only come from what the lines
                // hold.
                auto quiet = blockOf (silence, 0);
                engine.process (quiet);
                ASSERT_TRUE (isSilent (quiet)) << what << ": a muted stage passes its input";
            }

            expectIdentical (engine.delayLine1, line1, what + ", delay line 1");
            expectIdentical (engine.triPanLine, triPan, what + ", tri-pan line");
            EXPECT_EQ (engine.chorusLines[0].samples, chorusLine) << what;
            EXPECT_EQ (engine.delayWriteIndex, writeIndex) << what;
            EXPECT_EQ (engine.sampleCount1, sampleCount) << what;
            EXPECT_EQ (engine.lfos[0].phase.load(), phase) << what;

            // The held echoes (the chorus voices reach back about 1250 samples) come back
            // exactly where they would have come without the pause.
            muteNow (0.0f);
            auto heard = false;

            for (int block = 0; block < 3; ++block)
            {
                // The twin rig skips the eight paused blocks, so a match means the pause left no
                // trace.
                auto resumed = blockOf (silence, 0), continued = blockOf (silence, 0);
                engine.process (resumed);
                uninterrupted.engine().process (continued);
                expectIdentical (resumed, continued, what + ": unmuting carries on where muting stopped");
                heard = heard || ! isSilent (resumed);
            }

            // Guards against a trivial pass where both rigs were already silent.
            EXPECT_TRUE (heard) << what;
        }
    }
}

// A three-channel buffer must come back unchanged. A parameter change made before processing must
// still move its smoothed target: chorus_Mix 20 gives a target of 0.2.
TEST (EngineRouting, ABufferOfMoreThanTwoChannelsComesBackUntouchedWhileTargetsStillMove)
{
    EngineRig rig;
    setUpEverything (rig);
    rig.prepare (sampleRate, blockSize);

    const auto input = engine_test::noise (3, blockSize, 5);
    auto buffer = blockOf (input, 0);
    rig.set ("chorus_Mix", 20.0f);
    rig.engine().process (buffer);

    expectIdentical (buffer, blockOf (input, 0), "three channels");
    EXPECT_FLOAT_EQ (rig.engine().chorusWet.getTargetValue(), 0.2f);
}

// A one-channel buffer must give the same samples as the right channel of a stereo buffer carrying
// that signal on both sides. The cases cover series chorus, series delays in each mode and
// parallel routing in each mode.
TEST (EngineRouting, AOneChannelBufferFeedsBothSidesAndKeepsTheRightHandResult)
{
    struct Case { const char* what; float serPar, chorusMute, mute1, mute2; int mode; };
    const Case cases[] = {
        { "series chorus", 0, 0, 1, 1, 1 },
        { "series Stereo delays", 0, 1, 0, 0, 1 },
        { "series Pingpong delays", 0, 1, 0, 0, 2 },
        { "series Tripan delays", 0, 1, 0, 0, 3 },
        { "parallel Stereo", 1, 0, 0, 0, 1 },
        { "parallel Pingpong", 1, 0, 0, 0, 2 },
        { "parallel Tripan", 1, 0, 0, 0, 3 },
    };

    const auto signal = engine_test::noise (1, 4 * blockSize, 13);
    // Both sides carry the single noise channel, so the stereo rig sees what the mono buffer feeds
    // to each side.
    const Channels twinSignal { signal[0], signal[0] };

    for (const auto& c : cases)
    {
        EngineRig mono, stereo;

        for (auto* rig : { &mono, &stereo })
        {
            setUpEverything (*rig);
            selectMode (*rig, c.mode);
            rig->set ({ { "chorus_SerPar", c.serPar }, { "chorus_Mute", c.chorusMute },
                        { "delay_Mute1", c.mute1 }, { "delay_Mute2", c.mute2 } });
            rig->prepare (sampleRate, blockSize);
        }

        for (int start = 0; start < 4 * blockSize; start += blockSize)
        {
            auto monoBlock = blockOf (signal, start);
            auto stereoBlock = blockOf (twinSignal, start);
            mono.engine().process (monoBlock);
            stereo.engine().process (stereoBlock);

            for (int n = 0; n < blockSize; ++n)
                ASSERT_EQ (monoBlock.getSample (0, n), stereoBlock.getSample (1, n)) << c.what << ", sample " << start + n;
        }
    }
}
