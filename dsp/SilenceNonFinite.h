#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns every NaN and infinity among the first numSamples samples into silence; every
    finite sample stays as it is.
*/
void silenceNonFinite (float* samples, int numSamples) noexcept;

/** The same over the first numSamples samples of every channel of buffer. */
void silenceNonFinite (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
