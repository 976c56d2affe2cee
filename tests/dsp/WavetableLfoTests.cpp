#include "dsp/WavetableLfo.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr int sine = 0, saw = 1, triangle = 2, square = 3;

struct LfoReading
{
    int waveform;
    bool unipolar;
    float phase;
    float phaseOffsetDegrees;
    float expected;
};

const LfoReading readings[] = {
    // The unipolar triangle at its four corners.
    { triangle, true, 0.0f, 0.0f, 0.5f },
    { triangle, true, 256.0f, 0.0f, 1.0f },
    { triangle, true, 512.0f, 0.0f, 0.5f },
    { triangle, true, 768.0f, 0.0f, 0.0f },
    // A phase of exactly one period reads the first entry.
    { triangle, true, 1024.0f, 0.0f, 0.5f },
    { triangle, false, 1024.0f, 0.0f, 0.0f },
    // Between two entries the value is interpolated.
    { triangle, false, 128.5f, 0.0f, 0.501953125f },
    { triangle, false, 1023.5f, 0.0f, -0.001953125f },
    // The offset moves the read position, 360 degrees to the period.
    { triangle, false, 0.0f, 90.0f, 1.0f },
    { triangle, false, 1000.0f, 90.0f, 0.90625f },
    { sine, false, 256.0f, 0.0f, 1.0f },
    { sine, false, 768.0f, 0.0f, -1.0f },
    { sine, true, 768.0f, 0.0f, 0.0f },
    // Any other waveform number reads the sine.
    { 7, false, 256.0f, 0.0f, 1.0f },
    { saw, false, 0.0f, 0.0f, 0.0f },
    { square, false, 0.0f, 0.0f, 0.0f },
};
} // namespace

TEST (WavetableLfo, ReadsEachWaveformAtTheGivenPhaseWithOffsetAndPolarity)
{
    WavetableLfo lfo;

    for (const auto& reading : readings)
    {
        lfo.waveform = reading.waveform;
        lfo.unipolar = reading.unipolar;
        lfo.phaseOffsetDegrees = reading.phaseOffsetDegrees;
        lfo.phase = reading.phase;

        EXPECT_FLOAT_EQ (lfo.getValue(), reading.expected)
            << "waveform " << reading.waveform << (reading.unipolar ? " unipolar" : " bipolar")
            << " at phase " << reading.phase << " with offset " << reading.phaseOffsetDegrees;
    }
}

TEST (WavetableLfo, ReadingTheValueLeavesThePhaseWhereItWas)
{
    WavetableLfo lfo;
    lfo.phase = 300.25f;
    lfo.getValue();
    EXPECT_EQ (lfo.phase.load(), 300.25f);
}

TEST (WavetableLfo, TheTablesHoldOnePeriodOfEachWaveform)
{
    const WavetableLfo lfo;

    EXPECT_EQ (lfo.triangleTable[0], 0.0f);
    EXPECT_EQ (lfo.triangleTable[256], 1.0f);
    EXPECT_EQ (lfo.triangleTable[512], 0.0f);
    EXPECT_EQ (lfo.triangleTable[768], -1.0f);
    EXPECT_EQ (lfo.triangleTable[1023], -0.00390625f);

    EXPECT_EQ (lfo.sineTable[0], 0.0f);
    EXPECT_EQ (lfo.sineTable[256], 1.0f);
    EXPECT_EQ (lfo.sineTable[768], -1.0f);

    // The band-limited saw and square are scaled so that their peak is exactly 1, and
    // the divisors are the peaks of the raw sums (the Gibbs overshoot lifts them above 1).
    EXPECT_EQ (*std::max_element (lfo.sawTable.begin(), lfo.sawTable.end()), 1.0f);
    EXPECT_EQ (*std::max_element (lfo.squareTable.begin(), lfo.squareTable.end()), 1.0f);
    EXPECT_NEAR (*std::min_element (lfo.sawTable.begin(), lfo.sawTable.end()), -1.0f, 1.0e-6f);
    EXPECT_NEAR (*std::min_element (lfo.squareTable.begin(), lfo.squareTable.end()), -1.0f, 1.0e-6f);
    EXPECT_GT (lfo.sawPeak, 1.5f);
    EXPECT_GT (lfo.squarePeak, 0.785f);

    // The saw rises through zero at the start of the period and falls at its middle.
    EXPECT_GT (lfo.sawTable[10], 0.0f);
    EXPECT_LT (lfo.sawTable[520], 0.0f);
    EXPECT_GT (lfo.squareTable[256], 0.8f);
    EXPECT_LT (lfo.squareTable[768], -0.8f);
}

TEST (WavetableLfo, EveryUnipolarTriangleValueLiesBetweenZeroAndOne)
{
    WavetableLfo lfo;
    lfo.waveform = triangle;
    lfo.unipolar = true;

    for (float phase = 0.0f; phase <= 1024.0f; phase += 0.37f)
    {
        lfo.phase = phase;
        const auto value = lfo.getValue();
        ASSERT_GE (value, 0.0f) << "at phase " << phase;
        ASSERT_LE (value, 1.0f) << "at phase " << phase;
    }
}
