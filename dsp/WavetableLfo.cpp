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
} // namespace

WavetableLfo::WavetableLfo()
{
    for (int i = 0; i < tableSize; ++i)
    {
        sineTable[(std::size_t) i] = (float) std::sin ((double) i * (1.0 / tableSize) * juce::MathConstants<double>::twoPi);
        triangleTable[(std::size_t) i] = triangleAt (i);
        sawTable[(std::size_t) i] = rawSawAt (i);
        squareTable[(std::size_t) i] = rawSquareAt (i);
    }

    sawPeak = normaliseToPeak (sawTable);
    squarePeak = normaliseToPeak (squareTable);
}
