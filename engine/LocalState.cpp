/*
 * Keeps the state of one instance and routes its views' edits to the process-wide state it shares
 * with every other instance. The constructor registers the instance in `global->instances` and
 * copies the first registered instance's chord track, so all instances start with the same chords.
 * The track and its laid-out table are swapped under `trackSwapLock` and then `instanceLock`, in
 * that order. The mute ranges sit under a spin lock and are stored as set; readers fit them to the
 * lengths of the current arrangement snapshot. The library calls and the state tree go through
 * `global`, and `setStateTree` ends by posting "Arrangement" to the message thread.
 */
#include "LocalState.h"

#include "EventIds.h"
#include "ProductDataFolder.h"
#include "StateIds.h"

#include <model/InputText.h>

#include <algorithm>

namespace Local
{
    namespace
    {
        // Names a part range's child node from its index, so index 3 gives "MuteMask3".
        // toValueTree writes these names and fromValueTree looks them up, so both sides must build
        // them the same way.
        juce::Identifier getMuteMaskType (int index)
        {
            return juce::Identifier ("MuteMask" + juce::String (index));
        }

        // The range each part starts with. resetTrack fills every part with it, and fromValueTree
        // uses it for a type the snapshot does not know.
        const MuteMask freshRange { false, 0.0, 1.0, 1.0 };

        // A restored node names its own count of ranges; nothing this program writes has more than eight.
        constexpr int maxRestoredRangeChildren = 64;

        // Indexes `lengths` without a check; callers test isKnownType first.
        int getPartBars (const Arrangement::Snapshot& snapshot, int blockType)
        {
            return getBarLength (snapshot.lengths[(size_t) blockType]);
        }

        // A type can be valid and still unknown when the snapshot holds fewer lengths than
        // BlockType::count.
        bool isKnownType (const Arrangement::Snapshot& snapshot, int blockType)
        {
            return isValidBlockType (blockType) && (size_t) blockType < snapshot.lengths.size();
        }
    }

    //==============================================================================
    State::State()
        : global (Global::State::getShared())
    {
        // Set without mutesLock because no other instance can reach this one yet: it is added to
        // `global->instances` further down.
        arrangementMute = freshRange;
        // Also installs an empty track, which is replaced below.
        resetTrack();

        // Held until this instance is registered. The first instance cannot leave the list while
        // its track is copied, since its destructor takes this lock. A concurrent
        // copyMidiTrackToAllTracks either runs wholly before this instance joins or reaches it
        // with a track already in place.
        const juce::ScopedLock sl (global->instancesLock);

        // Every instance plays the same chords: a newcomer copies the first one's track.
        if (global->instances.empty())
        {
            // Unlike the track in resetTrack, this default-constructed one gets no reset() call.
            const MidiTrack defaults;
            replaceMidiTrack (std::make_unique<MidiTrack> (defaults));
        }
        else
        {
            replaceMidiTrack (global->instances.front()->copyMidiTrack());
        }

        // Registered only after the track is in place, so copyMidiTrackToAllTracks or applyTheme
        // from another instance never sees this one without a track.
        global->instances.push_back (this);

        {
            // Once registered, applyTheme on another thread may write `theme`, so the lock is
            // taken even here.
            const juce::ScopedLock tl (themeLock);
            theme = global->getTheme();
            theme.applyHue (hue.load());
        }

        // Fits every known part's stored range to the current lengths. Storing the fitted
        // arrangement range back does the same for the whole range.
        fitPartMutesToCurrentLengths (false);
        setArrangementMute (getArrangementMute());

        // A second pass that also sets `muted` on each part type the snapshot knows.
        if (global->settings.getInitMute())
            fitPartMutesToCurrentLengths (true);
    }

    State::~State()
    {
        {
            // The erase-remove pair drops every entry equal to `this`, so no later loop over the
            // instances can reach a destroyed object.
            const juce::ScopedLock sl (global->instancesLock);
            auto& list = global->instances;
            list.erase (std::remove (list.begin(), list.end(), this), list.end());
        }

        // Empties the provider in the destructor body, so whatever it captured is released before
        // any member is destroyed.
        lookAndFeelProvider = nullptr;
    }

    //==============================================================================
    void State::replaceMidiTrack (std::unique_ptr<MidiTrack> newTrack, std::shared_ptr<const ChordTable> newTable)
    {
        // The copy and its layout are made before the lock and the old ones freed after it, so the
        // audio loop, which only tries this lock, is practically never turned away.
        if (newTable == nullptr)
            newTable = std::make_shared<const ChordTable> (*newTrack);

        // Declared outside the locked block: the old track and table are destroyed when the
        // function returns, after both locks are released.
        std::unique_ptr<MidiTrack> oldTrack;
        std::shared_ptr<const ChordTable> oldTable;

        {
            // The same lock order as fromValueTree, which holds trackSwapLock while
            // replaceChordTable takes instanceLock. Taking them the other way round anywhere could
            // deadlock.
            const juce::ScopedLock swap (trackSwapLock);
            const juce::ScopedLock sl (instanceLock);
            oldTrack = std::exchange (midiTrack, std::move (newTrack));
            oldTable = std::exchange (chordTable, std::move (newTable));
        }
    }

    // After the swap, `newTable` holds the old table. It is released when the parameter goes at
    // the return, after instanceLock has been let go.
    void State::replaceChordTable (std::shared_ptr<const ChordTable> newTable)
    {
        {
            const juce::ScopedLock sl (instanceLock);
            chordTable.swap (newTable);
        }
    }

    std::unique_ptr<MidiTrack> State::copyMidiTrack() const
    {
        // Restores rewrite rows in place under this same lock, so a copy never sees a
        // half-restored track.
        const juce::ScopedLock swap (trackSwapLock);
        return std::make_unique<MidiTrack> (*midiTrack);
    }

    void State::setMidiTrack (const MidiTrack& track)
    {
        replaceMidiTrack (std::make_unique<MidiTrack> (track));
    }

    void State::copyMidiTrackToAllTracks()
    {
        // Laid out once, which also builds the source's chords, so every copy is ready to share it.
        const auto source = copyMidiTrack();
        // One table, shared by every instance; each instance gets its own copy of the track.
        const std::shared_ptr<const ChordTable> table = std::make_shared<const ChordTable> (*source);
        // Keeps the list fixed while each instance takes its own trackSwapLock and instanceLock in
        // replaceMidiTrack. The event below is also fired under this lock.
        const juce::ScopedLock sl (global->instancesLock);

        for (auto* instance : global->instances)
            instance->replaceMidiTrack (std::make_unique<MidiTrack> (*source), table);

        Events::fire (global->events, EventIds::midiWindow);
    }

    void State::resetTrack()
    {
        auto emptyTrack = std::make_unique<MidiTrack>();
        // An empty track still goes through reset(), which the default track in the constructor
        // skips.
        emptyTrack->reset();
        replaceMidiTrack (std::move (emptyTrack));

        {
            const juce::SpinLock::ScopedLockType sl (mutesLock);
            partMutes.fill (freshRange);
        }

        // Each pointer word is an atomic and is zeroed on its own, without mutesLock.
        for (auto& word : partPointerState)
            word.store (0);

        setHue (0.0f);
    }

    //==============================================================================
    MuteMask State::getArrangementMute() const
    {
        // The snapshot is taken before the spin lock, so the audio loop's tryEnter is not turned
        // away while it is read.
        const auto total = (double) global->arrangement.getSnapshot().getTotalBars();

        const juce::SpinLock::ScopedLockType sl (mutesLock);
        // Only the returned copy is fitted; the stored range keeps its anchor.
        return arrangementMute.fittedTo (total);
    }

    void State::setArrangementMute (const MuteMask& range)
    {
        const juce::SpinLock::ScopedLockType sl (mutesLock);
        arrangementMute = range;
    }

    MuteMask State::getPartMute (int blockType) const
    {
        return getPartMute (global->arrangement.getSnapshot(), blockType);
    }

    MuteMask State::getPartMute (const Arrangement::Snapshot& snapshot, int blockType) const
    {
        // A type the snapshot does not know gives a default MuteMask.
        if (! isKnownType (snapshot, blockType))
            return {};

        const juce::SpinLock::ScopedLockType sl (mutesLock);
        return partMutes[(size_t) blockType].fittedTo (getPartBars (snapshot, blockType));
    }

    void State::setPartMute (int blockType, const MuteMask& range)
    {
        // Checks only that the type is valid, not the snapshot. The range is stored as given and
        // fitted on each read.
        if (! isValidBlockType (blockType))
            return;

        const juce::SpinLock::ScopedLockType sl (mutesLock);
        partMutes[(size_t) blockType] = range;
    }

    bool State::copyMutesForAudio (MuteMask& whole, std::array<MuteMask, BlockType::count>& parts) const noexcept
    {
        // Returns false without writing to `whole` or `parts`. The copies are the stored ranges,
        // not fitted to any lengths.
        if (! mutesLock.tryEnter())
            return false;

        whole = arrangementMute;
        parts = partMutes;
        mutesLock.exit();
        return true;
    }

    void State::fitPartMutesToCurrentLengths (bool muteAll)
    {
        // Taken before the spin lock for the same reason as in getArrangementMute.
        const auto snapshot = global->arrangement.getSnapshot();

        const juce::SpinLock::ScopedLockType sl (mutesLock);

        for (int type = 0; type < BlockType::count; ++type)
        {
            if (! isKnownType (snapshot, type))
                continue;

            auto& range = partMutes[(size_t) type];
            // Unlike getPartMute, this stores the fitted range.
            range = range.fittedTo (getPartBars (snapshot, type));

            if (muteAll)
                range.muted = true;
        }
    }

    juce::int32 State::getPartPointerState (int blockType) const noexcept
    {
        // Writes to invalid types are ignored and reads of them give 0.
        return isValidBlockType (blockType) ? partPointerState[(size_t) blockType].load() : 0;
    }

    void State::setPartPointerState (int blockType, juce::int32 word) noexcept
    {
        if (isValidBlockType (blockType))
            partPointerState[(size_t) blockType].store (word);
    }

    //==============================================================================
    Theme State::getTheme() const
    {
        const juce::ScopedLock sl (themeLock);
        // Returned by value, so the caller's copy stays intact when applyTheme or setHue later
        // change the theme.
        return theme;
    }

    void State::setHue (float newHue)
    {
        // A hue from a damaged state must not reach the colour conversion.
        if (! std::isfinite (newHue))
            newHue = 0.0f;

        // `hue` is stored before the theme is tinted, so getHue may briefly return the new value
        // while getTheme still returns the old tint.
        hue.store (newHue);

        const juce::ScopedLock sl (themeLock);
        theme.applyHue (newHue);
    }

    //==============================================================================
    void State::insertBlock (int blockType, int index)
    {
        // Arrangement edits go to the arrangement shared by all instances, not to this instance.
        global->arrangement.insertBlock (blockType, index);
    }

    void State::removeBlock (int index)
    {
        global->arrangement.removeBlock (index);
    }

    void State::setBlockType (int index, int blockType)
    {
        global->arrangement.setBlockType (index, blockType);
    }

    int State::getBlockStart (int index) const
    {
        return global->arrangement.getSnapshot().getBlockStart (index);
    }

    int State::getBlockIndexAt (double bars) const
    {
        return global->arrangement.getSnapshot().getBlockIndexAt (bars);
    }

    BlockInfo State::getBlockInfo (int index) const
    {
        const auto snapshot = global->arrangement.getSnapshot();

        // An index outside the snapshot's blocks gives a default BlockInfo; so does a block whose
        // type the snapshot does not know.
        if (index < 0 || (size_t) index >= snapshot.blocks.size())
            return {};

        const auto type = snapshot.blocks[(size_t) index];

        if (! isKnownType (snapshot, type))
            return {};

        BlockInfo info;
        info.type = type;
        info.partName = getPartName (global->getGenre(), type);
        // Passes the same snapshot, so the range is fitted to the lengths that startBar and
        // lengthBars come from.
        info.mute = getPartMute (snapshot, type);
        info.pointerState = getPartPointerState (type);
        info.startBar = snapshot.getBlockStart (index);
        info.lengthBars = getPartBars (snapshot, type);
        info.beatResolution = getBeatResolution();
        info.hasNotes = blockHasNotes (type);
        info.colourCoded = global->settings.getColourCoded();
        return info;
    }

    bool State::blockHasNotes (int blockType) const
    {
        if (! isValidBlockType (blockType))
            return false;

        // A host restore may replace the track on its own thread while a view paints.
        const juce::ScopedLock swap (trackSwapLock);
        // Lock order: the swap lock, then the track's lock, then the row's. The first note that
        // reads true ends the search.
        const juce::ScopedLock trackLock (midiTrack->lock);
        auto& row = midiTrack->rows[(size_t) blockType];
        const juce::ScopedLock rowLock (row.lock);

        for (const auto& chord : row.chords)
            for (const auto& note : chord->notes)
                if (note.load())
                    return true;

        return false;
    }

    //==============================================================================
    void State::loadStoredArrangement (const ShareKey& entry)
    {
        // An entry whose status is not valid is ignored.
        if (entry.status == ShareKey::valid)
            global->arrangement.applyShareKey (entry);
    }

    void State::saveStoredArrangement (const ShareKey& entry)
    {
        // The marker makes the normalisation give the entry the next free number of its base name.
        global->storage.addKey (ShareKey::withTildeSuffix (entry.text));
        global->reloadStoredArrangements();

        // After the reload, one entry sharing the base name gives 0 and the entry is applied as
        // given. Two give 1 and the entry is applied with number suffix 1.
        const auto count = countStoredWithBaseName (entry);
        const auto current = count > 0 ? ShareKey (ShareKey::withNumberSuffix (entry.text, count)) : entry;

        if (current.status == ShareKey::valid)
            global->arrangement.applyShareKey (current);
    }

    void State::deleteStoredArrangement (const ShareKey& entry)
    {
        const auto name = entry.getName();

        // Removes every stored entry with that name, duplicates included.
        for (const auto& stored : global->storedArrangements)
            if (stored.getName() == name)
                global->storage.removeKey (stored.text);

        global->reloadStoredArrangements();
    }

    void State::replaceStoredArrangement (const ShareKey& oldEntry, const ShareKey& newEntry)
    {
        const auto oldName = oldEntry.getName();
        const auto newName = newEntry.getName();
        juce::StringArray removed;
        bool newNameTaken = false;

        for (const auto& stored : global->storedArrangements)
        {
            // Because of the else, an entry whose name is both the old and the new one counts as
            // removed, not as taken, so renaming an entry to its own name keeps that name.
            if (stored.getName() == oldName)
                removed.add (stored.text);
            else if (stored.getName() == newName)
                newNameTaken = true;
        }

        // A single replaceKeys call both removes and adds, so the library file changes once.
        global->storage.replaceKeys (removed, newNameTaken ? ShareKey::withTildeSuffix (newEntry.text) : newEntry.text);
        global->reloadStoredArrangements();

        if (! newNameTaken)
        {
            if (newEntry.status == ShareKey::valid)
                global->arrangement.applyShareKey (newEntry);

            return;
        }

        const auto count = countStoredWithBaseName (newEntry);
        const auto current = count > 0 ? ShareKey (ShareKey::withNumberSuffix (newEntry.text, count)) : newEntry;

        if (current.status == ShareKey::valid)
            global->arrangement.applyShareKey (current);
    }

    int State::countStoredWithBaseName (const ShareKey& entry) const
    {
        const auto base = getBaseName (entry.getName());

        const auto count = std::count_if (global->storedArrangements.begin(), global->storedArrangements.end(),
                                          [&base] (const ShareKey& stored) { return getBaseName (stored.getName()) == base; });

        // One is subtracted for the entry itself; the result is -1 when no stored entry shares the
        // base name.
        return (int) count - 1;
    }

    //==============================================================================
    void State::applyTheme (const Theme& newTheme)
    {
        // Lock order: instancesLock, then each instance's themeLock, as in the constructor.
        const juce::ScopedLock sl (global->instancesLock);

        // Each instance gets the new theme tinted by its own hue.
        global->setTheme (newTheme);

        for (auto* instance : global->instances)
        {
            const juce::ScopedLock tl (instance->themeLock);
            instance->theme = newTheme;
            instance->theme.applyHue (instance->hue.load());
        }

        Events::fire (global->events, EventIds::resize);
    }

    bool State::applyHiddenCode (const juce::String& text)
    {
        // Upper-cased, so the codes match in any case. Two codes select the Normal theme, one
        // selects Modern, and one toggles dev mode.
        const auto code = text.toUpperCase();

        if (code == "PLUVIO" || code == "TAVIK")
        {
            applyTheme (Themes::Normal());
            return true;
        }

        if (code == "FENWIX")
        {
            applyTheme (Themes::Modern());
            return true;
        }

        if (code == "ZEPHYRA")
        {
            global->settings.setDevMode (! global->settings.getDevMode());
            return true;
        }

        return false;
    }

    bool State::getGuiSync() const
    {
        return global->settings.getGuiSync();
    }

    float State::getUiScale() const
    {
        return global->settings.getScale();
    }

    void State::setUiScale (float scale)
    {
        global->settings.setScale (scale);
    }

    void State::deleteTemporaryFiles()
    {
        const auto folder = getProductDataFolder();

        // A default juce::File means no folder was found.
        if (folder == juce::File() || ! folder.isDirectory())
            return;

        // Only what the exports write: never the settings or library file, folders, links or the user's files.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (! file.isSymbolicLink() && file.existsAsFile() && file.hasFileExtension ("mid;wav;jpg"))
                file.deleteFile();
    }

    //==============================================================================
    juce::ValueTree State::getStateTree() const
    {
        juce::ValueTree tree (StateIds::state);
        // setStateTree finds both nodes by name, so their order here does not matter.
        tree.appendChild (global->toValueTree(), nullptr);
        tree.appendChild (toValueTree(), nullptr);
        return tree;
    }

    bool State::setStateTree (const juce::ValueTree& tree, const RestoredTrack* known, RestoredTrack* read)
    {
        const auto globalNode = tree.getChildWithName (StateIds::global);
        const auto localNode = tree.getChildWithName (StateIds::local);

        // Every check comes before any change, so a tree that fails leaves the state untouched.
        if (! tree.isValid() || ! tree.hasType (StateIds::state) || ! globalNode.isValid() || ! localNode.isValid())
            return false;

        // A host may create every instance of a project before it restores any: the first restore of
        // this process-wide state's life still brings the arrangement back.
        const auto alone = global->getNumInstances() <= 1;
        const auto firstRestore = ! global->hasAppliedGlobalNode() && ! global->arrangement.isModified();

        // Otherwise the global node is skipped, so restoring one instance does not overwrite an
        // arrangement the others are already using.
        if (alone || firstRestore)
            global->fromValueTree (globalNode);

        fromValueTree (localNode, known, read);
        // Fired even when the global node was skipped, since this instance's ranges and track may
        // have changed.
        fireArrangementChanged();
        return true;
    }

    juce::ValueTree State::toValueTree() const
    {
        MuteMask whole;
        std::array<MuteMask, BlockType::count> parts;

        {
            // Only copied under the spin lock; the tree is built after it is released.
            const juce::SpinLock::ScopedLockType sl (mutesLock);
            whole = arrangementMute;
            parts = partMutes;
        }

        juce::ValueTree node (StateIds::local);
        node.setProperty (StateIds::hue, (double) hue.load(), nullptr);
        node.setProperty (StateIds::beatResolution, beatResolution.load(), nullptr);
        node.setProperty (StateIds::collapsed, collapsed.load(), nullptr);
        // Always BlockType::count, the number of children named by getMuteMaskType that follow.
        node.setProperty (StateIds::numBlocks, (int) parts.size(), nullptr);
        node.appendChild (whole.toValueTree (StateIds::bigMuteMask), nullptr);

        for (int i = 0; i < (int) parts.size(); ++i)
            node.appendChild (parts[(size_t) i].toValueTree (getMuteMaskType (i)), nullptr);

        {
            const juce::ScopedLock swap (trackSwapLock);
            node.appendChild (midiTrack->toValueTree (StateIds::midiTrack), nullptr);
        }

        return node;
    }

    void State::fromValueTree (const juce::ValueTree& node, const RestoredTrack* known, RestoredTrack* read)
    {
        setHue ((float) InputText::readDouble (node[StateIds::hue], 0.0));
        // Read as a double and rounded to float precision before it is stored.
        beatResolution.store ((double) (float) InputText::readDouble (node[StateIds::beatResolution], 0.0));
        collapsed.store (InputText::readBool (node[StateIds::collapsed], false));

        // Ranges are read in order and missing children skipped; a list that comes out short is
        // completed with ranges that sound over the whole part.
        std::array<MuteMask, BlockType::count> parts;
        size_t numRead = 0;
        // Negative counts read as 0, and a node claiming 1000 is looked at only up to
        // "MuteMask63"; the loop also stops once every part is filled.
        const auto numInNode = juce::jlimit (0, maxRestoredRangeChildren, InputText::readInt (node[StateIds::numBlocks], 0));

        for (int i = 0; i < numInNode && numRead < parts.size(); ++i)
        {
            const auto child = node.getChildWithName (getMuteMaskType (i));

            // Ranges are packed in order: with "MuteMask2" missing, "MuteMask3" fills slot 2.
            if (child.isValid())
                parts[numRead++].fromValueTree (child);
        }

        const auto snapshot = global->arrangement.getSnapshot();

        for (auto type = numRead; type < parts.size(); ++type)
            parts[type] = isKnownType (snapshot, (int) type) ? MuteMask::spanning (getPartBars (snapshot, (int) type))
                                                             : freshRange;

        MuteMask whole;
        const auto wholeNode = node.getChildWithName (StateIds::bigMuteMask);

        if (wholeNode.isValid())
            whole.fromValueTree (wholeNode);

        {
            const juce::SpinLock::ScopedLockType sl (mutesLock);
            partMutes = parts;

            // Without a "BigMuteMask" child, the stored arrangement range is kept.
            if (wholeNode.isValid())
                arrangementMute = whole;
        }

        const auto trackNode = node.getChildWithName (StateIds::midiTrack);

        // Without a track node, the track and the table are left as they were.
        if (! trackNode.isValid())
            return;

        // The track is read in place (views may hold it) and laid out on this thread; the audio
        // loop takes the new layout at a block's boundary.
        const juce::ScopedLock swap (trackSwapLock);

        if (known != nullptr && known->track != nullptr && known->table != nullptr)
        {
            // Rows are copied under trackSwapLock and the table of the equal track is shared, so
            // nothing is laid out again; `read` is not written on this path.
            midiTrack->copyRowsFrom (*known->track);
            replaceChordTable (known->table);
            return;
        }

        midiTrack->fromValueTree (trackNode);
        auto table = std::make_shared<const ChordTable> (*midiTrack);
        // The swap lock is still held, as replaceChordTable requires.
        replaceChordTable (table);

        // `read` gets a copy of the restored track and the very table in use, so it can be passed
        // as `known` to other instances.
        if (read != nullptr)
            *read = { std::make_shared<const MidiTrack> (*midiTrack), std::move (table) };
    }

    void State::fireArrangementChanged()
    {
        // Windows are rebuilt only on the message thread; a restore from a host thread posts the event there.
        auto fire = [weakGlobal = std::weak_ptr<Global::State> (global)]
        {
            // The weak pointer makes a late posted call do nothing once the process-wide state is
            // gone.
            if (auto state = weakGlobal.lock())
                Events::fire (state->events, EventIds::arrangement);
        };

        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        // With no message manager the event fires on the calling thread.
        if (messageManager == nullptr || messageManager->isThisTheMessageThread())
            fire();
        else
            juce::MessageManager::callAsync (std::move (fire));
    }
}
