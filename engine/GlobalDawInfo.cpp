/*
 * Shares one play-values object through a spin-locked weak pointer; a new one starts once every
 * holder has released the old.
 */
#include "GlobalDawInfo.h"

#include <juce_core/juce_core.h>

std::shared_ptr<GlobalDawInfo> GlobalDawInfo::getShared()
{
    static juce::SpinLock holderLock;
    static std::weak_ptr<GlobalDawInfo> holder;

    const juce::SpinLock::ScopedLockType lock (holderLock);

    if (auto alive = holder.lock())
        return alive;

    auto created = std::make_shared<GlobalDawInfo>();
    holder = created;
    return created;
}
