/*
 * Replaces NaN and infinite samples with zero, either in one run of floats or across every channel
 * of a buffer.
 */
#include "dsp/SilenceNonFinite.h"

#include <cmath>
#include <limits>

void silenceNonFinite (float* samples, int numSamples) noexcept
{
    // A NaN fails the comparison and an infinity exceeds the float maximum, so both become zero.
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::abs (samples[i]) <= std::numeric_limits<float>::max() ? samples[i] : 0.0f;
}

void silenceNonFinite (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        silenceNonFinite (buffer.getWritePointer (channel), numSamples);
}
