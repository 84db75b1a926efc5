#pragma once

#include "CacheFile.h"
#include "Events.h"
#include "JobSystem.h"
#include "RestoredStates.h"
#include "SettingsFile.h"
#include "StorageFile.h"
#include "Theme.h"

#include <model/Arrangement.h>
#include <model/ShareKey.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Local { class State; }

namespace Global
{
    /** What all instances of the plug-in in one process share: the current arrangement, the library,
        the settings, the process-wide theme, the MIDI switch and the list of live instances.

        Created by the first instance and destroyed with the last; the destruction writes the files.
        Library and theme operations run on the message thread; the audio thread reads only
        `arrangement` (through its snapshot) and `sendMidi`; the host's save and restore read and
        write `arrangement`, the theme and `sendMidi` from whichever thread it uses. */
    class State
    {
    public:
        State();
        ~State();

        /** The live state, or a new one when no instance holds it. Waits while the previous one is
            still being destroyed on another thread, so the files are never read while written. */
        static std::shared_ptr<State> getShared();

        //==============================================================================
        /** Rebuilds the library from the key list, seeding the factory presets into an empty list. */
        void reloadStoredArrangements();

        /** Empties the settings and the library in memory and deletes both files, each under its
            own lock, then seeds the factory presets and writes the library at once. The settings
            file is written again when this state goes. The caller fires "Arrangement". */
        void clearCache();

        /** Orders the library and gives entries of one base name the suffixes (1), (2), ... */
        void normaliseStoredArrangements();

        static bool compareStoredArrangements (const ShareKey& a, const ShareKey& b);

        //==============================================================================
        /** The current arrangement's key with the user name as its comment. */
        juce::String getShareKey() const;

        /** Makes a key text the current arrangement; 0 when it was replaced, else the failing status. */
        int setShareKey (const juce::String& keyText);

        /** The genre of the current arrangement. */
        int getGenre() const    { return arrangement.getGenre(); }

        //==============================================================================
        Theme getTheme() const;
        void setTheme (const Theme& newTheme);

        //==============================================================================
        juce::ValueTree toValueTree() const;
        void fromValueTree (const juce::ValueTree& node);

        /** True once a restore has applied a "Global" node in this state's life. */
        bool hasAppliedGlobalNode() const noexcept     { return globalNodeApplied.load(); }

        int getNumInstances() const;

        //==============================================================================
        Events::ChannelMap events;
        JJS::JobSystem jobs;
        Cache::SettingsFile settings;
        Cache::StorageFile storage;

        /** The library as shown: every valid stored key, ordered and normalised (message thread). */
        std::vector<ShareKey> storedArrangements;

        /** The current arrangement; its own locks guard its fields. */
        Arrangement arrangement;

        /** Every live instance in order of creation, guarded by instancesLock. */
        std::vector<Local::State*> instances;
        juce::CriticalSection instancesLock;

        /** Written by the window, read by every audio loop while the host plays. */
        std::atomic<bool> sendMidi { false };

        /** Block type of the chord row that the chord editor shows. */
        std::atomic<int> chordRowShown { BlockType::Intro };

        /** The state chunk the host restored last, as read: the next instance handed the same bytes
            reads nothing again. */
        RestoredStates restoredStates;

    private:
        void renameStoredArrangement (size_t index, const juce::String& newName);

        mutable juce::CriticalSection themeLock;
        Theme theme;

        std::atomic<bool> globalNodeApplied { false };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (State)
    };
}
