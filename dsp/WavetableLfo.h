#pragma once

#include <array>
#include <cstddef>
#include <atomic>

/** A table-driven low-frequency oscillator: one period of sine, saw, triangle and square
    in 1024 entries each, read with linear interpolation at a phase that the chorus voice
    advances sample by sample.
*/
class WavetableLfo
{
public:
    static constexpr int tableSize = 1024;

    WavetableLfo();

    /** The output at the current phase; the phase does not move. */
    float getValue() const noexcept
    {
        return getValueAtPosition (getOffsetPosition() + phase.load (std::memory_order_relaxed));
    }

    /** The phase offset as a number of table entries. */
    float getOffsetPosition() const noexcept
    {
        return phaseOffsetDegrees / 360.0f * (float) tableSize;
    }

    /** The output at a read position, the phase offset already added to the phase. */
    float getValueAtPosition (float position) const noexcept
    {
        // A position of exactly one period reads the first entry again.
        if (position >= (float) tableSize)
            position -= (float) tableSize;

        const auto index = (int) position;
        const auto next = index + 1 > tableSize - 1 ? 0 : index + 1;
        const auto fraction = position - (float) index;
        const auto& table = selectedTable();
        const auto value = (1.0f - fraction) * table[(std::size_t) index] + fraction * table[(std::size_t) next];

        if (! unipolar)
            return value;

        const auto shifted = (float) ((double) (value * 0.5f) + 0.5);
        return shifted < 0.0f || shifted > 1.0f ? 0.0f : shifted;
    }

    std::array<float, tableSize> sineTable, sawTable, triangleTable, squareTable;
    float squarePeak = 0.0f;
    float sawPeak = 0.0f;
    float phaseOffsetDegrees = 0.0f;
    float sampleRate = 44100.0f;
    int waveform = 0;
    bool unipolar = true;
    float increment = 0.0f;

    /** The read position in entries. The editor reads it on the message thread for the
        chorus display, hence a relaxed atomic.
    */
    std::atomic<float> phase { 0.0f };

private:
    const std::array<float, tableSize>& selectedTable() const noexcept
    {
        switch (waveform)
        {
            case 1:  return sawTable;
            case 2:  return triangleTable;
            case 3:  return squareTable;
            default: return sineTable;
        }
    }
};
