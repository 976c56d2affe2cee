/*
 * Replaces the program's global operator new and delete with malloc and free, so tests can watch
 * allocations made on one thread. A thread-local flag decides whether an allocation on that thread
 * adds to one shared atomic counter. A thread-local duration makes each allocation on that thread
 * sleep first. ScopedAllocationCount and ScopedSlowAllocations set these for their lifetime.
 */
#include "ProgramAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
thread_local bool countingThisThread = false;
thread_local std::chrono::microseconds waitOnThisThread { 0 };
// Shared by all threads, but only threads with countingThisThread set add to it.
std::atomic<int> allocationsWhileCounting { 0 };

void* allocate (std::size_t size)
{
    if (countingThisThread)
        ++allocationsWhileCounting;

    if (waitOnThisThread.count() > 0)
        std::this_thread::sleep_for (waitOnThisThread);

    // A zero-byte request asks malloc for one byte, so new still returns a distinct non-null
    // pointer.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms call malloc directly, so they are neither counted nor slowed.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

ScopedAllocationCount::ScopedAllocationCount()
{
    // Restarts the shared count at zero; count() reports every counted allocation since then.
    allocationsWhileCounting = 0;
    countingThisThread = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    countingThisThread = false;
}

int ScopedAllocationCount::count() const
{
    return allocationsWhileCounting.load();
}

ScopedSlowAllocations::ScopedSlowAllocations (std::chrono::microseconds waitPerAllocation)
{
    waitOnThisThread = waitPerAllocation;
}

ScopedSlowAllocations::~ScopedSlowAllocations()
{
    waitOnThisThread = std::chrono::microseconds (0);
}
