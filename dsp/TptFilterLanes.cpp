/*
 * Loads each lane's coefficients and output mask from a JUCE filter, and clears or tidies the
 * lanes' shared state.
 */
#include "dsp/TptFilterLanes.h"

#include <cmath>

void TptFilterLanes::setLane (int lane, const Filter& filter, double sampleRate) noexcept
{
    // The prewarped gain tan(pi·fc/fs): 1 kHz at 44.1 kHz gives about 0.0714.
    const auto gain = static_cast<float> (std::tan (juce::MathConstants<double>::pi * filter.getCutoffFrequency() / sampleRate));
    // A resonance of 1/√2 makes R2 equal to √2.
    const auto R2 = static_cast<float> (1.0 / filter.getResonance());
    g[lane] = gain;
    gPlusR2[lane] = gain + R2;
    h[lane] = static_cast<float> (1.0 / (1.0 + R2 * gain + gain * gain));

    const auto type = filter.getType();
    // The selected output's mask is all ones, so the bitwise select keeps it; any type other than
    // band-pass or high-pass gives low-pass.
    lowMask[lane] = type != juce::dsp::StateVariableTPTFilterType::bandpass
                        && type != juce::dsp::StateVariableTPTFilterType::highpass ? -1 : 0;
    bandMask[lane] = type == juce::dsp::StateVariableTPTFilterType::bandpass ? -1 : 0;
    highMask[lane] = type == juce::dsp::StateVariableTPTFilterType::highpass ? -1 : 0;
}

void TptFilterLanes::reset() noexcept
{
    s1 = Floats {};
    s2 = Floats {};
}

void TptFilterLanes::snapToZero() noexcept
{
    // Each lane's value is copied out, snapped and stored back, because snapToZero takes a float
    // reference.
    for (int lane = 0; lane < 4; ++lane)
    {
        auto state1 = s1[lane];
        auto state2 = s2[lane];
        juce::dsp::util::snapToZero (state1);
        juce::dsp::util::snapToZero (state2);
        s1[lane] = state1;
        s2[lane] = state2;
    }
}

void TptFilterLanes::silenceNonFiniteState() noexcept
{
    for (int lane = 0; lane < 4; ++lane)
    {
        // Both states of a lane are cleared together, since step feeds each into the other.
        if (! std::isfinite (s1[lane]) || ! std::isfinite (s2[lane]))
        {
            s1[lane] = 0.0f;
            s2[lane] = 0.0f;
        }
    }
}
