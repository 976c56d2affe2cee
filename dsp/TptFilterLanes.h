#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <functional>

/** Four channels of JUCE's state-variable TPT filter stepped side by side, in-line: JUCE
    compiles the filter's processSample in its own translation unit, out of reach of the
    engine's loops. Each lane takes its type, cutoff and resonance from a
    juce::dsp::StateVariableTPTFilter<float>, computes its coefficients as that filter's
    update does and steps with the arithmetic of its processSample, operation for
    operation, so each lane gives the filter's own output to the bit; the state is the
    lanes' own.
*/
class TptFilterLanes
{
public:
    using Filter = juce::dsp::StateVariableTPTFilter<float>;

   #if defined (__GNUC__)
    using Floats = float __attribute__ ((vector_size (16)));
    using Bits = std::int32_t __attribute__ ((vector_size (16)));
   #else
    struct Floats
    {
        float& operator[] (int lane) noexcept              { return lanes[lane]; }
        float operator[] (int lane) const noexcept         { return lanes[lane]; }

        template <typename Operation>
        friend Floats laneByLane (Floats a, Floats b, Operation operation) noexcept
        {
            for (int lane = 0; lane < 4; ++lane)
                a.lanes[lane] = operation (a.lanes[lane], b.lanes[lane]);

            return a;
        }

        friend Floats operator+ (Floats a, Floats b) noexcept  { return laneByLane (a, b, std::plus<float>()); }
        friend Floats operator- (Floats a, Floats b) noexcept  { return laneByLane (a, b, std::minus<float>()); }
        friend Floats operator* (Floats a, Floats b) noexcept  { return laneByLane (a, b, std::multiplies<float>()); }

        float lanes[4];
    };

    struct Bits
    {
        std::int32_t& operator[] (int lane) noexcept       { return lanes[lane]; }
        std::int32_t operator[] (int lane) const noexcept  { return lanes[lane]; }

        std::int32_t lanes[4];
    };
   #endif

    /** Takes the lane's type, cutoff and resonance from filter, running at sampleRate. */
    void setLane (int lane, const Filter& filter, double sampleRate) noexcept;

    /** Zeroes the state of every lane. */
    void reset() noexcept;

    /** Rounds tiny state values to zero, as the filter's own snapToZero does. */
    void snapToZero() noexcept;

    /** Zeroes the state of every lane that holds a NaN or an infinity. */
    void silenceNonFiniteState() noexcept;

    /** The low-pass, band-pass and high-pass outputs of one sample on each lane. */
    struct Outputs
    {
        Floats lowPass, bandPass, highPass;
    };

    /** One sample on each lane, with all three outputs. */
    Outputs step (Floats input) noexcept
    {
        const auto yHP = h * (input - s1 * gPlusR2 - s2);

        const auto yBP = yHP * g + s1;
        s1 = yHP * g + yBP;

        const auto yLP = yBP * g + s2;
        s2 = yBP * g + yLP;

        return { yLP, yBP, yHP };
    }

    /** One sample on each lane: the output of the lane's type. */
    Floats processSample (Floats input) noexcept
    {
        const auto outputs = step (input);
        return selectByType (outputs.lowPass, outputs.bandPass, outputs.highPass);
    }

    Floats s1 {}, s2 {};

private:
    Floats selectByType (Floats low, Floats band, Floats high) const noexcept
    {
       #if defined (__GNUC__)
        return (Floats) (((Bits) low & lowMask) | ((Bits) band & bandMask) | ((Bits) high & highMask));
       #else
        Floats output;

        for (int lane = 0; lane < 4; ++lane)
            output[lane] = lowMask[lane] != 0 ? low[lane] : bandMask[lane] != 0 ? band[lane] : high[lane];

        return output;
       #endif
    }

    Floats g {}, gPlusR2 {}, h {};
    Bits lowMask {}, bandMask {}, highMask {};
};
