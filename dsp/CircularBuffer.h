#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** One chorus delay line. It is written at decreasing positions, so the entry m places
    above the write index (modulo the length) holds the sample written m samples ago.
*/
class CircularBuffer
{
public:
    /** Gives the line length samples, all silent, and moves the write index to 0. */
    void prepare (int length);

    /** The sample written `delay + 1` samples ago, interpolated towards one sample older
        by fraction (0 reads the first of the two alone).
    */
    float readDelayed (int delay, float fraction) const noexcept
    {
        const auto first = wrapped (writeIndex + (std::uint64_t) delay + 1);
        const auto second = wrapped (writeIndex + (std::uint64_t) delay + 2);

        if (fraction == 0.0f)
            return samples[first];

        return (1.0f - fraction) * samples[first] + fraction * samples[second];
    }

    /** Stores value at the write index and moves the index one place down, from 0 to the
        last entry.
    */
    void write (float value) noexcept
    {
        samples[writeIndex] = value;
        writeIndex = (writeIndex == 0 ? (std::uint64_t) samples.size() : writeIndex) - 1;
    }

    std::vector<float> samples;
    std::uint64_t writeIndex = 0;

private:
    /** The position modulo the length, for positions below twice the length: the chorus
        delays are far shorter than the line, so one subtraction gives the remainder.
    */
    std::uint64_t wrapped (std::uint64_t position) const noexcept
    {
        const auto length = (std::uint64_t) samples.size();
        return position >= length ? position - length : position;
    }
};
