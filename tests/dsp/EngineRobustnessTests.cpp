/*
 * Stress tests that drive the chorus-delay engine with hostile input and settings and check that
 * the output and the engine's internal state stay finite, bounded and free of subnormals. The
 * cases are long random automation, extreme or invalid tempos, low sample rates with the most open
 * filter settings, NaN and infinite input samples, and one block near the largest float. Each case
 * builds a fresh EngineRig, sets parameters and then prepares it. Audio goes through the
 * processor's processBlock or straight into the engine through engine_test::processInBlocks or
 * engine.process. The checks read the engine's public members directly: delay lines, chorus lines,
 * filter lane states, LFOs and computed delay times.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using engine_test::EngineRig;

namespace
{
// A range inclusive at both ends, drawn from uniformly as minimum + nextInt(maximum - minimum +
// 1).
struct ParameterRange
{
    const char* id;
    int minimum, maximum;
};

// Everything a host may automate except the power switch, which would stop the engine.
constexpr ParameterRange automatedParameters[] = {
    { "gain_Input", 0, 100 },     { "gain_Output", 0, 100 },    { "chorus_Rate", 0, 100 },
    { "chorus_Depth", 0, 100 },   { "chorus_Tone", -50, 50 },   { "chorus_Mix", 0, 100 },
    { "chorus_Sync", 0, 1 },      { "chorus_Mute", 0, 1 },      { "chorus_SerPar", 0, 1 },
    { "chorus_PrePost", 0, 1 },   { "delay_TimeFree1", 0, 100 }, { "delay_Repeat1", 0, 100 },
    { "delay_Mix1", 0, 100 },     { "delay_Pan1", -50, 50 },    { "delay_TimeSync1", 0, 10 },
    { "delay_Sync1", 0, 1 },      { "delay_Mute1", 0, 1 },      { "mode_Stereo", 0, 1 },
    { "mode_Pingpong", 0, 1 },    { "mode_Tripan", 0, 1 },      { "delay_Filter", 0, 100 },
    { "delay_TimeFree2", 0, 100 }, { "delay_Repeat2", 0, 100 }, { "delay_Mix2", 0, 100 },
    { "delay_Pan2", -50, 50 },    { "delay_TimeSync2", 0, 10 }, { "delay_Sync2", 0, 1 },
    { "delay_Mute2", 0, 1 },
};

// 441 is not a power of two, so lengths that do not divide common buffer sizes are covered too.
// 2048 is the largest and matches the buffer allocated in the automation test.
constexpr int blockLengths[] = { 64, 128, 256, 441, 512, 1024, 2048 };

// Reads the IEEE-754 bit pattern through memcpy rather than a pointer cast. A zero exponent field
// with a nonzero mantissa marks a subnormal, so the pattern 0x00000001 counts but both zeros do
// not.
bool isSubnormalBits (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0;
}

// Counts subnormal samples over every channel and sample of the buffer.
int countSubnormals (const juce::AudioBuffer<float>& buffer)
{
    auto count = 0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int n = 0; n < buffer.getNumSamples(); ++n)
            count += isSubnormalBits (samples[n]) ? 1 : 0;
    }

    return count;
}

// Sums subnormals over the four delay buffers and every chorus line. Filter states are not scanned
// here.
int countDelayStateSubnormals (ChorusDelayEngine& engine)
{
    auto count = countSubnormals (engine.delayLine1) + countSubnormals (engine.delayLine2)
               + countSubnormals (engine.pingPongLine) + countSubnormals (engine.triPanLine);

    for (const auto& line : engine.chorusLines)
        for (auto sample : line.samples)
            count += isSubnormalBits (sample) ? 1 : 0;

    return count;
}

// nextFloat lies in [0, 1), so each sample lands in [-1, 1): full-scale noise.
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (channel, n, random.nextFloat() * 2.0f - 1.0f);
}

// Far above what full-scale noise can reach through the strongest settings (input and
// output gain +6 dB, feedback 1.0 at 0.9 per pass, chorus trim 2.2, delay trim 1.8), far
// below what an unstable filter or feedback path runs into.
constexpr float outputBound = 1000.0f;
} // namespace

// Simulates ten minutes of host use. Every block gets six random parameter changes and a random
// tempo, and every 300 blocks the block length is redrawn. Every sample must be finite and below
// outputBound. The delay state is scanned for subnormals every 2500 blocks and once at the end.
TEST (EngineRobustness, TenMinutesOfRandomAutomationOnFullScaleNoiseStayFiniteBoundedAndFreeOfDenormals)
{
    constexpr double sampleRate = 48000.0;
    // 10 × 60 × 48000 = 28,800,000 samples.
    constexpr juce::int64 totalSamples = (juce::int64) (10 * 60 * sampleRate);
    constexpr int parametersPerBlock = 6;
    constexpr int blocksPerLengthChange = 300;
    constexpr int blocksPerStateScan = 2500;

    EngineRig rig;
    auto& processor = *rig.processor;
    engine_test::TempoPlayHead playHead;
    // The play head is a local, so it is detached again at the end before it goes out of scope.
    processor.setPlayHead (&playHead);
    // Prepared for 512 samples, although blocks of up to 2048 are passed later.
    processor.prepareToPlay (sampleRate, 512);

    // A fixed seed makes every run draw the same blocks, so the block index in a failure message
    // is reproducible.
    juce::Random random (20240601);
    juce::AudioBuffer<float> buffer (2, 2048);
    juce::MidiBuffer midi;
    auto blockLength = 512;
    auto loudest = 0.0f;

    // done advances by the length just processed, so the last block may run a little past
    // totalSamples.
    for (juce::int64 done = 0, block = 0; done < totalSamples; done += blockLength, ++block)
    {
        // This also fires on block 0, so the initial 512 is replaced before the first block.
        if (block % blocksPerLengthChange == 0)
            blockLength = blockLengths[random.nextInt ((int) std::size (blockLengths))];

        for (int i = 0; i < parametersPerBlock; ++i)
        {
            const auto& parameter = automatedParameters[random.nextInt ((int) std::size (automatedParameters))];
            // For chorus_Tone, nextInt(101) gives 0 to 100, and adding -50 gives -50 to 50.
            rig.set (parameter.id, (float) (parameter.minimum + random.nextInt (parameter.maximum - parameter.minimum + 1)));
        }

        // A tempo drawn uniformly from [1, 300).
        playHead.tempo = 1.0 + random.nextDouble() * 299.0;

        // avoidReallocating is true and the buffer was created with 2048 samples, so shrinking and
        // growing here reuses the same storage.
        buffer.setSize (2, blockLength, false, false, true);
        fillWithNoise (buffer, random);
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);

            for (int n = 0; n < blockLength; ++n)
            {
                // ASSERT stops at the first bad sample instead of reporting millions.
                ASSERT_TRUE (std::isfinite (samples[n])) << "block " << block << ", sample " << n;
                ASSERT_LT (std::abs (samples[n]), outputBound) << "block " << block << ", sample " << n;
                loudest = juce::jmax (loudest, std::abs (samples[n]));
            }
        }

        if (block % blocksPerStateScan == 0)
        {
            // Scanning every line is costly, so it runs only on multiples of blocksPerStateScan,
            // block 0 included.
            ASSERT_EQ (countDelayStateSubnormals (*processor.engine), 0) << "block " << block;
        }
    }

    EXPECT_EQ (countDelayStateSubnormals (*processor.engine), 0);
    // Stores the peak in the test report, so the margin below outputBound can be read after a run.
    RecordProperty ("loudestOutputSample", std::to_string (loudest));
    processor.setPlayHead (nullptr);
}

TEST (EngineRobustness, SlowZeroAndNegativeTempoKeepSyncedTimesInsideTheLinesAndEverythingFinite)
{
    // 1.0e-30 is a tiny positive tempo: dividing by it gives values far beyond any line length.
    // NaN checks that an invalid tempo does not spread.
    const float tempos[] = { 0.0f, -1.0f, -120.0f, 1.0e-30f, 1.0f, 47.0f, 300.0f,
                             std::numeric_limits<float>::quiet_NaN() };
    const auto input = engine_test::noise (2, 8 * 512, 17);

    for (const auto tempo : tempos)
    {
        for (const auto parallel : { 0.0f, 1.0f })
        {
            EngineRig rig;
            rig.set ({ { "chorus_Sync", 1.0f }, { "delay_Sync1", 1.0f }, { "delay_Sync2", 1.0f },
                       { "delay_TimeSync1", 10.0f }, { "delay_TimeSync2", 0.0f }, { "delay_Repeat1", 100.0f },
                       { "chorus_SerPar", parallel } });
            rig.prepare (44100.0, 512);
            auto& engine = rig.engine();
            engine.bpm = tempo;

            const auto output = engine_test::processInBlocks (engine, input, 512);
            const auto what = "tempo " + std::to_string (tempo) + (parallel != 0.0f ? ", parallel" : ", series");

            EXPECT_TRUE (std::isfinite (engine.delayTimeMs1) && engine.delayTimeMs1 > 0.0f) << what;
            EXPECT_TRUE (std::isfinite (engine.delayTimeMs2) && engine.delayTimeMs2 > 0.0f) << what;
            // The checked range for the synced delays is 0 to delayLineLength.
            EXPECT_LE (engine.delaySamples1, (float) engine.delayLineLength) << what;
            EXPECT_LE (engine.delaySamples2, (float) engine.delayLineLength) << what;
            EXPECT_GE (engine.delaySamples1, 0.0f) << what;

            for (const auto& lfo : engine.lfos)
            {
                EXPECT_TRUE (std::isfinite (lfo.increment) && lfo.increment >= 0.0f) << what;
                EXPECT_GE (lfo.phase.load(), 0.0f) << what;
                // The phase must stay between 0 and 1024 whatever the tempo.
                EXPECT_LE (lfo.phase.load(), 1024.0f) << what;
            }

            for (const auto& channel : output)
                for (auto sample : channel)
                    ASSERT_TRUE (std::isfinite (sample)) << what;
        }
    }

    // A whole note at 1 bpm lasts four minutes: the line gives the longest delay it holds.
    EngineRig rig;
    rig.set ({ { "delay_Sync1", 1.0f }, { "delay_TimeSync1", 10.0f } });
    rig.prepare (44100.0, 512);
    rig.engine().bpm = 1.0f;
    // Recomputes the derived times without processing audio, so the clamped value can be read at
    // once.
    rig.engine().updateParameters();
    EXPECT_EQ (rig.engine().delaySamples1, (float) rig.engine().delayLineLength);
    // 220501 is 5 × 44100 + 1 samples at this sample rate.
    EXPECT_EQ (rig.engine().delayLineLength, 220501);
}

// At 22050 and 32000 Hz the widest delay filter and a chorus tone of -1 must not go unstable, and
// both filter cutoffs must stay below half the sample rate. Mode 1 sets mode_Stereo, mode 2 sets
// mode_Pingpong and mode 3 sets neither.
TEST (EngineRobustness, LowSampleRatesWithTheOpenFilterAndTheBrightestToneStayFinite)
{
    struct Case { double sampleRate; int mode; float serPar; };
    const Case cases[] = {
        { 22050.0, 1, 0 }, { 22050.0, 2, 1 }, { 22050.0, 3, 0 },
        { 32000.0, 1, 1 }, { 32000.0, 2, 0 }, { 32000.0, 3, 1 },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.set ({ { "delay_Filter", 100.0f }, { "chorus_Tone", -1.0f }, { "delay_Repeat1", 80.0f },
                   { "mode_Stereo", c.mode == 1 ? 1.0f : 0.0f }, { "mode_Pingpong", c.mode == 2 ? 1.0f : 0.0f },
                   { "chorus_SerPar", c.serPar } });
        rig.prepare (c.sampleRate, 256);

        // Noise whose length equals the sample rate, so one second of audio.
        const auto input = engine_test::noise (2, (int) c.sampleRate, 19);
        const auto output = engine_test::processInBlocks (rig.engine(), input, 256);

        for (const auto& channel : output)
            for (auto sample : channel)
                ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) < outputBound)
                    << c.sampleRate << " Hz, mode " << c.mode;

        // For example, at 22050 Hz the cutoff must stay below 11025 Hz.
        EXPECT_LT (rig.engine().delayFilterA.getCutoffFrequency(), (float) c.sampleRate * 0.5f);
        EXPECT_LT (rig.engine().chorusLowPass.getCutoffFrequency(), (float) c.sampleRate * 0.5f);
    }
}

// Each bad value goes into a poisoned copy of the noise, and a clean copy holds 0 in the same
// places. Both copies are run on separate fresh rigs. The outputs must match bit for bit for every
// mode and routing, so a bad sample must act exactly like silence and leave nothing in the
// engine's state.
TEST (EngineRobustness, NanAndInfiniteInputSamplesAreHeardAsSilenceAndLeaveNothingBehindInTheLines)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numBlocks = 12;

    struct Case
    {
        const char* name;
        std::vector<float> badSamples;
    };

    const Case cases[] = {
        { "NaN", { std::numeric_limits<float>::quiet_NaN() } },
        { "+Inf", { std::numeric_limits<float>::infinity() } },
        { "-Inf", { -std::numeric_limits<float>::infinity() } },
        { "NaN, +Inf and -Inf together", { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity() } },
    };

    // Where the bad samples go in the first block: both channels, first and last sample.
    const std::pair<int, int> badPlaces[] = { { 0, 0 }, { 1, 17 }, { 0, 100 }, { 1, blockSize - 1 } };

    for (const auto& c : cases)
    {
        for (int mode = 1; mode <= 3; ++mode)
        {
            for (const auto parallel : { 0.0f, 1.0f })
            {
                auto clean = engine_test::noise (2, numBlocks * blockSize, 23);
                auto poisoned = clean;

                // Values cycle through the case's list: with three values the four places get NaN,
                // +Inf, -Inf, NaN.
                for (size_t place = 0; place < std::size (badPlaces); ++place)
                {
                    const auto [channel, n] = badPlaces[place];
                    poisoned[(size_t) channel][(size_t) n] = c.badSamples[place % c.badSamples.size()];
                    clean[(size_t) channel][(size_t) n] = 0.0f;
                }

                // outputs[0] is the poisoned run and outputs[1] is the clean run.
                std::vector<std::vector<float>> outputs[2];

                for (int run = 0; run < 2; ++run)
                {
                    EngineRig rig;
                    rig.set ({ { "mode_Stereo", mode == 1 ? 1.0f : 0.0f }, { "mode_Pingpong", mode == 2 ? 1.0f : 0.0f },
                               { "mode_Tripan", mode == 3 ? 1.0f : 0.0f }, { "chorus_SerPar", parallel },
                               { "delay_TimeFree1", 1.0f }, { "delay_TimeFree2", 2.0f },
                               { "delay_Repeat1", 90.0f }, { "delay_Repeat2", 80.0f }, { "chorus_Tone", -20.0f } });
                    rig.prepare (sampleRate, blockSize);
                    outputs[run] = engine_test::processInBlocks (rig.engine(), run == 0 ? poisoned : clean, blockSize);
                }

                const auto what = std::string (c.name) + " in mode " + std::to_string (mode)
                                + (parallel != 0.0f ? ", parallel" : ", series");

                for (int channel = 0; channel < 2; ++channel)
                {
                    for (int n = 0; n < numBlocks * blockSize; ++n)
                    {
                        const auto heard = outputs[0][(size_t) channel][(size_t) n];
                        const auto expected = outputs[1][(size_t) channel][(size_t) n];

                        ASSERT_TRUE (std::isfinite (heard)) << what << ": the output is " << heard
                                                            << " at sample " << n << " of channel " << channel;
                        // memcmp compares bit patterns, so even +0 against -0 counts as a
                        // difference.
                        ASSERT_EQ (std::memcmp (&heard, &expected, sizeof (float)), 0)
                            << what << ": the output at sample " << n << " of channel " << channel << " is " << heard
                            << " where silence in place of the bad samples gives " << expected;
                    }
                }
            }
        }
    }
}

namespace
{
// Returns at the first non-finite sample found.
bool isAllFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! std::isfinite (buffer.getSample (channel, n)))
                return false;

    return true;
}

/** Where a non-finite value has settled in the engine's lines or filter states, or an
    empty text when everything there is finite.
*/
std::string findNonFiniteState (const ChorusDelayEngine& engine)
{
    // Checks the four delay buffers first, then each chorus line, then the filter states. It
    // returns the name of the first place holding a non-finite value.
    const std::pair<const char*, const juce::AudioBuffer<float>*> delayLines[] = {
        { "delay line 1", &engine.delayLine1 }, { "delay line 2", &engine.delayLine2 },
        { "the ping-pong line", &engine.pingPongLine }, { "the tri-pan line", &engine.triPanLine },
    };

    for (const auto& [name, line] : delayLines)
        if (! isAllFinite (*line))
            return name;

    for (const auto& line : engine.chorusLines)
        if (! std::all_of (line.samples.begin(), line.samples.end(), [] (float sample) { return std::isfinite (sample); }))
            return "a chorus line";

    // Each filter keeps four lanes of s1 and s2 state, and both the chorus and the delay filters
    // are checked.
    for (const auto* lanes : { &engine.chorusFilterLanes, &engine.delayFilterLanes })
        for (int lane = 0; lane < 4; ++lane)
            if (! std::isfinite (lanes->s1[lane]) || ! std::isfinite (lanes->s2[lane]))
                return "a filter's state";

    return {};
}
} // namespace

// Four blocks of normal noise come first, then one block of ±amplitude, then two seconds of normal
// noise. Right after the loud block no line or filter state may hold a non-finite value, and every
// later output block must be finite.
TEST (EngineRobustness, OneBlockOfInputNearTheLargestFloatLeavesNothingNonFiniteBehindAndTheOutputRecoversAtOnce)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocksBefore = 4;
    // 2 × 48000 / 256 = 375 blocks.
    constexpr int blocksAfter = (int) (2 * sampleRate) / blockSize;

    struct Routing
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
    };

    const Routing routings[] = {
        { "parallel",                { { "chorus_SerPar", 1.0f } } },
        { "delays only",             { { "chorus_Mute", 1.0f } } },
        { "ping-pong, delays only",  { { "chorus_Mute", 1.0f }, { "mode_Stereo", 0.0f }, { "mode_Pingpong", 1.0f } } },
        { "chorus before delays",    {} },
        { "tri-pan, chorus after",   { { "chorus_PrePost", 1.0f }, { "mode_Stereo", 0.0f }, { "mode_Tripan", 1.0f } } },
    };

    for (const auto& routing : routings)
    {
        // Near the float maximum of about 3.4e38, a gain of about 1.13 is enough to overflow
        // 3.0e38 to infinity.
        for (const auto amplitude : { 3.0e38f, 1.0e38f })
        {
            EngineRig rig;
            rig.set ({ { "delay_TimeFree1", 10.0f }, { "delay_TimeFree2", 15.0f },
                       { "delay_Repeat1", 90.0f }, { "delay_Repeat2", 90.0f } });

            // Applied after the shared settings, so a routing's values override them.
            for (const auto& [parameterID, value] : routing.settings)
                rig.set (parameterID, value);

            rig.prepare (sampleRate, blockSize);
            auto& engine = rig.engine();

            const auto what = std::string (routing.name) + ", +-" + std::to_string (amplitude);
            // The same seed for every routing and amplitude, so each one hears identical noise and
            // loud-sign patterns.
            juce::Random random (29);
            juce::AudioBuffer<float> block (2, blockSize);

            for (int index = 0; index < blocksBefore + 1 + blocksAfter; ++index)
            {
                // Only block index blocksBefore, here 4, is loud.
                const auto isLoud = index == blocksBefore;

                for (int channel = 0; channel < 2; ++channel)
                    for (int n = 0; n < blockSize; ++n)
                        block.setSample (channel, n, isLoud ? (random.nextBool() ? amplitude : -amplitude)
                                                            : random.nextFloat() * 2.0f - 1.0f);

                engine.process (block);

                if (isLoud)
                {
                    const auto settled = findNonFiniteState (engine);
                    ASSERT_TRUE (settled.empty()) << what << ": a non-finite value stays in " << settled;
                }

                // The loud block's own output is not checked. Recovery is required from the next
                // block on.
                if (index > blocksBefore)
                {
                    ASSERT_TRUE (isAllFinite (block)) << what << ": the output is still not finite "
                                                      << index - blocksBefore << " blocks after the loud one";
                }
            }
        }
    }
}
