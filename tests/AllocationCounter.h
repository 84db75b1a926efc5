#pragma once

namespace zelvano::test
{
    /** False under sanitizers, which bring allocators of their own, and on Windows, whose C allocator
        lives in a system DLL: nothing is counted there. */
    bool canCountAllocations() noexcept;

    /** Heap allocations made by the calling thread so far, through operator new or the C allocator
        (the framework's containers grow through malloc and realloc directly). */
    long getAllocationCount() noexcept;
}
