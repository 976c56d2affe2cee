#include "dsp/WavetableLfo.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int sawHarmonics = 30;
constexpr int squareHighestHarmonic = 29;
constexpr float triangleSlope = 0.00390625f;
constexpr int quarterPeriod = WavetableLfo::tableSize / 4;

double sineOfHarmonic (int index, int harmonic)
{
    return std::sin ((double) index * juce::MathConstants<double>::twoPi * (double) harmonic
                     / (double) WavetableLfo::tableSize);
}

float triangleAt (int index)
{
    if (index < quarterPeriod)
        return (float) index * triangleSlope;

    if (index < 3 * quarterPeriod)
        return 1.0f - (float) (index - quarterPeriod) * triangleSlope;

    return (float) (index - 3 * quarterPeriod) * triangleSlope - 1.0f;
}

float rawSawAt (int index)
{
    auto sum = 0.0f;

    for (int harmonic = 1; harmonic <= sawHarmonics; ++harmonic)
        sum += (float) (std::pow (-1.0, harmonic + 1) * (1.0 / harmonic) * sineOfHarmonic (index, harmonic));

    return sum;
}

float rawSquareAt (int index)
{
    auto sum = 0.0f;

    for (int harmonic = 1; harmonic <= squareHighestHarmonic; harmonic += 2)
        sum += (float) (sineOfHarmonic (index, harmonic) * (1.0 / harmonic));

    return sum;
}

template <typename Table>
float normaliseToPeak (Table& table)
{
    const auto peak = *std::max_element (table.begin(), table.end());

    for (auto& entry : table)
        entry /= peak;

    return peak;
}

/** One period of each waveform, and the peaks by which the saw and the square were
    scaled. They are the same for every LFO.
*/
struct Waveforms
{
    std::array<float, WavetableLfo::tableSize> sine, saw, triangle, square;
    float sawPeak = 0.0f;
    float squarePeak = 0.0f;
};

Waveforms computeWaveforms()
{
    Waveforms waveforms;

    for (int i = 0; i < WavetableLfo::tableSize; ++i)
    {
        waveforms.sine[(std::size_t) i] = (float) std::sin ((double) i * (1.0 / WavetableLfo::tableSize) * juce::MathConstants<double>::twoPi);
        waveforms.triangle[(std::size_t) i] = triangleAt (i);
        waveforms.saw[(std::size_t) i] = rawSawAt (i);
        waveforms.square[(std::size_t) i] = rawSquareAt (i);
    }

    waveforms.sawPeak = normaliseToPeak (waveforms.saw);
    waveforms.squarePeak = normaliseToPeak (waveforms.square);
    return waveforms;
}

/** The sums of harmonics cost milliseconds, and every instance of the plug-in builds two
    LFOs: they are computed once, on first use (on whichever thread builds the first
    instance), and copied from then on.
*/
const Waveforms& sharedWaveforms()
{
    static const Waveforms waveforms = computeWaveforms();
    return waveforms;
}
} // namespace

WavetableLfo::WavetableLfo()
{
    const auto& waveforms = sharedWaveforms();

    sineTable = waveforms.sine;
    sawTable = waveforms.saw;
    triangleTable = waveforms.triangle;
    squareTable = waveforms.square;
    sawPeak = waveforms.sawPeak;
    squarePeak = waveforms.squarePeak;
}
