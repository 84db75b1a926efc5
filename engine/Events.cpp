/*
 * Implements a subscription scheme in which each channel holds pointers to its subscribers and
 * each subscriber holds the channels it joined plus one callback record per subscription. Locks
 * are taken channel first, then subscriber, and unlinking releases the subscriber's lock before
 * touching channels to keep that order. A ChannelMap creates channels lazily by identifier and
 * never removes them, while fire only reaches channels that already exist.
 */
#include "Events.h"

#include <algorithm>

namespace Events
{
    ChannelBase::~ChannelBase()
    {
        // The map outlives every view that subscribed to it.
        jassert (subscribers.empty());
    }

    int ChannelBase::getNumSubscribers() const
    {
        const juce::ScopedLock sl (lock);
        return (int) subscribers.size();
    }

    // Linking twice is harmless: a subscriber already in the list is left as it is, so its channel
    // list gains no duplicate entry.
    void ChannelBase::link (Subscriber& subscriber)
    {
        const juce::ScopedLock sl (lock);

        if (std::find (subscribers.begin(), subscribers.end(), &subscriber) != subscribers.end())
            return;

        {
            const juce::ScopedLock subscriberLock (subscriber.lock);
            subscriber.channels.push_back (this);
        }

        subscribers.push_back (&subscriber);
    }

    // Only the channel's side is changed here; unlinkAll has already taken the subscriber's
    // channel list away before calling this.
    void ChannelBase::unlink (Subscriber& subscriber)
    {
        const juce::ScopedLock sl (lock);
        subscribers.erase (std::remove (subscribers.begin(), subscribers.end(), &subscriber), subscribers.end());
    }

    //==============================================================================
    Subscriber::~Subscriber()
    {
        unlinkAll();
    }

    void Subscriber::unlinkAll()
    {
        // Swapping under the lock empties the subscriber's list at once, so a second unlinkAll
        // (the destructor after an explicit call) finds nothing to do.
        std::vector<ChannelBase*> linked;

        {
            const juce::ScopedLock sl (lock);
            linked.swap (channels);
        }

        // Our own lock is released first: a firing thread holds the channel's lock and then asks for ours.
        for (auto* channel : linked)
            channel->unlink (*this);

        // A firing on this thread holds its callback by a shared pointer and finds no further records.
        const juce::ScopedLock sl (lock);
        callbacks.clear();
    }

    void Subscriber::addRecord (ChannelBase& channel, std::shared_ptr<const void> callback)
    {
        const juce::ScopedLock sl (lock);
        callbacks.push_back ({ &channel, std::move (callback) });
    }

    size_t Subscriber::getNumRecords() const
    {
        const juce::ScopedLock sl (lock);
        return callbacks.size();
    }

    // index is a cursor kept by the caller: the scan starts there and leaves it just past the
    // match, so repeated calls walk every record for the channel. With three records, index 0,
    // limit 3 and a match at 1, it returns that callback with index 2. limit is clipped to the
    // records present now, so records cleared meanwhile end the scan.
    std::shared_ptr<const void> Subscriber::findCallback (const ChannelBase& channel, size_t& index, size_t limit) const
    {
        const juce::ScopedLock sl (lock);

        for (limit = std::min (limit, callbacks.size()); index < limit;)
        {
            const auto& record = callbacks[index++];

            if (record.channel == &channel)
                return record.callback;
        }

        return {};
    }

    //==============================================================================
    Channel& ChannelMap::getChannel (const juce::Identifier& id)
    {
        const juce::ScopedLock sl (lock);
        // operator[] inserts an empty entry for an unknown id, filled just below; the same id
        // always yields the same channel afterwards.
        auto& channel = channels[id];

        if (channel == nullptr)
            channel = std::make_unique<Channel>();

        return *channel;
    }

    Channel* ChannelMap::findChannel (const juce::Identifier& id) const
    {
        const juce::ScopedLock sl (lock);
        auto found = channels.find (id);
        return found != channels.end() ? found->second.get() : nullptr;
    }

    int ChannelMap::getNumChannels() const
    {
        const juce::ScopedLock sl (lock);
        return (int) channels.size();
    }

    //==============================================================================
    void subscribe (ChannelMap& map, const juce::Identifier& id, Subscriber& subscriber, const std::function<void()>& callback)
    {
        // Channels are never removed while the map lives, so the reference stays good after the map's lock.
        map.getChannel (id).addCallback (subscriber, callback);
    }

    void fire (ChannelMap& map, const juce::Identifier& id)
    {
        // Counted whether or not a channel exists; relaxed order suffices for a plain tally. An id
        // nobody subscribed to finds no channel and fires nothing, since findChannel never creates
        // one.
        map.firings.fetch_add (1, std::memory_order_relaxed);

        if (auto* channel = map.findChannel (id))
            channel->fire();
    }
}
