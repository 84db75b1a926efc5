/*
 * Builds and hands out the one shared State per process, and keeps its library of stored
 * arrangements in order. getShared gives the live state through a weak pointer; when none is live,
 * it waits on a condition variable until the previous state's deleter has finished, because that
 * destructor saves the settings and library files the new constructor loads. The library is
 * rebuilt from the storage file's key texts. Factory presets are seeded when the file is empty or
 * no line parses. Duplicates of the same text are dropped, then entries are ordered by base name
 * and suffix number and renamed so each group reads X, X (1), X (2). Share key, theme and the MIDI
 * switch travel through a ValueTree for the host's save and restore.
 */
#include "GlobalState.h"

#include "LocalState.h"
#include "StateIds.h"

#include <model/DefaultArrangements.h>
#include <model/FactoryPresets.h>
#include <model/InputText.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace Global
{
    namespace
    {
        /** The process-wide holder. A new state waits until the previous one has been destroyed
            completely: its destructor writes the files that the new one is about to read. */
        struct Holder
        {
            std::mutex mutex;
            std::condition_variable gone;
            std::weak_ptr<State> current;
            // alive stays true until destroyState has returned from the delete, while current
            // already expires when the last shared pointer goes, before the destructor runs.
            bool alive = false;
        };

        Holder& getHolder()
        {
            static Holder holder;
            return holder;
        }

        // Custom deleter: the holder is told the state is gone only after the destructor's file
        // writes have returned.
        void destroyState (State* state)
        {
            delete state;

            auto& holder = getHolder();
            {
                const std::lock_guard<std::mutex> lock (holder.mutex);
                holder.alive = false;
            }
            holder.gone.notify_all();
        }
    }

    //==============================================================================
    std::shared_ptr<State> State::getShared()
    {
        auto& holder = getHolder();
        std::unique_lock<std::mutex> lock (holder.mutex);

        if (auto existing = holder.current.lock())
            return existing;

        // Reached when current has expired; the mutex is released while waiting, and a state still
        // being destroyed blocks here until alive turns false.
        holder.gone.wait (lock, [&holder] { return ! holder.alive; });

        // Attaching destroyState here means only states made by getShared clear the alive flag.
        std::shared_ptr<State> created (new State(), destroyState);
        holder.alive = true;
        holder.current = created;
        return created;
    }

    //==============================================================================
    State::State()
        : jobs ("Zelvano Jobs"),
          arrangement (getDefaultArrangement())
    {
        // The settings have no writer thread; the library's writes its changes within a second.
        if (settings.load() && ! settings.started)
            settings.started = true;

        // Only the storage file gets a writer thread; the started flag keeps it from being started
        // twice.
        if (storage.load() && ! storage.started)
        {
            storage.started = true;
            storage.startThread();
        }

        reloadStoredArrangements();

        theme = Themes::Normal();

        setShareKey (getDefaultArrangement().encodeShareKey (Arrangement::ownComment));
    }

    State::~State()
    {
        // These writes finish before destroyState clears alive, so a waiting getShared reads the
        // saved files.
        settings.save();
        storage.save();
    }

    //==============================================================================
    void State::reloadStoredArrangements()
    {
        storedArrangements.clear();

        // An empty file is seeded with the presets and written at once.
        if (storage.isEmpty())
        {
            juce::StringArray presetKeys;

            for (const auto& preset : getFactoryPresets())
                presetKeys.add (preset.encodeShareKey (Arrangement::ownComment));

            storage.addKeys (presetKeys);
            storage.save();
        }

        const auto readKeys = [this]
        {
            for (const auto& text : storage.getKeys())
            {
                ShareKey key (text);

                if (key.status == ShareKey::valid)
                    storedArrangements.push_back (std::move (key));
            }
        };

        readKeys();

        // Lines that pass the file's check but do not parse must not leave the list empty: the
        // presets come back and the unreadable lines stay in the file untouched.
        if (storedArrangements.empty())
        {
            juce::StringArray presetKeys;

            for (const auto& preset : getFactoryPresets())
                presetKeys.add (preset.encodeShareKey (Arrangement::ownComment));

            storage.addKeys (presetKeys);
            storage.save();
            readKeys();
        }

        // Sorting by text puts equal keys side by side, which std::unique needs: texts A, B, A
        // become A, A, B and then A, B.
        std::sort (storedArrangements.begin(), storedArrangements.end(),
                   [] (const ShareKey& a, const ShareKey& b) { return a.text.compare (b.text) < 0; });

        storedArrangements.erase (std::unique (storedArrangements.begin(), storedArrangements.end(),
                                               [] (const ShareKey& a, const ShareKey& b) { return a.text == b.text; }),
                                  storedArrangements.end());

        normaliseStoredArrangements();
    }

    void State::clearCache()
    {
        settings.clearAndDelete();
        storage.clearAndDelete();
        reloadStoredArrangements();
    }

    // Orders by base name, then an entry whose suffix number is -1 before every numbered one,
    // numbered ones by number, and two with -1 by full name; for example, Pad comes before Pad
    // (2), which comes before Pad (10).
    bool State::compareStoredArrangements (const ShareKey& a, const ShareKey& b)
    {
        const auto nameA = a.getName();
        const auto nameB = b.getName();
        const auto baseA = getBaseName (nameA);
        const auto baseB = getBaseName (nameB);

        if (baseA != baseB)
            return baseA.compare (baseB) < 0;

        const auto numberA = getNameSuffixNumber (nameA);
        const auto numberB = getNameSuffixNumber (nameB);

        if (numberA == -1)
            return numberB != -1 || nameA.compare (nameB) < 0;

        return numberB != -1 && numberA < numberB;
    }

    void State::normaliseStoredArrangements()
    {
        // Stable, so entries that compare equal keep the text order from the reload.
        std::stable_sort (storedArrangements.begin(), storedArrangements.end(), compareStoredArrangements);

        if (storedArrangements.empty())
            return;

        const juce::String tilde ("(~)");

        // A first entry whose name holds "(~)" takes its bare base name.
        if (storedArrangements.front().getName().contains (tilde))
            renameStoredArrangement (0, getBaseName (storedArrangements.front().getName()));

        // The counter starts again for every base name, so each group reads X, X (1), X (2), ...
        int counter = 0;

        // Each entry is compared with the one before it. For example, sorted Pad, Pad (5), Pad (7)
        // become Pad, Pad (1), Pad (2); the first of each group keeps its name unless it holds
        // "(~)".
        for (size_t i = 1; i < storedArrangements.size(); ++i)
        {
            const auto name = storedArrangements[i].getName();
            const auto base = getBaseName (name);

            if (base != getBaseName (storedArrangements[i - 1].getName()))
            {
                counter = 0;

                if (name.contains (tilde))
                    renameStoredArrangement (i, base);
            }
            else
            {
                ++counter;
                renameStoredArrangement (i, base + " (" + juce::String (counter) + ")");
            }
        }
    }

    // Decodes the entry into a copy of the default arrangement, renames it and encodes it again;
    // if decoding or the new key fails, both the list and the file are left unchanged.
    void State::renameStoredArrangement (size_t index, const juce::String& newName)
    {
        auto& entry = storedArrangements[index];

        if (entry.getName() == newName)
            return;

        Arrangement renamed (getDefaultArrangement());

        if (renamed.applyShareKey (entry) != 0)
            return;

        renamed.setName (newName);
        ShareKey newKey (renamed.encodeShareKey (Arrangement::ownComment));

        if (newKey.status != ShareKey::valid)
            return;

        // The old text is removed before the new one is added, so the file keeps one line for this
        // arrangement.
        storage.removeKey (entry.text);
        storage.addKey (newKey.text);
        entry = newKey;
    }

    //==============================================================================
    juce::String State::getShareKey() const
    {
        // The comment is the user name, unlike library keys, which carry ownComment.
        return arrangement.encodeShareKey (settings.getUserName());
    }

    int State::setShareKey (const juce::String& keyText)
    {
        // The text is checked, then parsed; the first non-zero status is returned, and the
        // arrangement is reached only when both pass.
        if (const auto check = ShareKey::validate (keyText); check != 0)
            return check;

        const ShareKey key (keyText);

        if (key.status != ShareKey::valid)
            return key.status;

        return arrangement.applyShareKey (key);
    }

    //==============================================================================
    Theme State::getTheme() const
    {
        // Copied under the lock, since a host restore may set the theme from another thread.
        const juce::ScopedLock sl (themeLock);
        return theme;
    }

    void State::setTheme (const Theme& newTheme)
    {
        const juce::ScopedLock sl (themeLock);
        theme = newTheme;
    }

    int State::getNumInstances() const
    {
        const juce::ScopedLock sl (instancesLock);
        return (int) instances.size();
    }

    //==============================================================================
    juce::ValueTree State::toValueTree() const
    {
        juce::ValueTree node (StateIds::global);
        node.setProperty (StateIds::key, getShareKey(), nullptr);
        node.appendChild (getTheme().toValueTree(), nullptr);
        node.setProperty (StateIds::sendMidi, sendMidi.load(), nullptr);
        return node;
    }

    void State::fromValueTree (const juce::ValueTree& node)
    {
        // Set before anything is read, so it holds even when the node has no key or theme.
        globalNodeApplied.store (true);

        // Without a key the current arrangement stays; a failing status from setShareKey is
        // ignored.
        if (node.hasProperty (StateIds::key))
            setShareKey (node[StateIds::key].toString());

        if (const auto themeNode = node.getChildWithName (StateIds::theme); themeNode.isValid())
            setTheme (Theme::fromValueTree (themeNode));

        // A missing or unreadable property turns the MIDI switch off.
        sendMidi.store (InputText::readBool (node[StateIds::sendMidi], false));
    }
}
