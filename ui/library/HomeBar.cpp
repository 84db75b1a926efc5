/*
 * Runs the home view's top bar: a genre picker, the stored-arrangement list with search by typing,
 * the Arrangement, Import and Share tabs, and a guide-track button that drags on click and picks
 * the guide form on right click. refresh copies the stored arrangements, sorts them by total bars
 * and selects the entry named like an unmodified current arrangement. It runs at construction,
 * when the list menu closes and whenever the arrangement event fires. Each change (load, save,
 * rename, delete, genre, new) goes through the state and then fires that event, so every window
 * refreshes. Questions use the shared confirmation window, and each answer first checks that the
 * current key is still the one asked about.
 */
#include "HomeBar.h"

#include <engine/EventIds.h>
#include <model/DefaultArrangements.h>
#include <model/NameSimilarity.h>
#include <model/Vocabulary.h>
#include <ui/exports/FileDrag.h>
#include <ui/toolkit/Icons.h>
#include <ui/toolkit/Menus.h>
#include <ui/toolkit/Resources.h>
#include <ui/toolkit/Scale.h>
#include <ui/toolkit/ThemeColours.h>
#include <ui/toolkit/Typefaces.h>

#include <algorithm>
#include <numeric>

namespace Components
{
    namespace
    {
        // Setting values and their menu labels, paired by index: both lists must keep the same
        // length and order.
        const juce::StringArray guideForms { "midi1", "midi2", "wav1", "wav2" };
        const juce::StringArray guideLabels { "Midi Filled", "Midi Outline", "Audio Full", "Audio Half" };

        /** Scores names against one search text, whose pairs are taken once for the whole search. */
        class SimilarityOrder
        {
        public:
            // The search text is lowered and split into bigrams once, so each scored name costs
            // only its own lowering and comparison.
            explicit SimilarityOrder (const juce::String& text)
                : searchText (text.toLowerCase()),
                  searchPairs (getBigrams (searchText))
            {
            }

            double getScore (const juce::String& name) const
            {
                const auto lower = name.toLowerCase();

                // A one-character search is scored by getSingleCharacterScore instead of by pairs.
                if (searchText.length() == 1)
                    return getSingleCharacterScore (lower, searchText[0]);

                return getNameSimilarity (lower, searchPairs);
            }

        private:
            const juce::String searchText;
            const std::vector<Bigram> searchPairs;
        };

        /** Re-orders the entries by a key computed once per entry. */
        template <typename Key, typename Less>
        void sortByKey (std::vector<ShareKey>& entries, const std::vector<Key>& keys, Less less)
        {
            // An index list is sorted on precomputed keys, then the entries are moved into that
            // order. With keys {5, 2, 9} the order is {1, 0, 2}. std::sort is not stable, so
            // entries with equal keys may land in any order.
            std::vector<size_t> order (entries.size());
            std::iota (order.begin(), order.end(), size_t { 0 });
            std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return less (keys[a], keys[b]); });

            std::vector<ShareKey> sorted;
            sorted.reserve (entries.size());

            for (auto index : order)
                sorted.push_back (std::move (entries[index]));

            entries.swap (sorted);
        }
    }

    HomeBar::HomeBar (Local::State* instanceState, ConfirmationWindow* confirmation, DawInfo* info)
        : ZVComponent (instanceState),
          genreBox (instanceState, Icons::chevronLeft(), Icons::chevronRight()),
          libraryBox (instanceState, Icons::minusSign(), Icons::plusSign()),
          guideTrackButton (Resources::createDragIcon()),
          confirmationWindow (confirmation),
          dawInfo (info)
    {
        addTabButton (*this, arrangementTab, "Arrangement");
        addTabButton (*this, importTab, "Import");
        addTabButton (*this, shareTab, "Share");
        addAndMakeVisible (genreBox);
        addAndMakeVisible (libraryBox);

        arrangementTab.onClick = [this] { showLibraryMenu(); };

        genreBox.onMenuOpen = [this] { libraryBox.hideMenu(); };
        genreBox.getCount = [] { return genreNames.size(); };
        genreBox.getItemText = [] (int i) { return genreNames[i]; };

        libraryBox.acceptsTyping = true;
        libraryBox.onMenuOpen = [this] { genreBox.hideMenu(); };
        libraryBox.onMenuClose = [this] { refresh(); };
        libraryBox.getCount = [this] { return (int) entries.size(); };
        // A negative index stands for the current arrangement's name; an index out of range gives
        // an empty string.
        libraryBox.getItemText = [this] (int i)
        {
            if (i < 0)
                return state->global->arrangement.getName();

            return juce::isPositiveAndBelow (i, entries.size()) ? entries[(size_t) i].getName() : juce::String();
        };

        // Typing opens the list, clears the selection and scrolls to the top, where the best match
        // of the search will sit.
        libraryBox.onEditorShown = [this]
        {
            if (! libraryBox.isMenuShowing())
                libraryBox.showMenu();

            libraryBox.selectedIndex = -1;
            libraryBox.getList().deselectAllRows();
            libraryBox.getList().scrollToEnsureRowIsOnscreen (0);
        };

        libraryBox.onTextChanged = [this] (const juce::String& text) { searchLibrary (text); };
        // Return selects the first row, which after a search holds the highest score.
        libraryBox.onReturn = [this] (const juce::String&)
        {
            if (! entries.empty())
                libraryBox.setSelectedIndex (0, true);
        };

        // The first refresh runs before the onChange handlers are assigned, so nothing it does can
        // reach setGenre or load an arrangement.
        refresh();

        genreBox.onChange = [this] { setGenre(); };
        libraryBox.onChange = [this] { selectStoredArrangement(); };
        libraryBox.getPreviousButton().onClick = [this] { selectPreviousArrangement(); };
        libraryBox.getNextButton().onClick = [this] { selectNextArrangement(); };

        guideTrackButton.onClick = [this] { dragGuideTrack(); };
        guideTrackButton.onRightClick = [this] { showGuideTrackMenu(); };
        guideTrackButton.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        guideTrackButton.applyTheme (*state);
        addAndMakeVisible (guideTrackButton);

        subscribeToEvents();
    }

    HomeBar::~HomeBar()
    {
        unsubscribeFromEvents();
    }

    void HomeBar::subscribeToEvents()
    {
        Events::subscribe (state->global->events, EventIds::arrangement, subscriber, [this]
        {
            // On the message thread the refresh happens at once; otherwise it is posted, and the
            // SafePointer drops it if the bar is deleted before it runs.
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            {
                refresh();
                return;
            }

            // A host restore fires on its own thread; the widgets are the message thread's.
            juce::MessageManager::callAsync ([self = juce::Component::SafePointer<HomeBar> (this)]
            {
                if (self != nullptr)
                    self->refresh();
            });
        });
    }

    //==============================================================================
    void HomeBar::refresh()
    {
        auto& global = *state->global;
        const auto genre = global.getGenre();

        if (juce::isPositiveAndBelow (genre, genreNames.size()) && genre != genreBox.selectedIndex)
            genreBox.setSelectedIndex (genre, false);

        // entries is rebuilt from the global list on every refresh, so an order left by an earlier
        // search is replaced.
        entries = global.storedArrangements;

        juce::HashMap<juce::String, int> seen;
        std::vector<int> totals;
        totals.reserve (entries.size());

        for (auto& entry : entries)
        {
            // A count cached under the same key text is reused; otherwise the entry's getTotalBars
            // is called, and its totalBars is then cached and sorted on.
            if (totalBarsCache.contains (entry.text))
                entry.totalBars = totalBarsCache[entry.text];
            else
                entry.getTotalBars();

            seen.set (entry.text, entry.totalBars);
            totals.push_back (entry.totalBars);
        }

        // Only keys still stored stay cached.
        totalBarsCache.swapWith (seen);
        // Fewest bars first: entries of 32, 8 and 16 bars come out as 8, 16, 32.
        sortByKey (entries, totals, std::less<int>());

        const auto& arrangement = global.arrangement;
        const auto currentKey = getCurrentKeyText();
        const auto name = arrangement.getName();
        auto selected = -1;

        // A row is selected only for an unmodified arrangement whose key is neither the default's
        // nor the empty one's, so a fresh default or empty arrangement never highlights a stored
        // entry of the same name.
        if (! arrangement.isModified()
            && currentKey != getDefaultArrangement().encodeShareKey (Arrangement::ownComment)
            && currentKey != getEmptyArrangement().encodeShareKey (Arrangement::ownComment))
        {
            // The first entry with the same name wins.
            const auto match = std::find_if (entries.begin(), entries.end(),
                                             [&name] (const ShareKey& entry) { return entry.getName() == name; });

            if (match != entries.end())
                selected = (int) std::distance (entries.begin(), match);
        }

        // No entry bears the current name (or it is unsaved): no row, the current name shown. A
        // refresh never selects by itself, so it never loads anything.
        libraryBox.selectedIndex = selected;
        libraryBox.updateSelection();

        // Without a selection the box's label shows the current name instead of an entry's.
        if (selected < 0)
            libraryBox.getLabel().setText (name, juce::dontSendNotification);

        genreBox.updateSelection();
        repaint();
    }

    void HomeBar::searchLibrary (const juce::String& typed)
    {
        // Only the first maxNameLength characters of the typed text are compared.
        const auto text = typed.substring (0, maxNameLength);

        // An empty search sorts by name with the case-sensitive String::compare, not by bars as
        // refresh does.
        if (text.isEmpty())
        {
            std::vector<juce::String> names;
            names.reserve (entries.size());

            for (const auto& entry : entries)
                names.push_back (entry.getName());

            sortByKey (entries, names, [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
        }
        else
        {
            // Highest score first, so the closest names rise to the top.
            const SimilarityOrder order (text);
            std::vector<double> scores;
            scores.reserve (entries.size());

            for (const auto& entry : entries)
                scores.push_back (order.getScore (entry.getName()));

            sortByKey (entries, scores, std::greater<double>());
        }

        // The selection index is not touched here; onEditorShown cleared it when typing began.
        libraryBox.getList().updateContent();
        libraryBox.getList().repaint();
    }

    void HomeBar::selectStoredArrangement()
    {
        const auto index = libraryBox.selectedIndex;

        if (! juce::isPositiveAndBelow (index, entries.size()))
            return;

        // A copy, so the closure holds the entry itself rather than an index into a list that a
        // refresh may rebuild before the answer.
        const auto chosen = entries[(size_t) index];

        if (state->global->arrangement.isModified())
        {
            askUnsavedChanges ([this, chosen] { loadEntry (chosen); });
            return;
        }

        loadEntry (chosen);
    }

    void HomeBar::selectPreviousArrangement()
    {
        const auto count = (int) entries.size();

        if (count == 0)
            return;

        // Wraps: from row 0, or from no selection (-1 gives -2), it goes to the last row.
        auto index = libraryBox.selectedIndex - 1;

        if (index < 0)
            index = count - 1;

        stepTo (index);
    }

    void HomeBar::selectNextArrangement()
    {
        const auto count = (int) entries.size();

        if (count == 0)
            return;

        // Wraps to row 0 after the last row; from no selection, -1 becomes 0.
        auto index = libraryBox.selectedIndex + 1;

        if (index < 0 || index >= count)
            index = 0;

        stepTo (index);
    }

    void HomeBar::stepTo (int index)
    {
        if (! juce::isPositiveAndBelow (index, entries.size()))
            return;

        if (state->global->arrangement.isModified())
        {
            // The confirmed step loads the neighbour named now; it does not ask a second time.
            const auto chosen = entries[(size_t) index];
            askUnsavedChanges ([this, chosen] { loadEntry (chosen); });
            return;
        }

        // Unmodified, the row is selected through the box with true as the second argument, unlike
        // refresh, which only sets selectedIndex.
        libraryBox.setSelectedIndex (index, true);
    }

    void HomeBar::loadEntry (const ShareKey& entry)
    {
        // The state clears the modified flag only when the key applies.
        state->loadStoredArrangement (entry);
        // Fired whether or not the key applied, so every window refreshes to what the state holds.
        fireArrangement();
    }

    void HomeBar::setGenre()
    {
        const auto genre = genreBox.selectedIndex;

        if (! juce::isPositiveAndBelow (genre, genreNames.size()))
            return;

        auto& arrangement = state->global->arrangement;

        // Another genre marks the arrangement modified; the same genre leaves the flag as it is,
        // and the event fires either way.
        if (genre != arrangement.getGenre())
            arrangement.setModified (true);

        arrangement.setGenre (genre);
        fireArrangement();
    }

    void HomeBar::dragGuideTrack()
    {
        // Without DAW info nothing is exported, the MIDI forms included.
        if (dawInfo == nullptr)
            return;

        // The exports delete the earlier files and read "guide" cleaned, as both guide menus tick it.
        Exports::dragGuideTrack (*state, *dawInfo, *this);
    }

    juce::PopupMenu HomeBar::buildGuideTrackMenu()
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&getLookAndFeel());

        const auto current = state->global->settings.getGuide();

        for (int i = 0; i < guideForms.size(); ++i)
        {
            juce::PopupMenu::Item item (guideLabels[i]);
            // Ticks the stored form; choosing an item only stores the setting, which the next drag
            // of the button reads.
            item.setTicked (guideForms[i] == current);
            item.setAction ([this, form = guideForms[i]] { state->global->settings.setGuide (form); });
            menu.addItem (std::move (item));
        }

        return menu;
    }

    void HomeBar::showGuideTrackMenu()
    {
        const auto options = juce::PopupMenu::Options().withStandardItemHeight (Scale::pixels (20.0f, *state));

        // Whatever the result, the button is put back to normal and repainted when the menu
        // closes.
        showMenu (buildGuideTrackMenu(), *this, *state, options,
                  [this] (int) { guideTrackButton.state = Button::normal; guideTrackButton.repaint(); });
    }

    //==============================================================================
    juce::PopupMenu HomeBar::buildLibraryMenu()
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&getLookAndFeel());

        // Save is enabled only for a modified arrangement; every other item passes true.
        addMenuItem (menu, "Save", state->global->arrangement.isModified(), [this] { confirmSave(); }, {});
        addMenuItem (menu, "Save As...", true, [this] { askSaveAsName(); }, {});
        addMenuItem (menu, "Rename", true, [this] { askRenameName(); }, {});
        menu.addSeparator();
        addMenuItem (menu, "New Empty", true, [this] { newEmptyArrangement(); }, {});
        addMenuItem (menu, "New Default", true, [this] { newDefaultArrangement(); }, {});
        menu.addSeparator();
        addMenuItem (menu, "Delete", true, [this] { confirmDelete(); }, {});
        return menu;
    }

    void HomeBar::showLibraryMenu()
    {
        const auto options = juce::PopupMenu::Options().withTargetComponent (&arrangementTab)
                                                         .withStandardItemHeight (Scale::pixels (20.0f, *state));

        showMenu (buildLibraryMenu(), *this, *state, options,
                  [this] (int) { arrangementTab.state = Button::normal; arrangementTab.repaint(); });
    }

    void HomeBar::confirmSave()
    {
        if (confirmationWindow == nullptr || ! state->global->arrangement.isModified())
            return;

        // The key is taken when the question is asked; saveArrangement compares it again, so a
        // change made in the meantime cancels the save.
        const auto key = getCurrentKeyText();
        askYesNo ("Overwrite " + state->global->arrangement.getName() + "?", [this, key] { saveArrangement (key); });
    }

    void HomeBar::askSaveAsName()
    {
        const auto key = getCurrentKeyText();
        // Save As starts with an empty field, while Rename presets the current name.
        askName ("Save Arrangement As...", {}, [this, key] (const juce::String& text) { saveArrangementAs (key, text); });
    }

    void HomeBar::askRenameName()
    {
        const auto key = getCurrentKeyText();
        askName ("Rename Arrangement As...", state->global->arrangement.getName(),
                 [this, key] (const juce::String& text) { renameArrangement (key, text); });
    }

    void HomeBar::newEmptyArrangement()     { makeCurrent (getEmptyArrangement()); }
    void HomeBar::newDefaultArrangement()   { makeCurrent (getDefaultArrangement()); }

    void HomeBar::makeCurrent (const Arrangement& arrangement)
    {
        // The key is encoded with the arrangement's own comment and applied only when valid; the
        // event fires either way.
        const ShareKey key (arrangement.encodeShareKey (Arrangement::ownComment));

        if (key.status == ShareKey::valid)
            state->global->arrangement.applyShareKey (key);

        fireArrangement();
    }

    void HomeBar::confirmDelete()
    {
        if (confirmationWindow == nullptr)
            return;

        const auto key = getCurrentKeyText();
        askYesNo ("Delete " + state->global->arrangement.getName() + "?", [this, key] { deleteArrangement (key); });
    }

    //==============================================================================
    void HomeBar::saveArrangement (const juce::String& questionKey)
    {
        // Saves only if the arrangement still encodes to the key shown in the question.
        if (! isCurrent (questionKey))
            return;

        // The key is both the old and the new key, so the current arrangement is stored under its
        // own name.
        const ShareKey key (questionKey);
        state->replaceStoredArrangement (key, key);
        fireArrangement();
    }

    std::optional<ShareKey> HomeBar::currentUnderTypedName (const juce::String& questionKey, const juce::String& typed,
                                                            std::function<void (const juce::String&)> askAgain)
    {
        // Returns nothing when the arrangement changed since the question, when the name is empty
        // (askAgain then asks once more), or when the renamed key is not valid.
        if (! isCurrent (questionKey))
            return {};

        const auto text = typed.substring (0, maxNameLength);

        if (text.isEmpty())
        {
            askName ("Name cannot be empty!", {}, std::move (askAgain));
            return {};
        }

        // The name goes into a copy, so the live arrangement keeps its name until the state stores
        // the new key.
        Arrangement copy (state->global->arrangement);
        copy.setName (text);
        ShareKey key (copy.encodeShareKey (Arrangement::ownComment));

        if (key.status != ShareKey::valid)
            return {};

        return key;
    }

    void HomeBar::saveArrangementAs (const juce::String& questionKey, const juce::String& typed)
    {
        // The retry carries the original question key, so it is still checked against the
        // arrangement as it was when first asked.
        const auto key = currentUnderTypedName (questionKey, typed,
                                                [this, questionKey] (const juce::String& t) { saveArrangementAs (questionKey, t); });

        if (! key.has_value())
            return;

        state->saveStoredArrangement (*key);
        fireArrangement();
    }

    void HomeBar::renameArrangement (const juce::String& questionKey, const juce::String& typed)
    {
        const auto newKey = currentUnderTypedName (questionKey, typed,
                                                   [this, questionKey] (const juce::String& t) { renameArrangement (questionKey, t); });

        if (! newKey.has_value())
            return;

        // Old and new name change in one step of the library file.
        state->replaceStoredArrangement (ShareKey (questionKey), *newKey);
        fireArrangement();
    }

    void HomeBar::deleteArrangement (const juce::String& questionKey)
    {
        if (! isCurrent (questionKey))
            return;

        // The deleted key is the question key, which isCurrent has just matched to the current
        // arrangement.
        state->deleteStoredArrangement (ShareKey (questionKey));

        // The list still holds the deleted entry: the one above it, or below the first, is next.
        const auto deleted = libraryBox.selectedIndex;

        if (deleted < 0)
        {
            // Nothing to load, but every other window's list still shows the deleted entry.
            fireArrangement();
            return;
        }

        // Deleting row 3 loads row 2; deleting row 0 loads row 1. With a single entry, 1 is out of
        // range and only the event fires.
        const auto next = deleted == 0 ? 1 : deleted - 1;

        if (! juce::isPositiveAndBelow (next, entries.size()))
        {
            fireArrangement();
            return;
        }

        // Selected without notification, then loaded directly, so no unsaved-changes question is
        // asked.
        libraryBox.setSelectedIndex (next, false);
        loadEntry (entries[(size_t) next]);
    }

    //==============================================================================
    juce::String HomeBar::getCurrentKeyText() const
    {
        // The key text identifies the arrangement throughout: each question captures it, and
        // isCurrent compares against it.
        return state->global->arrangement.encodeShareKey (Arrangement::ownComment);
    }

    bool HomeBar::isCurrent (const juce::String& keyText) const
    {
        // Another window, a library load or a host restore may have changed it since the question.
        return getCurrentKeyText() == keyText;
    }

    void HomeBar::askUnsavedChanges (std::function<void()> onConfirm)
    {
        askYesNo ("Unsaved Changes Will Be Lost", std::move (onConfirm));
    }

    void HomeBar::askYesNo (const juce::String& message, std::function<void()> onConfirm)
    {
        // Without a confirmation window the question is dropped and onConfirm never runs.
        if (confirmationWindow == nullptr)
            return;

        // The answer may come after this bar is gone.
        confirmationWindow->onResult = [self = juce::Component::SafePointer<HomeBar> (this), onConfirm] (const juce::String&)
        {
            if (self != nullptr)
                onConfirm();
        };
        // A yes/no question hides the input field that askName shows.
        confirmationWindow->getInputField().setVisible (false);
        confirmationWindow->show (message);
    }

    void HomeBar::askName (const juce::String& message, const juce::String& preset,
                           std::function<void (const juce::String&)> onName)
    {
        if (confirmationWindow == nullptr)
            return;

        // Typed names are held to nameAlphabet, the set the share bar's comment field also uses.
        confirmationWindow->allowedCharacters = nameAlphabet;
        confirmationWindow->onResult = [self = juce::Component::SafePointer<HomeBar> (this), onName] (const juce::String& text)
        {
            if (self != nullptr)
                onName (text);
        };
        confirmationWindow->getInputField().setVisible (true);
        confirmationWindow->show (message);

        // The preset is selected whole, so the first keystroke replaces it.
        if (preset.isNotEmpty())
        {
            auto& field = confirmationWindow->getInputField();
            field.setText (preset, false);
            field.selectAll();
        }
    }

    void HomeBar::fireArrangement()
    {
        // May destroy this bar's window (a listener closes it): nothing of the bar is touched after.
        Events::fire (state->global->events, EventIds::arrangement);
    }

    //==============================================================================
    void HomeBar::paintOverChildren (juce::Graphics& g)
    {
        // Nothing is drawn for an unmodified arrangement.
        if (! state->global->arrangement.isModified())
            return;

        const auto s = state->getUiScale();
        const auto box = libraryBox.getBounds();

        g.setColour (themeColour (*state, 0));
        g.setFont (makeFont (robotoRegular(), 20.0f * s));
        // The asterisk is right-aligned in a width that stops 1.1 box heights short of the box's
        // right edge: with a 288-pixel box 24 high, it ends at 262.
        g.drawText ("*", box.withWidth (juce::jmax (0, box.getWidth() - (int) ((float) box.getHeight() * 1.1f))),
                    juce::Justification::topRight, true);
    }

    void HomeBar::resized()
    {
        const auto s = state->getUiScale();
        const auto w = getWidth();
        const auto c = (int) (24.0f * s);
        const auto g = (int) (8.0f * s);
        const auto t = (int) ((float) c * 2.5f);
        const auto y = (getHeight() - c) / 2;

        const auto genreWidth = 10 * c;
        const auto used = juce::jmin (w, genreWidth);
        genreBox.setBounds ((used - genreWidth) / 2, y, genreWidth, c);

        auto x = used;

        // place adds the gap, then the width, each clamped to the room left, so children past the
        // right edge shrink toward zero width instead of overflowing.
        const auto place = [&] (juce::Component& child, int width, int gap)
        {
            const auto gapUsed = juce::jlimit (0, juce::jmax (0, w - x), gap);
            x += gapUsed;
            const auto widthUsed = juce::jlimit (0, juce::jmax (0, w - x), width);
            child.setBounds (x, y, widthUsed, c);
            x += widthUsed;
        };

        place (libraryBox, 12 * c, (int) (16.0f * s));
        place (arrangementTab, (int) ((float) t * 1.6f), g);
        place (importTab, t, g);
        place (shareTab, (int) ((float) t * 0.9f), g);
        // At scale 1 and width 800 the library box spans 256 to 544, Share ends at 778, and the
        // guide button gets only 14 of its 24 pixels, from 786.
        place (guideTrackButton, c, g);

        for (auto* box : { &genreBox, &libraryBox })
            box->rowHeight = (int) (22.0f * s);

        libraryBox.maxRows = 25;
        guideTrackButton.applyTheme (*state);
    }
}
