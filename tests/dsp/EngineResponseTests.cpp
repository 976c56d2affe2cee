#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using engine_test::EngineRig;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int echoSamples = 960; // 20 ms at 48 kHz: "delay_TimeFree" 1
constexpr float outputGain = 0.55f;
constexpr float delayTrim = 1.8f;
constexpr float writeGain = 0.9f;
constexpr float fullWet = 100.0f / 101.0f;
constexpr float fullWetDry = 1.0f / 101.0f;

using Signal = std::vector<float>;

/** The response of a delay low-pass filter (20 kHz, 1/sqrt 2) to a unit impulse. */
Signal filterImpulseResponse (int length)
{
    juce::dsp::StateVariableTPTFilter<float> filter;
    filter.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    filter.setCutoffFrequency (20000.0f);
    filter.setResonance ((float) (1.0 / std::sqrt (2.0)));

    Signal response ((size_t) length);

    for (int n = 0; n < length; ++n)
        response[(size_t) n] = filter.processSample (0, n == 0 ? 1.0f : 0.0f);

    return response;
}

struct Echo
{
    int position;
    float amplitude;
};

/** What a delay filter makes of the given echoes read from a line, times gain. */
Signal filteredEchoes (const std::vector<Echo>& echoes, int length, float gain)
{
    const auto response = filterImpulseResponse (256);
    Signal result ((size_t) length, 0.0f);

    for (const auto& echo : echoes)
        for (int n = echo.position; n < juce::jmin (length, echo.position + (int) response.size()); ++n)
            result[(size_t) n] += gain * echo.amplitude * response[(size_t) (n - echo.position)];

    return result;
}

void expectSignal (const Signal& actual, const Signal& expected, int from, const char* side)
{
    for (size_t n = (size_t) from; n < actual.size(); ++n)
        ASSERT_NEAR (actual[n], expected[n], 1.0e-6f) << side << " at sample " << n;
}

/** A rig with both lines at 20 ms, full mix, centred, open filter; chorus muted. */
void setUpEchoes (EngineRig& rig)
{
    engine_test::muteEverything (rig);
    rig.set ({ { "delay_Mute1", 0.0f }, { "delay_Mute2", 0.0f },
               { "delay_TimeFree1", 1.0f }, { "delay_TimeFree2", 1.0f },
               { "delay_Mix1", 100.0f }, { "delay_Mix2", 100.0f },
               { "delay_Pan1", 0.0f }, { "delay_Pan2", 0.0f },
               { "delay_Filter", 100.0f } });
}

std::vector<Signal> leftImpulse (int length)
{
    std::vector<Signal> input (2, Signal ((size_t) length, 0.0f));
    input[0][0] = 1.0f;
    return input;
}
} // namespace

TEST (EngineResponses, StereoEchoesAnImpulseAfterTheDelayTimeAndRepeatsDecayByFeedbackTimesPointNine)
{
    EngineRig rig;
    setUpEchoes (rig);
    rig.set ({ { "delay_Mute2", 1.0f }, { "delay_Pan1", -50.0f }, { "delay_Repeat1", 50.0f } });
    rig.prepare (sampleRate, blockSize);

    const auto length = 10 * blockSize;
    const auto output = engine_test::processInBlocks (rig.engine(), leftImpulse (length), blockSize);
    ASSERT_EQ (rig.engine().delaySamples1, (float) echoSamples);

    // Feedback 0.6 (Stereo curve at 50): each pass writes 0.9 of the input and of the echo.
    std::vector<Echo> echoes;

    for (int k = 1; k * echoSamples < length; ++k)
        echoes.push_back ({ k * echoSamples, writeGain * std::pow (0.6f * writeGain, (float) (k - 1)) });

    // Line 1 panned hard left; line 2 muted in Stereo has no wet share and lends line 1's dry.
    const auto expectedLeft = filteredEchoes (echoes, length, fullWet * outputGain * delayTrim);
    const auto dryImpulse = (fullWet * (0.0f - fullWet * 1.0f) + fullWetDry * 1.0f) * outputGain * delayTrim;

    EXPECT_NEAR (output[0][0], dryImpulse, 1.0e-7f);
    expectSignal (output[0], expectedLeft, 1, "left");
    expectSignal (output[1], Signal ((size_t) length, 0.0f), 0, "right");
    EXPECT_GT (output[0][(size_t) echoSamples], 0.1f);
    EXPECT_EQ (output[0][(size_t) echoSamples - 1], 0.0f);
}

TEST (EngineResponses, PingpongAlternatesSidesWithTheLeftTapAtLineOneTimeAndTheRightAtLineTwo)
{
    EngineRig rig;
    setUpEchoes (rig);
    rig.set ({ { "mode_Stereo", 0.0f }, { "mode_Pingpong", 1.0f },
               { "delay_TimeFree2", 2.0f }, { "delay_Repeat1", 40.0f }, { "delay_Repeat2", 40.0f } });
    rig.prepare (sampleRate, blockSize);

    const auto length = 12 * blockSize;
    const auto output = engine_test::processInBlocks (rig.engine(), leftImpulse (length), blockSize);

    // The input enters the left channel at 0.99; each crossing scales it by feedback 0.6
    // (Pingpong curve at 40) and 0.9. Left reads 960 samples back, right 1920.
    const auto pass = 0.6f * writeGain;
    const std::vector<Echo> leftEchoes { { 960, 0.99f }, { 3840, 0.99f * pass * pass } };
    const std::vector<Echo> rightEchoes { { 2880, 0.99f * pass }, { 5760, 0.99f * pass * pass * pass } };

    // Centred lines: both pan terms together give the full wet share on each side.
    const auto gain = fullWet * outputGain * delayTrim;
    const auto halfWet = 0.5f * fullWet;
    const auto dryImpulse = (halfWet * (0.0f - halfWet) + halfWet * (0.0f - halfWet) + fullWetDry) * outputGain * delayTrim;

    EXPECT_NEAR (output[0][0], dryImpulse, 1.0e-7f);
    expectSignal (output[0], filteredEchoes (leftEchoes, length, gain), 1, "left");
    expectSignal (output[1], filteredEchoes (rightEchoes, length, gain), 0, "right");
}

TEST (EngineResponses, TripanRotatesEchoesFromLeftToRightToCentre)
{
    EngineRig rig;
    setUpEchoes (rig);
    rig.set ({ { "mode_Stereo", 0.0f }, { "mode_Tripan", 1.0f },
               { "delay_Repeat1", 20.0f }, { "delay_Repeat2", 20.0f } });
    rig.prepare (sampleRate, blockSize);

    const auto length = 12 * blockSize;
    const auto output = engine_test::processInBlocks (rig.engine(), leftImpulse (length), blockSize);

    // The input enters left at 0.99 and the centre at 0.01 of the mono sum (0.005); every
    // pass moves each channel on (left -> right -> centre -> left), scaled by feedback
    // 0.6 (Tripan curve at 20) and 0.9. The centre is heard on both sides.
    const auto pass = 0.6f * writeGain;
    std::vector<Echo> leftEchoes, rightEchoes, centreEchoes;
    std::vector<Echo>* mainRotation[] = { &leftEchoes, &rightEchoes, &centreEchoes };
    std::vector<Echo>* centreRotation[] = { &centreEchoes, &leftEchoes, &rightEchoes };

    for (int k = 1; k * echoSamples < length; ++k)
    {
        const auto decay = std::pow (pass, (float) (k - 1));
        mainRotation[(k - 1) % 3]->push_back ({ k * echoSamples, 0.99f * decay });
        centreRotation[(k - 1) % 3]->push_back ({ k * echoSamples, 0.005f * decay });
    }

    auto expectedLeft = filteredEchoes (leftEchoes, length, fullWet * outputGain * delayTrim);
    auto expectedRight = filteredEchoes (rightEchoes, length, fullWet * outputGain * delayTrim);
    const auto centre = filteredEchoes (centreEchoes, length, fullWet * outputGain * delayTrim);

    for (size_t n = 0; n < centre.size(); ++n)
    {
        expectedLeft[n] += centre[n];
        expectedRight[n] += centre[n];
    }

    const auto halfWet = 0.5f * fullWet;
    const auto centreImpulse = (0.0f - fullWet * 0.5f * 0.5f) * fullWet;
    const auto leftImpulseOut = (halfWet * (0.0f - halfWet) + halfWet * (0.0f - halfWet) + fullWetDry + centreImpulse)
                                * outputGain * delayTrim;

    EXPECT_NEAR (output[0][0], leftImpulseOut, 1.0e-7f);
    EXPECT_NEAR (output[1][0], centreImpulse * outputGain * delayTrim, 1.0e-7f);
    expectSignal (output[0], expectedLeft, 1, "left");
    expectSignal (output[1], expectedRight, 1, "right");
    EXPECT_GT (output[0][960], 0.3f);
    EXPECT_GT (output[1][1920], 0.15f);
    EXPECT_GT (output[0][2880], 0.15f);
}

TEST (EngineResponses, PeriodCountersFlipOncePerDelayPeriod)
{
    struct Case { double sampleRate; float freeTime1; float freeTime2; int period1; int period2; };
    const Case cases[] = {
        { 44100.0, 0.0f, 50.0f, 39, 44100 }, // 0.9 ms is 39.69 samples; 1 s
        { 48000.0, 1.0f, 100.0f, 960, 96000 },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        setUpEchoes (rig);
        rig.set ({ { "delay_TimeFree1", c.freeTime1 }, { "delay_TimeFree2", c.freeTime2 } });
        rig.prepare (c.sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        auto previous2 = 0;

        for (int block = 1; block <= 200; ++block)
        {
            buffer.clear();
            rig.engine().process (buffer);
            const auto elapsed = block * blockSize;
            const auto periods2 = elapsed / c.period2;

            ASSERT_EQ (rig.engine().periodCount1.load() & 1, (elapsed / c.period1) & 1) << "block " << block;
            ASSERT_EQ (rig.engine().sampleCount1, elapsed % c.period1) << "block " << block;
            ASSERT_EQ (rig.engine().periodCount2.load() & 1, periods2 & 1) << "block " << block;

            // A period longer than a block moves the counter at most once per block, 0, 1, 0.
            ASSERT_LE (periods2 - previous2, 1);
            ASSERT_GE (rig.engine().periodCount2.load(), 0);
            ASSERT_LE (rig.engine().periodCount2.load(), 1);
            previous2 = periods2;
        }
    }
}

TEST (EngineResponses, MixesStartAtTheirValuesAfterPrepareWhileFeedbackMovesFromTheTripanCurve)
{
    EngineRig rig;
    setUpEchoes (rig);
    rig.set ({ { "chorus_Mute", 0.0f }, { "chorus_Mix", 70.0f },
               { "delay_Mix1", 80.0f }, { "delay_Mix2", 30.0f },
               { "delay_Repeat1", 50.0f }, { "delay_Repeat2", 10.0f } });
    rig.prepare (sampleRate, blockSize);
    auto& engine = rig.engine();

    struct Start { const ChorusDelayEngine::LinearRamp& ramp; float value; const char* name; };
    const Start starts[] = {
        { engine.chorusWet, 0.7f, "chorus wet" },       { engine.chorusDry, 0.3f, "chorus dry" },
        { engine.delayWet1, 80.0f / 101.0f, "wet 1" },  { engine.delayDry1, 21.0f / 101.0f, "dry 1" },
        { engine.delayWet2, 30.0f / 101.0f, "wet 2" },  { engine.delayDry2, 71.0f / 101.0f, "dry 2" },
        { engine.feedback1, 0.72f, "feedback 1" },      { engine.feedback2, 0.5f, "feedback 2" },
    };

    for (const auto& start : starts)
    {
        EXPECT_FLOAT_EQ (start.ramp.getCurrentValue(), start.value) << start.name;
        EXPECT_FALSE (start.ramp.isSmoothing()) << start.name;
    }

    engine.updateParameters();

    EXPECT_FALSE (engine.delayWet1.isSmoothing());
    EXPECT_FALSE (engine.chorusWet.isSmoothing());
    ASSERT_TRUE (engine.feedback1.isSmoothing());
    EXPECT_FLOAT_EQ (engine.feedback1.getTargetValue(), 0.6f);
    EXPECT_FLOAT_EQ (engine.feedback2.getTargetValue(), 0.175f);

    auto ramp = engine.feedback1;

    for (int i = 0; i < blockSize - 1; ++i)
        ramp.getNextValue();

    EXPECT_TRUE (ramp.isSmoothing());
    EXPECT_NE (ramp.getCurrentValue(), 0.6f);
    EXPECT_EQ (ramp.getNextValue(), ramp.getTargetValue());

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    engine.process (buffer);

    EXPECT_EQ (engine.feedback1.getCurrentValue(), engine.feedback1.getTargetValue());
    EXPECT_FALSE (engine.feedback1.isSmoothing());

    // A later prepare starts the feedback from the curve of the mode in force.
    rig.prepare (sampleRate, blockSize);
    EXPECT_FLOAT_EQ (engine.feedback1.getCurrentValue(), 0.6f);
    EXPECT_FALSE (engine.feedback1.isSmoothing());
}

TEST (EngineResponses, AChorusVoiceIsItsInputDelayedByTheSweepAndFedBack)
{
    EngineRig rig;
    rig.set ("chorus_Depth", 0.0f);
    rig.prepare (sampleRate, blockSize);
    auto& engine = rig.engine();
    engine.updateParameters();

    // Hold the LFO at the bottom of its sweep: the delay is then centre + 1 samples.
    engine.lfos[0].phase = 768.0f;
    engine.lfos[0].increment = 0.0f;

    Signal input ((size_t) blockSize, 0.0f), output ((size_t) blockSize);
    input[0] = 1.0f;
    const auto centreMs = 2;

    // 2 ms is 96 samples and a little more in single precision; the voice reads the sample
    // written delay + 1 ago, interpolated towards the one before.
    const auto delay = (float) ((double) (2.0f / 1000.0f) * sampleRate);
    const auto fraction = delay - 96.0f;
    ASSERT_GT (fraction, 0.0f);

    engine.processChorusVoice (input.data(), output.data(), 0, centreMs);

    for (size_t n = 0; n < 97; ++n)
        ASSERT_EQ (output[n], 0.0f) << "sample " << n;

    EXPECT_FLOAT_EQ (output[97], (1.0f - fraction) * 0.99f);
    EXPECT_FLOAT_EQ (output[98], fraction * 0.99f);
    EXPECT_EQ (output[99], 0.0f);

    // The voice feeds 0.3 of its output back, heard one delay later.
    auto secondPass = 0.0f;

    for (size_t n = 190; n < 200; ++n)
        secondPass += output[n];

    EXPECT_NEAR (secondPass, 0.99f * 0.3f, 1.0e-6f);

    // A phase that lands exactly on one period stays there.
    engine.lfos[0].phase = 1000.0f;
    engine.lfos[0].increment = 24.0f;
    rig.prepare (sampleRate, 1);
    engine.lfos[0].increment = 24.0f;
    float one = 0.0f;
    engine.processChorusVoice (&one, &one, 0, centreMs);
    EXPECT_EQ (engine.lfos[0].phase.load(), 1024.0f);
}
