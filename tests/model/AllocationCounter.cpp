// Counts the allocations of each thread, so tests can show that a path allocates nothing.
// Replaces the global operator new of the model test binary; everything else passes through.

#include "ChordTestSupport.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local long allocationCount = 0;

    void* allocate (std::size_t size)
    {
        ++allocationCount;

        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

long zelvano::test::getAllocationCount() noexcept    { return allocationCount; }

void* operator new (std::size_t size)                                    { return allocate (size); }
void* operator new[] (std::size_t size)                                  { return allocate (size); }
void operator delete (void* p) noexcept                                  { std::free (p); }
void operator delete[] (void* p) noexcept                                { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                     { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                   { std::free (p); }
