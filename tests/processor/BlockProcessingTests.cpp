/*
 * Tests PluginAudioProcessor::processBlock on fixed and random buffers: the gain law, power-off
 * pass-through, clearing of output channels that have no input, re-preparing when the block length
 * changes, reading tempo from the play head, the floating-point control register, and output free
 * of NaN or infinity after extreme input. makeRampBuffer gives repeatable input that the tests
 * compare exactly. FakePlayHead reports a chosen position and records the control register seen
 * during the call. Every test that attaches a play head detaches it before the play head goes out
 * of scope.
 */
#include "ProcessorTestSupport.h"

#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockLength = 256;

// Each sample is 0.001 * ((i + 17c) % 700) - 0.35, which lies in [-0.35, 0.349]; channel 1 is
// shifted by 17 samples, so i = 0 gives -0.35 on channel 0 and -0.333 on channel 1.
juce::AudioBuffer<float> makeRampBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.001f * (float) ((i + 17 * c) % 700) - 0.35f);

    return buffer;
}

/** A play head that reports what the test asks for and records the floating-point
    control register as it was while the processor asked it. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    // Returns no position when reportsPosition is false; it sets a tempo only when it is positive,
    // so a tempo of 0 gives a position without a bpm.
    juce::Optional<PositionInfo> getPosition() const override
    {
        controlRegisterDuringCall = _mm_getcsr();

        if (! reportsPosition)
            return {};

        PositionInfo info;

        if (tempo > 0.0)
            info.setBpm (tempo);

        return info;
    }

    bool reportsPosition = true;
    double tempo = 0.0;
    // Mutable because getPosition is const.
    mutable unsigned int controlRegisterDuringCall = 0;
};

using BlockProcessingTest = ProcessorTest;

// Values 0, 50 and 100 map to -6, 0 and +6 dB, and 75 maps to +3 dB, which pins the mapping as
// linear in decibels.
TEST_F (BlockProcessingTest, GainParametersAtZeroFiftyAndHundredGiveMinusSixZeroAndPlusSixDecibels)
{
    bypassEngine();
    processor->prepareToPlay (sampleRate, blockLength);

    struct Case
    {
        const char* parameter;
        float value;
        float decibels;
    };

    const Case cases[] = {
        { "gain_Input", 0.0f, -6.0f },   { "gain_Input", 50.0f, 0.0f },   { "gain_Input", 100.0f, 6.0f },
        { "gain_Output", 0.0f, -6.0f },  { "gain_Output", 50.0f, 0.0f },  { "gain_Output", 100.0f, 6.0f },
        { "gain_Input", 75.0f, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " = " + juce::String (c.value));
        // Both gains return to 50 before each case, so only the parameter named in the case is off
        // unity.
        setRawParameter (*processor, "gain_Input", 50.0f);
        setRawParameter (*processor, "gain_Output", 50.0f);
        setRawParameter (*processor, c.parameter, c.value);

        const auto input = makeRampBuffer (2, blockLength);
        auto buffer = input;
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        const auto factor = juce::Decibels::decibelsToGain (c.decibels);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockLength; ++i)
            {
                // At 50 the samples must be exactly equal, not just near, so unity must leave each
                // sample unchanged.
                if (c.decibels == 0.0f)
                    ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "50 is exactly unity";
                else
                    ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i) * factor, 1.0e-6f);
            }
    }
}

// One input and two outputs; a +6 dB input gain is set, so an unchanged channel 0 shows the gain
// stage is skipped while the power is off.
TEST_F (BlockProcessingTest, WithPowerOffTheInputPassesBitForBitAndChannelsWithoutInputAreSilenced)
{
    processor->setPlayConfigDetails (1, 2, sampleRate, blockLength);
    processor->prepareToPlay (sampleRate, blockLength);
    setRawParameter (*processor, "gain_Input", 100.0f);
    setRawParameter (*processor, "power", 0.0f);

    auto buffer = makeRampBuffer (2, blockLength);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    for (int i = 0; i < blockLength; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
        // Channel 1 held ramp data but has no input, so it must be cleared.
        ASSERT_EQ (buffer.getSample (1, i), 0.0f);
    }
}

TEST_F (BlockProcessingTest, MonoInputWithStereoOutputClearsTheRightChannelBeforeProcessing)
{
    bypassEngine();
    processor->setPlayConfigDetails (1, 2, sampleRate, blockLength);
    processor->prepareToPlay (sampleRate, blockLength);

    auto buffer = makeRampBuffer (2, blockLength);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    for (int i = 0; i < blockLength; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
        ASSERT_EQ (buffer.getSample (1, i), 0.0f);
    }
}

// Counts prepareToPlay calls and the length last passed, then forwards to the real processor.
class PrepareCountingProcessor : public PluginAudioProcessor
{
public:
    void prepareToPlay (double rate, int samplesPerBlock) override
    {
        ++prepareCount;
        lastPreparedLength = samplesPerBlock;
        PluginAudioProcessor::prepareToPlay (rate, samplesPerBlock);
    }

    int prepareCount = 0;
    int lastPreparedLength = 0;
};

// Trace: the explicit prepare makes 1; 512 keeps it; 100 makes 2; 100 again keeps 2; 1024 makes 3;
// returning to 512 makes 4. The sample rate stays at 96000 throughout.
TEST (BlockProcessing, ABlockOfAnotherLengthRepreparesWithTheStoredSampleRate)
{
    TemporaryAppData appData;
    PrepareCountingProcessor processor;
    processor.prepareToPlay (96000.0, 512);
    juce::MidiBuffer midi;

    const struct
    {
        int length;
        int expectedPrepares;
    } steps[] = { { 512, 1 }, { 512, 1 }, { 100, 2 }, { 100, 2 }, { 1024, 3 }, { 512, 4 } };

    for (const auto& step : steps)
    {
        juce::AudioBuffer<float> buffer (2, step.length);
        buffer.clear();
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.prepareCount, step.expectedPrepares) << step.length;
        EXPECT_EQ (processor.lastBlockSize, (double) step.length);
        // While the count is 1, the only prepare was the explicit one with 512.
        EXPECT_EQ (processor.lastPreparedLength, step.expectedPrepares == 1 ? 512 : step.length);
        EXPECT_EQ (processor.currentSampleRate, 96000.0);
    }
}

TEST_F (BlockProcessingTest, TheTempoComesFromThePlayHeadWith120WhenItReportsNoneAndStaysWithoutPlayHead)
{
    processor->prepareToPlay (sampleRate, blockLength);
    FakePlayHead playHead;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, blockLength);

    // The play head is set for each call, and the buffer is cleared so that only the tempo read
    // matters.
    auto processWith = [&] (juce::AudioPlayHead* head)
    {
        processor->setPlayHead (head);
        buffer.clear();
        processor->processBlock (buffer, midi);
    };

    playHead.tempo = 93.5;
    processWith (&playHead);
    EXPECT_EQ (processor->bpm, 93.5f);
    EXPECT_EQ (processor->engine->bpm, 93.5f);

    processWith (nullptr);
    EXPECT_EQ (processor->bpm, 93.5f) << "without a play head the last tempo stays";
    EXPECT_EQ (processor->engine->bpm, 93.5f);

    playHead.tempo = 0.0;
    processWith (&playHead);
    EXPECT_EQ (processor->bpm, 120.0f) << "a position without a tempo means 120";

    // Tempo 140 is read first, so a fall back to 120 on a missing position can be told apart from
    // the tempo simply staying.
    playHead.tempo = 140.0;
    processWith (&playHead);
    playHead.reportsPosition = false;
    processWith (&playHead);
    EXPECT_EQ (processor->bpm, 120.0f) << "a play head that reports no position means 120";

    playHead.reportsPosition = true;
    playHead.tempo = 77.0;
    // With the power off, 77 is never read and the 120 from the previous block remains.
    setRawParameter (*processor, "power", 0.0f);
    processWith (&playHead);
    EXPECT_EQ (processor->bpm, 120.0f) << "with the power off the tempo is not read";
    // Detached because playHead lives on this stack, while the fixture's processor keeps its
    // pointer.
    processor->setPlayHead (nullptr);
}

TEST_F (BlockProcessingTest, DenormalsAreFlushedDuringTheCallAndTheControlRegisterIsRestoredAfterIt)
{
    processor->prepareToPlay (sampleRate, blockLength);
    FakePlayHead playHead;
    playHead.tempo = 120.0;
    processor->setPlayHead (&playHead);

    const auto before = _mm_getcsr();
    juce::AudioBuffer<float> buffer (2, blockLength);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    processor->setPlayHead (nullptr);

    // Both bits of the mask must be set while processBlock calls the play head, and the whole
    // register must match its earlier value afterwards.
    constexpr unsigned int flushToZeroAndDenormalsAreZero = 0x8040;
    EXPECT_EQ (playHead.controlRegisterDuringCall & flushToZeroAndDenormalsAreZero, flushToZeroAndDenormalsAreZero);
    EXPECT_EQ (_mm_getcsr(), before);
}

TEST_F (BlockProcessingTest, GainChangesFromAnyThreadTakeEffectFromTheNextBlockWithoutARamp)
{
    bypassEngine();
    processor->prepareToPlay (sampleRate, blockLength);
    juce::MidiBuffer midi;

    // Join makes the change complete before the block starts, so the first sample must already
    // have the new gain.
    std::thread automation ([this] { setRawParameter (*processor, "gain_Output", 100.0f); });
    automation.join();

    juce::AudioBuffer<float> buffer (2, blockLength);
    buffer.clear();
    // Only channel 0 gets signal; its first and last samples must both equal 0.5 times the +6 dB
    // gain.
    for (int i = 0; i < blockLength; ++i)
        buffer.setSample (0, i, 0.5f);

    processor->processBlock (buffer, midi);
    const auto plusSix = juce::Decibels::decibelsToGain (6.0f);
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f * plusSix, 1.0e-6f) << "no ramp: the first sample has the new gain";
    EXPECT_NEAR (buffer.getSample (0, blockLength - 1), 0.5f * plusSix, 1.0e-6f);
}

TEST_F (BlockProcessingTest, MoreThanTwoChannelsPassThroughTheGainStagesOnEveryChannel)
{
    processor->prepareToPlay (sampleRate, blockLength);
    setRawParameter (*processor, "gain_Input", 0.0f);

    // Four channels, so channels beyond the stereo pair must get the -6 dB too.
    auto buffer = makeRampBuffer (4, blockLength);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    const auto minusSix = juce::Decibels::decibelsToGain (-6.0f);

    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < blockLength; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i) * minusSix, 1.0e-6f);
}

using Settings = std::vector<std::pair<const char*, float>>;

/** Where the first NaN or infinity of a block is, or an empty text when there is none. */
std::string findNonFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! std::isfinite (buffer.getSample (channel, n)))
                return std::to_string (buffer.getSample (channel, n)) + " at sample " + std::to_string (n)
                     + " of channel " + std::to_string (channel);

    return {};
}

// With signsOnly, each sample is +amplitude or -amplitude at random; otherwise it is uniform over
// [-amplitude, amplitude).
void fill (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude, bool signsOnly)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (channel, n, signsOnly ? (random.nextBool() ? amplitude : -amplitude)
                                                    : (random.nextFloat() * 2.0f - 1.0f) * amplitude);
}

TEST_F (BlockProcessingTest, NoNanOrInfinityLeavesABlockOfInputNearTheLargestFloatNorTheFourSecondsAfterIt)
{
    constexpr float loudest = 3.0e38f;
    // 4 s at 48 kHz is 192000 samples, or 750 blocks of 256; with the loud block the loop runs 751
    // blocks.
    constexpr int blocksAfter = (int) (4 * sampleRate) / blockLength;

    const std::pair<const char*, Settings> routings[] = {
        { "chorus before delays", { { "chorus_SerPar", 0.0f }, { "chorus_PrePost", 0.0f } } },
        { "chorus after delays", { { "chorus_SerPar", 0.0f }, { "chorus_PrePost", 1.0f } } },
        { "parallel", { { "chorus_SerPar", 1.0f }, { "chorus_PrePost", 0.0f } } },
    };

    const std::pair<const char*, Settings> modes[] = {
        { "stereo", { { "mode_Stereo", 1.0f }, { "mode_Pingpong", 0.0f }, { "mode_Tripan", 0.0f } } },
        { "ping-pong", { { "mode_Stereo", 0.0f }, { "mode_Pingpong", 1.0f }, { "mode_Tripan", 0.0f } } },
        { "tri-pan", { { "mode_Stereo", 0.0f }, { "mode_Pingpong", 0.0f }, { "mode_Tripan", 1.0f } } },
    };

    // 3 routings × 3 modes × 2 repeats × 2 mixes × 2 gains give 72 cases, plus 4 all-muted cases
    // below; each runs twice, once with silence and once with signal after the loud block.
    std::vector<std::pair<std::string, Settings>> cases;

    for (const auto& [routingName, routing] : routings)
    {
        for (const auto& [modeName, mode] : modes)
        {
            for (const auto repeat : { 0.0f, 100.0f })
            {
                for (const auto mix : { 50.0f, 100.0f })
                {
                    for (const auto outputGain : { 50.0f, 100.0f })
                    {
                        auto settings = routing;
                        settings.insert (settings.end(), mode.begin(), mode.end());
                        settings.insert (settings.end(), { { "chorus_Mute", 0.0f }, { "delay_Mute1", 0.0f }, { "delay_Mute2", 0.0f },
                                                           { "delay_Repeat1", repeat }, { "delay_Repeat2", repeat },
                                                           { "chorus_Mix", mix }, { "delay_Mix1", mix }, { "delay_Mix2", mix },
                                                           { "gain_Output", outputGain } });
                        cases.push_back ({ std::string (routingName) + ", " + modeName + ", repeats " + std::to_string ((int) repeat)
                                               + ", mixes " + std::to_string ((int) mix) + ", output gain " + std::to_string ((int) outputGain),
                                           settings });
                    }
                }
            }
        }
    }

    for (const auto parallel : { 0.0f, 1.0f })
    {
        for (const auto outputGain : { 60.0f, 100.0f })
        {
            cases.push_back ({ std::string ("every section muted, ") + (parallel != 0.0f ? "parallel" : "series")
                                   + ", output gain " + std::to_string ((int) outputGain),
                               { { "chorus_SerPar", parallel }, { "chorus_Mute", 1.0f }, { "delay_Mute1", 1.0f },
                                 { "delay_Mute2", 1.0f }, { "gain_Output", outputGain } } });
        }
    }

    juce::AudioBuffer<float> buffer (2, blockLength);
    juce::MidiBuffer midi;

    for (const auto& [name, settings] : cases)
    {
        for (const auto ordinaryAfter : { false, true })
        {
            const auto what = name + (ordinaryAfter ? ", ordinary signal after" : ", silence after");

            for (const auto& [parameterID, value] : settings)
                setRawParameter (*processor, parameterID, value);

            // Prepared again after each set of parameters, and reseeded with 31, so every run
            // starts from a fresh prepare and the same input.
            processor->prepareToPlay (sampleRate, blockLength);
            juce::Random random (31);

            for (int index = 0; index <= blocksAfter; ++index)
            {
                if (index == 0)
                    fill (buffer, random, loudest, true);
                else
                    fill (buffer, random, ordinaryAfter ? 1.0f : 0.0f, false);

                processor->processBlock (buffer, midi);
                const auto found = findNonFinite (buffer);

                const auto when = index == 0 ? std::string ("the loud block") : "block " + std::to_string (index) + " after the loud one";
                ASSERT_TRUE (found.empty()) << what << ": the plug-in puts out " << found << " of " << when;
            }
        }
    }
}

TEST_F (BlockProcessingTest, WhatTheOutputGainLiftsPastTheLargestFloatIsHeardAsSilenceAndEverySampleBelowPassesAsItWas)
{
    bypassEngine();
    setRawParameter (*processor, "gain_Output", 100.0f);
    processor->prepareToPlay (sampleRate, blockLength);

    // From half the largest float up to the largest: +6 dB carries the upper half past it.
    juce::AudioBuffer<float> buffer (2, blockLength);
    // The input rises from 0.25 to 1.0 of the largest float, negative on channel 1. With a gain of
    // about 1.995 the product overflows past about 0.501 of the largest, from around n = 86, so
    // roughly 170 samples per channel and over 256 in all must be silenced.
    const auto largest = std::numeric_limits<float>::max();

    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < blockLength; ++n)
            buffer.setSample (channel, n, (channel == 0 ? 1.0f : -1.0f) * largest * (0.25f + 0.75f * (float) n / (float) (blockLength - 1)));

    const auto input = buffer;
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    // The processor's own linear gain is used, so each expected value repeats the same float
    // multiply exactly.
    const auto gain = processor->outputGain.getGainLinear();
    auto silenced = 0;

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int n = 0; n < blockLength; ++n)
        {
            const auto lifted = input.getSample (channel, n) * gain;
            const auto expected = std::isfinite (lifted) ? lifted : 0.0f;
            silenced += std::isfinite (lifted) ? 0 : 1;
            ASSERT_EQ (buffer.getSample (channel, n), expected) << "sample " << n << " of channel " << channel << " of "
                                                                 << input.getSample (channel, n);
        }
    }

    EXPECT_GT (silenced, blockLength) << "the block reaches past the largest float";
}

TEST_F (BlockProcessingTest, WithPowerOffNanAndInfiniteInputLeavesAsSilenceAndEveryFiniteSamplePassesBitForBit)
{
    processor->prepareToPlay (sampleRate, blockLength);
    setRawParameter (*processor, "power", 0.0f);

    auto buffer = makeRampBuffer (2, blockLength);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    // Every 7th sample, on channel n % 2, cycles through NaN, +inf and -inf: n = 0 puts NaN on
    // channel 0, n = 7 puts +inf on channel 1, and n = 14 puts -inf on channel 0.
    for (int n = 0; n < blockLength; n += 7)
        buffer.setSample (n % 2, n, bad[(n / 7) % 3]);

    const auto input = buffer;
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int n = 0; n < blockLength; ++n)
        {
            const auto in = input.getSample (channel, n);
            ASSERT_EQ (buffer.getSample (channel, n), std::isfinite (in) ? in : 0.0f)
                << "the plug-in, switched off, puts out " << buffer.getSample (channel, n) << " for " << in
                << " at sample " << n << " of channel " << channel;
        }
    }
}
} // namespace
