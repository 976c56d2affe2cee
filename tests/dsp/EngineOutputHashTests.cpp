#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using engine_test::EngineRig;

namespace
{
/** How one scenario feeds the engine: rate, block length, channels, tone and sync. */
struct Variant
{
    double sampleRate;
    int blockSize;
    int numChannels;
    float tone;
    bool delaySync;
    bool chorusSync;
    float bpm;
};

constexpr Variant variants[] = {
    { 48000.0, 512, 2, -20.0f, false, false, 120.0f },
    { 44100.0, 441, 1, 0.0f, true, false, 300.0f },
    { 96000.0, 1024, 2, 30.0f, false, true, 97.0f },
};

constexpr int blocksPerScenario = 16;

/** FNV-1a over the bit patterns of every output sample. */
struct OutputHash
{
    void add (float sample)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof (bits));

        for (int byte = 0; byte < 4; ++byte)
        {
            value ^= (bits >> (8 * byte)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }

    std::uint64_t value = 0xcbf29ce484222325ull;
};

/** Lively settings drawn from the scenario's own seed; the same seed always draws the
    same settings.
*/
void drawSettings (EngineRig& rig, juce::Random& random)
{
    rig.set ({ { "chorus_Rate", (float) random.nextInt (101) }, { "chorus_Depth", (float) random.nextInt (101) },
               { "chorus_Mix", (float) random.nextInt (101) },
               { "delay_TimeFree1", (float) (1 + random.nextInt (4)) }, { "delay_TimeFree2", (float) random.nextInt (5) },
               { "delay_Repeat1", (float) random.nextInt (101) }, { "delay_Repeat2", (float) random.nextInt (101) },
               { "delay_Mix1", (float) random.nextInt (101) }, { "delay_Mix2", (float) random.nextInt (101) },
               { "delay_Pan1", (float) (random.nextInt (101) - 50) }, { "delay_Pan2", (float) (random.nextInt (101) - 50) },
               { "delay_TimeSync1", (float) random.nextInt (2) }, { "delay_TimeSync2", (float) random.nextInt (2) },
               { "delay_Filter", (float) random.nextInt (101) } });
}
} // namespace

// Every delay mode, routing, pair of line mutes and chorus mute, each at three rates,
// block lengths and tones (one of them mono), with settings that change half-way so that
// every ramp moves. The expected hash is the output of the engine before its inner loops
// were reworked for speed: any change to it is a change to the sound.
TEST (EngineOutputHash, TheSoundOfAllTwoHundredAndSixteenScenariosIsUnchangedToTheBit)
{
    OutputHash hash;
    auto scenarios = 0;

    for (int mode = 1; mode <= 3; ++mode)
    {
        for (int routing = 0; routing < 3; ++routing)
        {
            for (int lineMutes = 0; lineMutes < 4; ++lineMutes)
            {
                for (const auto chorusMuted : { false, true })
                {
                    for (const auto& variant : variants)
                    {
                        EngineRig rig;
                        juce::Random random (1000 + scenarios);
                        rig.set ({ { "mode_Stereo", mode == 1 ? 1.0f : 0.0f }, { "mode_Pingpong", mode == 2 ? 1.0f : 0.0f },
                                   { "mode_Tripan", mode == 3 ? 1.0f : 0.0f },
                                   { "chorus_SerPar", routing == 2 ? 1.0f : 0.0f }, { "chorus_PrePost", routing == 1 ? 1.0f : 0.0f },
                                   { "delay_Mute1", (lineMutes & 1) != 0 ? 1.0f : 0.0f },
                                   { "delay_Mute2", (lineMutes & 2) != 0 ? 1.0f : 0.0f },
                                   { "chorus_Mute", chorusMuted ? 1.0f : 0.0f }, { "chorus_Tone", variant.tone },
                                   { "chorus_Sync", variant.chorusSync ? 1.0f : 0.0f },
                                   { "delay_Sync1", variant.delaySync ? 1.0f : 0.0f },
                                   { "delay_Sync2", variant.delaySync ? 1.0f : 0.0f } });
                        drawSettings (rig, random);
                        rig.engine().bpm = variant.bpm;
                        rig.prepare (variant.sampleRate, variant.blockSize);

                        const auto half = blocksPerScenario / 2 * variant.blockSize;
                        const auto input = engine_test::noise (variant.numChannels, 2 * half, scenarios);
                        auto first = input, second = input;

                        for (auto& channel : first)
                            channel.resize ((size_t) half);

                        for (auto& channel : second)
                            channel.erase (channel.begin(), channel.begin() + half);

                        const auto before = engine_test::processInBlocks (rig.engine(), first, variant.blockSize);
                        drawSettings (rig, random);
                        rig.set ("chorus_Mute", chorusMuted ? 0.0f : 1.0f);
                        const auto after = engine_test::processInBlocks (rig.engine(), second, variant.blockSize);

                        for (const auto* output : { &before, &after })
                            for (const auto& channel : *output)
                                for (auto sample : channel)
                                    hash.add (sample);

                        ++scenarios;
                    }
                }
            }
        }
    }

    EXPECT_EQ (scenarios, 216);
    EXPECT_EQ (hash.value, 0x04f587d49c34bd73ull) << "the engine sounds different from before in at least one scenario";
}
