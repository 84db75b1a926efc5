/*
 * Caches the one chunk restored last. find copies the shared pointer under the spin lock and
 * compares the bytes outside it. remember swaps a new chunk in, so the old one is released after
 * the lock is dropped.
 */
#include "RestoredStates.h"

#include <cstring>

std::shared_ptr<const RestoredStates::Chunk> RestoredStates::find (const void* data, size_t size) const
{
    std::shared_ptr<const Chunk> candidate;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        candidate = last;
    }

    if (candidate == nullptr || data == nullptr || candidate->bytes.getSize() != size
        || std::memcmp (candidate->bytes.getData(), data, size) != 0)
        return {};

    return candidate;
}

void RestoredStates::remember (std::shared_ptr<const Chunk> chunk)
{
    // The previous chunk is freed outside the lock.
    const juce::SpinLock::ScopedLockType sl (lock);
    std::swap (last, chunk);
}
