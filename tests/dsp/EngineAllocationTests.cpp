/*
 * Checks that the engine's processBlock never allocates heap memory, across every mode, routing
 * and mute combination. Under AddressSanitizer the count comes from the sanitizer's malloc hook;
 * otherwise it comes from a replaced global operator new. Either way the count grows only on a
 * thread whose thread_local flag is set, and only while a ScopedAllocationCounter is alive. A
 * second test confirms that the counter does register ordinary allocations.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined (__SANITIZE_ADDRESS__)
// The sanitizer runtime's hook interface; GCC ships the runtime but not its header.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
#endif

namespace
{
// Shared by every thread, but only a thread inside a counter's scope adds to it.
std::atomic<int> allocationCount { 0 };
// Kept per thread so that allocations made by other threads during a block are left out.
thread_local bool countingOnThisThread = false;

void countAllocation()
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

#if defined (__SANITIZE_ADDRESS__)
// The sanitizer's own allocator sees every malloc and every operator new.
void mallocHook (const volatile void*, std::size_t) { countAllocation(); }
void freeHook (const volatile void*) {}

// The hooks are installed during static initialisation; the stored result exists only to force
// that call.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (mallocHook, freeHook);
#endif

/** Counts the heap allocations made on this thread while it lives. */
struct ScopedAllocationCounter
{
    ScopedAllocationCounter()
    {
        // Construction resets the shared count, so counters must not nest: an inner one would zero
        // the outer's count, and its destructor would stop counting for the outer.
        allocationCount = 0;
        countingOnThisThread = true;
    }

    ~ScopedAllocationCounter() { countingOnThisThread = false; }

    int count() const { return allocationCount.load(); }
};
} // namespace

#if ! defined (__SANITIZE_ADDRESS__)
// A zero-size request becomes 1 byte so that a non-null pointer comes back, and failure throws as
// operator new must.
void* operator new (std::size_t size)
{
    countAllocation();

    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    // Array allocations go through the scalar form, so each one is counted exactly once.
    return operator new (size);
}

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
// The sized forms are replaced too, so that every delete frees with std::free the memory that
// std::malloc gave.
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
#endif

TEST (EngineAllocation, ProcessingAllocatesNothingInAnyModeRoutingOrMuteCombination)
{
    // 3 modes × 3 routings × 8 mute patterns make 72 settings; at 4 blocks each that is 288
    // blocks, which the check of at least 250 accepts.
    constexpr int blockSize = 256;
    constexpr int blocksPerSetting = 4;

    engine_test::EngineRig rig;
    auto& processor = *rig.processor;
    engine_test::TempoPlayHead playHead;
    playHead.tempo = 97.0;
    processor.setPlayHead (&playHead);
    // Preparing happens before any counter exists, so allocations made by prepareToPlay are not
    // counted.
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (5);
    auto blocks = 0;
    auto allocations = 0;

    for (int mode = 1; mode <= 3; ++mode)
    {
        for (int routing = 0; routing < 3; ++routing)
        {
            for (int mutes = 0; mutes < 8; ++mutes)
            {
                rig.set ({ { "mode_Stereo", mode == 1 ? 1.0f : 0.0f }, { "mode_Pingpong", mode == 2 ? 1.0f : 0.0f },
                           { "chorus_SerPar", routing == 2 ? 1.0f : 0.0f }, { "chorus_PrePost", routing == 1 ? 1.0f : 0.0f },
                           { "chorus_Mute", (mutes & 1) != 0 ? 1.0f : 0.0f },
                           { "delay_Mute1", (mutes & 2) != 0 ? 1.0f : 0.0f },
                           { "delay_Mute2", (mutes & 4) != 0 ? 1.0f : 0.0f },
                           { "chorus_Sync", (float) (mutes % 2) }, { "delay_Sync1", (float) (mutes % 2) },
                           { "chorus_Tone", (float) (mutes * 10 - 40) },
                           { "delay_TimeFree1", (float) (mutes * 12) }, { "delay_Repeat2", (float) (mutes * 14) } });

                for (int block = 0; block < blocksPerSetting; ++block, ++blocks)
                {
                    // The buffer is filled before the counter starts, so Random and setSample stay
                    // outside the count.
                    for (int channel = 0; channel < 2; ++channel)
                        for (int n = 0; n < blockSize; ++n)
                            buffer.setSample (channel, n, random.nextFloat() * 2.0f - 1.0f);

                    const ScopedAllocationCounter counter;
                    processor.processBlock (buffer, midi);
                    allocations += counter.count();
                }
            }
        }
    }

    // The play head is detached before the local object it points to goes out of scope.
    processor.setPlayHead (nullptr);
    EXPECT_GE (blocks, 250);
    EXPECT_EQ (allocations, 0) << "heap allocations during " << blocks << " blocks";
}

TEST (EngineAllocation, TheCounterSeesAnAllocation)
{
    const ScopedAllocationCounter counter;
    // A vector of 1000 floats takes at least two operator new calls, one for the object and one
    // for its storage. Plain malloc is seen only through the sanitizer hook, hence 3 there and 2
    // otherwise.
    auto* vector = new std::vector<float> (1000);
    const auto* raw = static_cast<float*> (std::malloc (64));
    const auto seen = counter.count();
    delete vector;
    std::free (const_cast<float*> (raw));

   #if defined (__SANITIZE_ADDRESS__)
    EXPECT_GE (seen, 3);
   #else
    EXPECT_GE (seen, 2);
   #endif
}
