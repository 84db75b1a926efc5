// Replaces the global allocation functions of the test binary with counting ones that forward to
// the C library, so a test can show that a path allocates nothing.

#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Windows programs take the C allocator from a system DLL, where it cannot be replaced.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__) || defined (_WIN32)
 #define ZELVANO_COUNT_ALLOCATIONS 0
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define ZELVANO_COUNT_ALLOCATIONS 0
 #endif
#endif

#ifndef ZELVANO_COUNT_ALLOCATIONS
 #define ZELVANO_COUNT_ALLOCATIONS 1
#endif

namespace
{
    thread_local long allocationCount = 0;
}

bool zelvano::test::canCountAllocations() noexcept     { return ZELVANO_COUNT_ALLOCATIONS != 0; }
long zelvano::test::getAllocationCount() noexcept      { return allocationCount; }

#if ZELVANO_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)                         { ++allocationCount; return __libc_malloc (size); }
    void* calloc (std::size_t count, std::size_t size)      { ++allocationCount; return __libc_calloc (count, size); }
    void* realloc (void* memory, std::size_t size)          { ++allocationCount; return __libc_realloc (memory, size); }
    void free (void* memory)                                { __libc_free (memory); }
}

namespace
{
    void* allocate (std::size_t size)
    {
        ++allocationCount;

        if (auto* memory = __libc_malloc (size == 0 ? 1 : size))
            return memory;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                        { return allocate (size); }
void* operator new[] (std::size_t size)                      { return allocate (size); }
void operator delete (void* memory) noexcept                 { __libc_free (memory); }
void operator delete[] (void* memory) noexcept               { __libc_free (memory); }
void operator delete (void* memory, std::size_t) noexcept    { __libc_free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept  { __libc_free (memory); }
#endif
