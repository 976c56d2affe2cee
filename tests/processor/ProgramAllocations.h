#pragma once

#include <chrono>

/** Every heap allocation of the processor test program passes through the program's own
    operator new, which these switch on for the thread that makes them.
*/

/** While it lives, counts the allocations made on this thread. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    int count() const;
};

/** While it lives, every allocation on this thread waits first, so that whatever this
    thread builds takes long enough for timers on other threads to come due meanwhile.
*/
class ScopedSlowAllocations
{
public:
    explicit ScopedSlowAllocations (std::chrono::microseconds waitPerAllocation);
    ~ScopedSlowAllocations();
};
