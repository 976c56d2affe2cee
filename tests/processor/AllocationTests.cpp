/*
 * Counts heap allocations while the processor handles blocks, using ScopedAllocationCount around a
 * stretch of calls. One test prepares once and plays 100 random blocks under each parameter
 * configuration; a second test checks that the counter does see an allocation.
 */
#include "ProcessorTestSupport.h"
#include "ProgramAllocations.h"

namespace
{
using AllocationTest = ProcessorTest;

TEST_F (AllocationTest, ProcessBlockAllocatesNothingOncePreparedWithAnUnchangedBlockLength)
{
    struct Setting
    {
        const char* id;
        float value;
    };

    // Every routing and every delay mode, with the chorus and the lines on and off.
    const std::vector<std::vector<Setting>> configurations = {
        { { "chorus_SerPar", 0 }, { "chorus_PrePost", 0 }, { "mode_Stereo", 1 } },
        { { "chorus_SerPar", 0 }, { "chorus_PrePost", 1 }, { "mode_Stereo", 0 }, { "mode_Pingpong", 1 } },
        { { "chorus_SerPar", 1 }, { "mode_Pingpong", 0 }, { "mode_Tripan", 1 } },
        { { "chorus_SerPar", 1 }, { "chorus_Mute", 1 }, { "delay_Mute1", 1 } },
        { { "chorus_SerPar", 0 }, { "delay_Mute2", 1 }, { "chorus_Sync", 1 }, { "delay_Sync1", 1 } },
        { { "power", 0 } },
    };

    // Blocks keep the prepared length of 512, so processBlock has no reason to prepare again.
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (7);

    for (const auto& configuration : configurations)
    {
        for (const auto& setting : configuration)
            setRawParameter (*processor, setting.id, setting.value);

        // Made after the parameters are set, so only the 100 processBlock calls are counted.
        ScopedAllocationCount allocations;

        for (int block = 0; block < 100; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            processor->processBlock (buffer, midi);
        }

        // The first setting's id labels which configuration allocated.
        EXPECT_EQ (allocations.count(), 0) << configuration.front().id;
    }
}

TEST_F (AllocationTest, TheCounterSeesAnAllocation)
{
    ScopedAllocationCount allocations;
    auto* leakChecked = new int (3);
    delete leakChecked;
    // One new and one delete give a count of 1, so freeing memory adds nothing to the count.
    EXPECT_EQ (allocations.count(), 1);
}
} // namespace
