#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/** Named events between views and state objects.

    A ChannelMap holds one channel per event identifier; a Subscriber links callbacks to channels and
    unlinks itself from all of them when it is destroyed. Firing runs the callbacks at once on the
    firing thread, under the channel's recursive lock, in the order the subscribers first joined the
    channel. Subscribing, firing and destroying subscribers may happen on different threads.
*/
namespace Events
{
    class Subscriber;

    /** The part of a channel that does not depend on its callbacks' arguments. */
    class ChannelBase
    {
    public:
        ChannelBase() = default;
        virtual ~ChannelBase();

        int getNumSubscribers() const;

    protected:
        friend class Subscriber;

        void link (Subscriber&);
        void unlink (Subscriber&);

        template <typename Callback, typename Invoke>
        void callAll (Invoke&& invoke);

        std::vector<Subscriber*> subscribers;
        juce::CriticalSection lock;

        JUCE_DECLARE_NON_COPYABLE (ChannelBase)
    };

    /** One event: the subscribers of an identifier and their callbacks. */
    template <typename... Args>
    class BasicChannel : public ChannelBase
    {
    public:
        using Callback = std::function<void (Args...)>;

        void addCallback (Subscriber&, const Callback&);

        /** Calls every callback of this channel on the calling thread; returns when all have returned. */
        void fire (Args... args)
        {
            callAll<Callback> ([&] (const Callback& callback) { callback (args...); });
        }
    };

    using Channel = BasicChannel<>;
    using IntChannel = BasicChannel<int>;

    /** The subscriptions of one view: the channels it joined and its callbacks in the order added. */
    class Subscriber
    {
    public:
        Subscriber() = default;

        /** Unlinks from every channel; a firing in progress on another thread is waited for. */
        ~Subscriber();

        /** Unlinks from every channel and forgets the callbacks, as the destructor does, so that an
            owner can stop its events before its own members go. The subscriber may join again. */
        void unlinkAll();

    private:
        template <typename...> friend class BasicChannel;
        friend class ChannelBase;

        struct Record
        {
            ChannelBase* channel;
            std::shared_ptr<const void> callback;   // a BasicChannel<Args...>::Callback of the channel's type
        };

        void addRecord (ChannelBase&, std::shared_ptr<const void> callback);
        size_t getNumRecords() const;
        std::shared_ptr<const void> findCallback (const ChannelBase&, size_t& index, size_t limit) const;

        // Guards channels and callbacks; never held while a callback runs.
        juce::CriticalSection lock;
        std::vector<ChannelBase*> channels;
        std::vector<Record> callbacks;

        JUCE_DECLARE_NON_COPYABLE (Subscriber)
    };

    /** The channels of one state object, one per identifier, created on first subscription and kept
        until the map goes. Its own lock guards only the lookup: it is never held while callbacks run,
        so a callback may subscribe. */
    class ChannelMap
    {
    public:
        ChannelMap() = default;

        /** The channel of an identifier, created when there is none. */
        Channel& getChannel (const juce::Identifier&);

        /** The channel of an identifier, or nullptr; never creates one. */
        Channel* findChannel (const juce::Identifier&) const;

        int getNumChannels() const;

        /** How many events were fired on this map so far; a window compares it between frames to
            see that something may have changed. Any thread. */
        juce::uint32 getNumFirings() const noexcept   { return firings.load (std::memory_order_relaxed); }

    private:
        friend void fire (ChannelMap&, const juce::Identifier&);

        struct ByText
        {
            bool operator() (const juce::Identifier& a, const juce::Identifier& b) const
            {
                return a.toString() < b.toString();
            }
        };

        juce::CriticalSection lock;
        std::map<juce::Identifier, std::unique_ptr<Channel>, ByText> channels;
        std::atomic<juce::uint32> firings { 0 };

        JUCE_DECLARE_NON_COPYABLE (ChannelMap)
    };

    void subscribe (ChannelMap&, const juce::Identifier&, Subscriber&, const std::function<void()>& callback);
    void fire (ChannelMap&, const juce::Identifier&);

    //==============================================================================
    template <typename... Args>
    void BasicChannel<Args...>::addCallback (Subscriber& subscriber, const Callback& callback)
    {
        // An empty callback would throw when fired.
        if (callback == nullptr)
        {
            jassertfalse;
            return;
        }

        const juce::ScopedLock sl (lock);
        subscriber.addRecord (*this, std::make_shared<const Callback> (callback));
        link (subscriber);
    }

    template <typename Callback, typename Invoke>
    void ChannelBase::callAll (Invoke&& invoke)
    {
        const juce::ScopedLock sl (lock);

        // Subscribers and callbacks that join while this firing runs (a callback may subscribe)
        // are called from the next firing on. Indices, not iterators: the lists may grow meanwhile.
        const auto numSubscribers = subscribers.size();

        for (size_t i = 0; i < numSubscribers && i < subscribers.size(); ++i)
        {
            auto* subscriber = subscribers[i];
            const auto limit = subscriber->getNumRecords();

            // A callback must not destroy a subscriber of the channel being fired on its own thread.
            for (size_t index = 0;;)
            {
                // Held by a shared pointer so that the callback survives the record list growing under it.
                auto callback = subscriber->findCallback (*this, index, limit);

                if (callback == nullptr)
                    break;

                invoke (*static_cast<const Callback*> (callback.get()));
            }
        }
    }
}
