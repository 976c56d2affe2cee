/*
 * Checks that TptFilterLanes, which steps four filters in one call, gives the same bits as four
 * JUCE state-variable filters (TptFilterLanes::Filter) fed the same samples. Each trial picks a
 * sample rate and prepares one reference filter per lane. Each block then gives every reference
 * filter a new random type, cutoff and resonance, hands it to its lane through setLane, and runs
 * random input through both sides sample by sample. At the end of each block both sides snap their
 * state to zero at the same point, so they stay in step.
 */
#include "dsp/TptFilterLanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace
{
// Compares bit patterns rather than float values, because a float comparison would count 0.0 and
// -0.0 as equal and would never match a NaN to itself.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// One of these is drawn for every lane in every block, so a lane can change type while its state
// is still ringing.
constexpr juce::dsp::StateVariableTPTFilterType filterTypes[] = {
    juce::dsp::StateVariableTPTFilterType::lowpass,
    juce::dsp::StateVariableTPTFilterType::bandpass,
    juce::dsp::StateVariableTPTFilterType::highpass,
};

// The cutoff is drawn as a fraction of the rate, so each rate covers its own range up to just
// below its Nyquist frequency.
constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
} // namespace

// The engine steps its filters in-line; each lane must give what JUCE's own filter gives,
// to the bit, whatever JUCE's filter does, or the sound would drift with a JUCE update.
TEST (TptFilterLanes, EachLaneGivesItsJuceFiltersOwnOutputToTheBitForRandomInputCutoffsResonancesAndTypes)
{
    // 200 trials of 8 blocks of 64 samples on 4 lanes make 409,600 compared samples; 8 blocks run
    // the amplitude cycle 1, 1, 1000, 1e-9 twice.
    constexpr int trials = 200;
    constexpr int blocksPerTrial = 8;
    constexpr int blockLength = 64;

    // A fixed seed makes every run draw the same settings, so a reported trial, block and sample
    // can be replayed.
    juce::Random random (4711);

    for (int trial = 0; trial < trials; ++trial)
    {
        const auto sampleRate = sampleRates[random.nextInt ((int) std::size (sampleRates))];
        // Each reference filter is prepared for one channel, and only channel 0 of it is used.
        std::array<TptFilterLanes::Filter, 4> filters;
        TptFilterLanes lanes;
        // The lanes start from zero state, as the freshly prepared reference filters do.
        lanes.reset();

        for (auto& filter : filters)
            filter.prepare ({ sampleRate, (juce::uint32) blockLength, 1 });

        for (int block = 0; block < blocksPerTrial; ++block)
        {
            for (int lane = 0; lane < 4; ++lane)
            {
                auto& filter = filters[(size_t) lane];
                filter.setType (filterTypes[random.nextInt ((int) std::size (filterTypes))]);
                // From about 1 Hz to just below the Nyquist frequency, resonance from 0.05 to 10.
                filter.setCutoffFrequency ((float) ((0.00002 + random.nextDouble() * 0.4899) * sampleRate));
                filter.setResonance (0.05f + random.nextFloat() * 9.95f);
                // The settings change between blocks without a reset, so the lane has to take on
                // the new filter settings while keeping the state it already has.
                lanes.setLane (lane, filter, sampleRate);
            }

            // Some blocks are so quiet that the state falls below the snapping threshold.
            const auto amplitude = block % 4 == 3 ? 1.0e-9f : block % 4 == 2 ? 1000.0f : 1.0f;

            for (int n = 0; n < blockLength; ++n)
            {
                TptFilterLanes::Floats input;

                for (int lane = 0; lane < 4; ++lane)
                    input[lane] = (random.nextFloat() * 2.0f - 1.0f) * amplitude;

                // All four lanes are stepped in one call before any reference filter runs, and the
                // results are checked lane by lane below.
                const auto output = lanes.processSample (input);

                for (int lane = 0; lane < 4; ++lane)
                {
                    const auto expected = filters[(size_t) lane].processSample (0, input[lane]);

                    // ASSERT rather than EXPECT, so the test stops at the first sample that
                    // differs and the message names where the two sides first part.
                    ASSERT_EQ (bitsOf (output[lane]), bitsOf (expected))
                        << "the in-line filter gives " << output[lane] << " where JUCE's gives " << expected
                        << " (trial " << trial << ", block " << block << ", sample " << n << ", lane " << lane
                        << ", " << sampleRate << " Hz, cutoff " << filters[(size_t) lane].getCutoffFrequency()
                        << " Hz, resonance " << filters[(size_t) lane].getResonance() << ")";
                }
            }

            // Snapping both sides after the same sample matters most after the 1e-9 blocks, where
            // the state falls below the threshold and gets zeroed.
            for (auto& filter : filters)
                filter.snapToZero();

            lanes.snapToZero();
        }
    }
}
