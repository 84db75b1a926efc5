/*
 * Tests the top bar's settings menu: the order of its items, its ticks, what each choice stores
 * and which events it fires, where the menu is placed, the overlays it shows and how Clear Cache
 * resets things. RedirectedHome is the first base, so the configuration-folder environment
 * variable is set before the UiTest base builds the instance state (state, services and the look
 * and feel come from UiTest). Most tests build the menu with buildSettingsMenu and run an item's
 * action directly, with no popup shown. Event subscriptions add to a Fired tally that each test
 * compares after its choices. The second fixture gives a relative path, and its test checks that
 * nothing is revealed or written anywhere.
 */
#include "MouseInput.h"
#include "UiFixture.h"

#include <engine/EventIds.h>
#include <model/FactoryPresets.h>
#include <ui/editor/TopBar.h>
#include <ui/exports/ExportFiles.h>
#include <ui/toolkit/Links.h>

#include <functional>
#include <map>
#include <set>
#include <string_view>

namespace
{
    using zelvano::test::runMessagesUntil;

    /** Points the product folder of the state built next at a fresh folder, or at a failed lookup.
        A base class, so that it is in place before the fixture's instance state is made. */
    struct RedirectedHome
    {
        // Both members are constructed before this body runs, so the temporary folder exists when
        // its path is read. With false, the variable holds the relative text "relative", and the
        // last test expects no product folder to come of it.
        explicit RedirectedHome (bool withProductFolder)
        {
            const auto base = withProductFolder ? home.folder.getFullPathName() : juce::String ("relative");
            environment.set (zelvano::test::configurationFolderVariable, base.toRawUTF8());
        }

        // The file names below are only checked in tests built with a product folder. The last
        // test instead checks that home.folder stays empty.
        juce::File getProductFolder() const    { return home.folder.getChildFile ("Zelvano"); }
        juce::File getSettingsFile() const     { return getProductFolder().getChildFile ("Zelvano.settings"); }
        juce::File getLibraryFile() const      { return getProductFolder().getChildFile ("Zelvano.arrangements"); }

        zelvano::test::ScopedTemporaryFolder home;
        zelvano::test::ScopedEnvironment environment;
    };

    // Counts of each subscribed event since the tally was last reset with "fired = {}". Field
    // order matches the brace cases in the tests, e.g. { 0, 1, 0, 0, 0 } means one goToHome.
    struct Fired
    {
        int resize = 0, goToHome = 0, goToAbout = 0, arrangement = 0, beatRes = 0;

        // All five counts must match, so a case fails on an extra event as well as on a missing
        // one.
        bool operator== (const Fired& other) const
        {
            return resize == other.resize && goToHome == other.goToHome && goToAbout == other.goToAbout
                && arrangement == other.arrangement && beatRes == other.beatRes;
        }
    };

    // Lets gtest print both tallies when an EXPECT_EQ on Fired fails.
    std::ostream& operator<< (std::ostream& out, const Fired& f)
    {
        return out << "{ resize " << f.resize << ", home " << f.goToHome << ", about " << f.goToAbout
                   << ", arrangement " << f.arrangement << ", beatRes " << f.beatRes << " }";
    }

    // The factory preset names sorted case-sensitively; the library is sorted the same way before
    // comparing, so the order of the presets does not matter.
    juce::StringArray factoryNames()
    {
        juce::StringArray names;

        for (const auto& preset : getFactoryPresets())
            names.add (preset.getName());

        names.sort (false);
        return names;
    }

    /** What a guide-track file holds, apart from the time in its name: the note-ons of a MIDI file,
        else the size and a hash of the bytes. */
    juce::String guideTrackContent (const juce::File& file)
    {
        // The stream is opened even for non-MIDI files but is read only on the MIDI path.
        juce::FileInputStream stream (file);
        juce::MidiFile midi;
        juce::String content;

        // A .mid file that fails to open or parse falls back to the byte hash below rather than
        // failing.
        if (file.hasFileExtension ("mid") && stream.openedOk() && midi.readFrom (stream))
        {
            // Collects "timestamp:note " for every note-on across all tracks, in ticks as read.
            // For example, note 60 at time 0 gives "mid 0:60 ".
            for (int t = 0; t < midi.getNumTracks(); ++t)
                for (const auto* holder : *midi.getTrack (t))
                    if (holder->message.isNoteOn())
                        content << holder->message.getTimeStamp() << ":" << holder->message.getNoteNumber() << " ";

            // The "mid " prefix keeps a MIDI summary from ever matching a byte summary of another
            // file.
            return "mid " + content;
        }

        juce::MemoryBlock bytes;

        // An unreadable file gives an empty string. That would equal the summary of any other
        // unreadable file, so the distinctness check in the guide test relies on every export
        // being readable.
        if (! file.loadFileAsData (bytes))
            return {};

        // The view spans exactly the block's bytes, embedded zeros included. std::hash is only
        // stable within one run, which is enough here because every comparison happens in the same
        // test.
        const std::string_view view (static_cast<const char*> (bytes.getData()), bytes.getSize());
        // The result has the form "<extension> <byte count> <hex hash>", so equal summaries need
        // the same extension, the same size and the same hash.
        return file.getFileExtension() + " " + juce::String ((juce::int64) bytes.getSize()) + " "
             + juce::String::toHexString ((juce::int64) std::hash<std::string_view>() (view));
    }
}

/** The top bar of one instance in a window on the desktop, with the editor's two overlays, on a
    product folder of its own (every setting starts at its default). */
class SettingsMenuFixture : protected RedirectedHome,
                            public UiTest
{
protected:
    // Base classes construct in declaration order, so the environment is redirected before
    // UiTest's state reads it.
    explicit SettingsMenuFixture (bool withProductFolder) : RedirectedHome (withProductFolder)
    {
        // Cleared again in the destructor while the window still holds the pointer.
        window.setLookAndFeel (&lookAndFeel);
        window.addAndMakeVisible (bar);
        // About and confirmation are hidden children added after the bar, so they stack above it
        // in this order. The About test relies on that order.
        window.addChildComponent (about);
        window.addChildComponent (confirmation);
        // The bar's width of 600 and the window's origin at (20, 20) are the numbers the placement
        // cases are worked from.
        bar.setBounds (0, 0, 600, 40);
        about.setBounds (window.getLocalBounds());
        confirmation.setBounds (window.getLocalBounds());

        // resize, goToHome, goToAbout and arrangement go through the process-wide events. beatRes
        // goes through this instance's own events, matching the grid being per instance.
        auto& global = state.global->events;
        Events::subscribe (global, EventIds::resize, subscriber, [this] { ++fired.resize; });
        Events::subscribe (global, EventIds::goToHome, subscriber, [this] { ++fired.goToHome; });
        Events::subscribe (global, EventIds::goToAbout, subscriber, [this] { ++fired.goToAbout; });
        Events::subscribe (global, EventIds::arrangement, subscriber, [this] { ++fired.arrangement; });
        Events::subscribe (state.events, EventIds::beatRes, subscriber, [this] { ++fired.beatRes; });
    }

    // Dismissing and then pumping messages until the menu flag clears lets any pending menu
    // callback run while the bar and overlays still exist.
    ~SettingsMenuFixture() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessagesUntil ([this] { return ! state.isMenuOpen(); });
        window.setLookAndFeel (nullptr);
    }

    // The settings file is shared by every instance through state.global.
    Cache::SettingsFile& settings()    { return state.global->settings; }

    /** The top-level items as text: "-" for a separator, "Name >" for a submenu. */
    juce::StringArray topLevel()
    {
        // Built afresh on each call, so the texts reflect the current settings. For example, the
        // Scale submenu reads "Scale >".
        const auto menu = bar.buildSettingsMenu();
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.isSeparator ? juce::String ("-") : item.subMenu != nullptr ? item.text + " >" : item.text);
        }

        return texts;
    }

    /** Visits the item with that text, in the submenu of that name or, with none, at the top. */
    bool withItem (const juce::String& subMenu, const juce::String& text,
                   const std::function<void (const juce::PopupMenu::Item&)>& visit)
    {
        // The menu is a local, so the visited item is valid only during the visit call. The first
        // match wins.
        const auto menu = bar.buildSettingsMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // An empty subMenu matches top-level items only. Otherwise only the children of the
            // named submenu are searched, never nested ones.
            if (subMenu.isEmpty() && item.text == text)
            {
                visit (item);
                return true;
            }

            if (item.text == subMenu && item.subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                    if (sub.getItem().text == text)
                    {
                        visit (sub.getItem());
                        return true;
                    }
        }

        return false;
    }

    // Runs the item's action as a click would, but without a popup, so the menu-open flag is not
    // involved.
    void choose (const juce::String& subMenu, const juce::String& text)
    {
        // A failed ASSERT inside the lambda ends only the lambda and does not end the test.
        const auto found = withItem (subMenu, text, [] (const juce::PopupMenu::Item& item)
        {
            ASSERT_TRUE (item.isEnabled);
            ASSERT_NE (item.action, nullptr);
            item.action();
        });

        ASSERT_TRUE (found) << subMenu << " / " << text;
    }

    /** The labels of the ticked items of a submenu, joined. */
    juce::String ticked (const juce::String& subMenu)
    {
        // Returns an empty string when nothing is ticked or the submenu is absent, so "" in a case
        // means no choice matches exactly.
        const auto menu = bar.buildSettingsMenu();
        juce::StringArray labels;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == subMenu && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    if (sub.getItem().isTicked)
                        labels.add (sub.getItem().text);

        return labels.joinIntoString (",");
    }

    // Screen rectangle at (20, 20), 600 by 300. The placement and real-click tests compute their
    // screen positions from this origin.
    zelvano::test::DesktopWindow window { { 20, 20, 600, 300 } };
    Components::AboutWindow about { &state };
    Components::ConfirmationWindow confirmation { &state };
    DawInfo dawInfo;
    // Declared after about, confirmation and dawInfo, which construct first, so the pointers
    // handed to the bar refer to built objects.
    Components::TopBar bar { &state, &confirmation, &dawInfo, &about };
    Events::Subscriber subscriber;
    // The subscription callbacks capture this and write here.
    Fired fired;
};

class SettingsMenuTest : public SettingsMenuFixture
{
protected:
    SettingsMenuTest() : SettingsMenuFixture (true) {}
};

class SettingsMenuWithoutFolderTest : public SettingsMenuFixture
{
protected:
    SettingsMenuWithoutFolderTest() : SettingsMenuFixture (false) {}
};

//==============================================================================
TEST_F (SettingsMenuTest, ListsItsItemsInOrderAndTheDeveloperItemsOnlyInDeveloperMode)
{
    // Default order, with developer mode off. The developer block appears only between these and
    // the links.
    const juce::StringArray common { "About", "-", "Scale >", "UI Sync >", "Color Coded Buildings >", "Show Help Texts >",
                                     "Part Mutes Resolution >", "New Tracks Muted >", "Guide Track >" };
    const juce::StringArray links { "-", Links::webSiteLabel, "Send Feedback" };

    auto expected = common;
    expected.addArray (links);
    EXPECT_EQ (topLevel(), expected);

    // Developer mode adds a separator and three items before the links, leaving the common items
    // and the links unchanged.
    settings().setDevMode (true);
    expected = common;
    expected.addArray ({ "-", "Clear Cache", "Open Cache Folder", "COPY HARD CODE" });
    expected.addArray (links);
    EXPECT_EQ (topLevel(), expected);

    // Every item is enabled, top-level items are never ticked, and the submenus hold their choices in order.
    const std::map<juce::String, juce::StringArray> subMenus {
        { "Scale",                  { "S", "M", "L", "XL" } },
        { "UI Sync",                { "On", "Off" } },
        { "Color Coded Buildings",  { "On", "Off" } },
        { "Show Help Texts",        { "On", "Off" } },
        { "Part Mutes Resolution",  { "FREE", "1/4", "1/2", "1/1" } },
        { "New Tracks Muted",       { "On", "Off" } },
        { "Guide Track",            { "Midi Filled", "Midi Outline", "Audio Full", "Audio Half" } },
    };

    // A single build with developer mode on, so the developer items are checked as well.
    const auto menu = bar.buildSettingsMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        SCOPED_TRACE (item.text);
        // Checked before skipping separators, so separators must be unticked too.
        EXPECT_FALSE (item.isTicked);

        if (item.isSeparator)
            continue;

        EXPECT_TRUE (item.isEnabled);

        // A leaf item must act on its own. A submenu header needs no action, only children that
        // have one.
        if (item.subMenu == nullptr)
        {
            EXPECT_NE (item.action, nullptr);
            continue;
        }

        juce::StringArray labels;

        for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
        {
            EXPECT_TRUE (sub.getItem().isEnabled);
            EXPECT_NE (sub.getItem().action, nullptr);
            labels.add (sub.getItem().text);
        }

        // at() throws for a submenu name missing from the map, which gtest reports as a failure.
        EXPECT_EQ (labels, subMenus.at (item.text));
    }
}

TEST_F (SettingsMenuTest, TicksFollowTheSettingsAndOnlyTheirExactValues)
{
    // Defaults first.
    EXPECT_EQ (ticked ("Scale"), "M");
    EXPECT_EQ (ticked ("UI Sync"), "On");
    EXPECT_EQ (ticked ("Color Coded Buildings"), "Off");
    EXPECT_EQ (ticked ("Show Help Texts"), "On");
    EXPECT_EQ (ticked ("Part Mutes Resolution"), "1/1");
    EXPECT_EQ (ticked ("New Tracks Muted"), "Off");
    EXPECT_EQ (ticked ("Guide Track"), "Midi Filled");

    // Each case sets one value and names the submenu whose ticks it checks.
    struct Case
    {
        const char* what;
        std::function<void (Local::State&)> set;
        const char* subMenu;
        const char* expected;
    };

    // Applied cumulatively to the same state, so each case sets only its own submenu's value.
    // Scale 1.1 and grids 0.3 and 2 tick nothing, because only exact values tick. The text "1.25"
    // written straight into the settings still reads as L.
    const Case cases[] {
        { "scale 0.75",         [] (Local::State& s) { s.setUiScale (0.75f); },                         "Scale", "S" },
        { "scale 1.5",          [] (Local::State& s) { s.setUiScale (1.5f); },                          "Scale", "XL" },
        { "scale 1.1",          [] (Local::State& s) { s.setUiScale (1.1f); },                          "Scale", "" },
        { "scale 1.25 as text", [] (Local::State& s) { s.global->settings.setValue ("scale", "1.25"); }, "Scale", "L" },
        { "sync off",           [] (Local::State& s) { s.global->settings.setGuiSync (false); },        "UI Sync", "Off" },
        { "colour coded",       [] (Local::State& s) { s.global->settings.setColourCoded (true); },     "Color Coded Buildings", "On" },
        { "no help",            [] (Local::State& s) { s.global->settings.setShowHelp (false); },       "Show Help Texts", "Off" },
        { "muted as text",      [] (Local::State& s) { s.global->settings.setValue ("initmute", "1"); }, "New Tracks Muted", "On" },
        // A project stores the grid as a double; the single-precision value decides.
        { "grid 0.001",         [] (Local::State& s) { s.setBeatResolution (0.001); },                  "Part Mutes Resolution", "FREE" },
        { "grid FREE widened",  [] (Local::State& s) { s.setBeatResolution ((double) 0.001f); },        "Part Mutes Resolution", "FREE" },
        { "grid 0.25",          [] (Local::State& s) { s.setBeatResolution (0.25); },                   "Part Mutes Resolution", "1/4" },
        { "grid 0.5",           [] (Local::State& s) { s.setBeatResolution (0.5); },                    "Part Mutes Resolution", "1/2" },
        { "grid 0.3",           [] (Local::State& s) { s.setBeatResolution (0.3); },                    "Part Mutes Resolution", "" },
        { "grid 2",             [] (Local::State& s) { s.setBeatResolution (2.0); },                    "Part Mutes Resolution", "" },
        { "guide wav2",         [] (Local::State& s) { s.global->settings.setGuide ("wav2"); },          "Guide Track", "Audio Half" },
        { "guide midi2",        [] (Local::State& s) { s.global->settings.setGuide ("midi2"); },         "Guide Track", "Midi Outline" },
    };

    for (const auto& c : cases)
    {
        // No reset between cases, so earlier cases in other submenus stay in effect.
        c.set (state);
        EXPECT_EQ (ticked (c.subMenu), c.expected) << c.what;
    }
}

TEST_F (SettingsMenuTest, EveryChoiceSetsItsValueAndFiresItsEventsOnly)
{
    using Check = std::function<bool (Local::State&)>;

    struct Case
    {
        const char* subMenu;
        const char* item;
        Check holds;
        Fired events;
    };

    // Turns a settings getter and a value into a check on the shared settings. The getter is
    // called through a member-function pointer.
    auto settingIs = [] (auto getter, auto value) -> Check
    {
        return [getter, value] (Local::State& s) { return (s.global->settings.*getter)() == value; };
    };

    // Exact float and double equality; the choices store these exact values.
    auto scaleIs = [] (float value) -> Check { return [value] (Local::State& s) { return s.getUiScale() == value; }; };
    auto gridIs = [] (double value) -> Check { return [value] (Local::State& s) { return s.getBeatResolution() == value; }; };

    using Settings = Cache::SettingsFile;

    // Order matters: UI Sync Off fires nothing, and each On fires goToHome, even when the setting
    // is already on. Colour coding fires arrangement both ways. Help texts, new-track mute and
    // guide choices fire nothing. FREE stores 0.001f widened to double, not 0.001.
    const Case cases[] {
        // Already at 1.0: "M" still asks every window to apply its size.
        { "Scale", "M",  scaleIs (1.0f),  { 1, 0, 0, 0, 0 } },
        { "Scale", "S",  scaleIs (0.75f), { 1, 0, 0, 0, 0 } },
        { "Scale", "L",  scaleIs (1.25f), { 1, 0, 0, 0, 0 } },
        { "Scale", "XL", scaleIs (1.5f),  { 1, 0, 0, 0, 0 } },
        { "UI Sync", "Off", settingIs (&Settings::getGuiSync, false), {} },
        { "UI Sync", "On",  settingIs (&Settings::getGuiSync, true),  { 0, 1, 0, 0, 0 } },
        { "UI Sync", "On",  settingIs (&Settings::getGuiSync, true),  { 0, 1, 0, 0, 0 } },
        { "Color Coded Buildings", "On",  settingIs (&Settings::getColourCoded, true),  { 0, 0, 0, 1, 0 } },
        { "Color Coded Buildings", "Off", settingIs (&Settings::getColourCoded, false), { 0, 0, 0, 1, 0 } },
        { "Show Help Texts", "Off", settingIs (&Settings::getShowHelp, false), {} },
        { "Show Help Texts", "On",  settingIs (&Settings::getShowHelp, true),  {} },
        { "Part Mutes Resolution", "FREE", gridIs ((double) 0.001f), { 0, 0, 0, 0, 1 } },
        { "Part Mutes Resolution", "1/4",  gridIs (0.25),            { 0, 0, 0, 0, 1 } },
        { "Part Mutes Resolution", "1/2",  gridIs (0.5),             { 0, 0, 0, 0, 1 } },
        { "Part Mutes Resolution", "1/1",  gridIs (1.0),             { 0, 0, 0, 0, 1 } },
        { "New Tracks Muted", "On",  settingIs (&Settings::getInitMute, true),  {} },
        { "New Tracks Muted", "Off", settingIs (&Settings::getInitMute, false), {} },
        { "Guide Track", "Midi Outline", settingIs (&Settings::getGuide, juce::String ("midi2")), {} },
        { "Guide Track", "Audio Full",   settingIs (&Settings::getGuide, juce::String ("wav1")),  {} },
        { "Guide Track", "Audio Half",   settingIs (&Settings::getGuide, juce::String ("wav2")),  {} },
        { "Guide Track", "Midi Filled",  settingIs (&Settings::getGuide, juce::String ("midi1")), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.subMenu) + " / " + c.item);
        // Reset per case, so each tally holds only that one choice's events.
        fired = {};
        choose (c.subMenu, c.item);

        EXPECT_TRUE (c.holds (state));
        EXPECT_EQ (fired, c.events);
        // The chosen item must become the only ticked one in its submenu.
        EXPECT_EQ (ticked (c.subMenu), c.item);
    }

    // The grid is this instance's alone.
    Local::State other;
    // A fresh state shares the global object, yet starts its own grid at 1.0.
    EXPECT_EQ (other.getBeatResolution(), 1.0);
    EXPECT_EQ (other.global, state.global);
}

TEST_F (SettingsMenuTest, BothGuideMenusAndTheGuideButtonAgreeOnEveryStoredValue)
{
    // The WAV exports below are rendered at this same rate.
    dawInfo.sampleRate.store (22050.0);

    // Two parts tell the four forms apart as well as the whole song, and keep the many renders
    // quick under the sanitizers.
    while (state.global->arrangement.getSnapshot().blocks.size() > 2)
        state.global->arrangement.removeBlock (0);
    // The home bar has its own guide-track menu and the drag button that must agree with the
    // settings menu.
    auto& library = bar.homeBar;

    // Each form written straight by the exports, to tell which one the button drags.
    zelvano::test::ScopedTemporaryFolder written;
    const auto& arrangement = state.global->arrangement;
    const auto bpm = dawInfo.global->bpm.load();
    const auto time = juce::Time::getCurrentTime();
    std::map<juce::String, juce::String> contentOfForm;

    // Every form is exported with the same time into its own folder, so only the form changes the
    // content.
    for (const auto& form : Cache::SettingsFile::guideForms)
    {
        const auto folder = written.folder.getChildFile (form);
        ASSERT_TRUE (folder.createDirectory());
        // midi2 and wav2 select the outline and half variants of each export.
        const auto result = form.startsWith ("midi")
                                ? Exports::exportGuideTrackMidi (folder, arrangement, form == "midi2", time)
                                : Exports::exportGuideTrackWav (folder, arrangement, 22050.0, bpm, form == "wav2", time);
        ASSERT_TRUE (result.wasWritten()) << form;
        contentOfForm[form] = guideTrackContent (result.file);
    }

    std::set<juce::String> distinct;

    for (const auto& [form, content] : contentOfForm)
        distinct.insert (content);

    // Four different summaries are needed for formDragged to tell which form a dragged file holds.
    ASSERT_EQ (distinct.size(), 4u) << "the four forms must be told apart";

    // Matches a file to a form by content alone. "none" means it matches no reference export.
    const auto formDragged = [&contentOfForm] (const juce::File& file)
    {
        const auto content = guideTrackContent (file);

        for (const auto& [form, formContent] : contentOfForm)
            if (formContent == content)
                return form;

        return juce::String ("none");
    };

    const auto tickedInLibraryBar = [&library]
    {
        juce::StringArray labels;
        const auto menu = library.buildGuideTrackMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                labels.add (it.getItem().text);

        return labels.joinIntoString (",");
    };

    struct Case { const char* stored; const char* ticked; const char* dragged; };

    // A value that spells none of the four forms exactly reads as the default.
    const Case cases[] {
        { "midi1", "Midi Filled",  "midi1" },
        { "midi2", "Midi Outline", "midi2" },
        { "wav1",  "Audio Full",   "wav1" },
        { "wav2",  "Audio Half",   "wav2" },
        { "mp3",   "Midi Filled",  "midi1" },
        { "WAV1",  "Midi Filled",  "midi1" },
        { "",      "Midi Filled",  "midi1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("stored \"") + c.stored + "\"");
        // Stored through setValue, which bypasses setGuide, so the raw text is kept as given.
        // Case-changed, unknown or empty text must read as midi1.
        settings().setValue (settings().guide, c.stored);

        EXPECT_EQ (ticked ("Guide Track"), juce::String (c.ticked));
        EXPECT_EQ (tickedInLibraryBar(), juce::String (c.ticked));

        const auto drags = services.drags.size();
        // The click is expected to record one drag in services, and its first file is the export
        // that gets compared.
        library.guideTrackButton.onClick();
        ASSERT_EQ (services.drags.size(), drags + 1);
        EXPECT_EQ (formDragged (juce::File (services.drags.back().files[0])), juce::String (c.dragged));

        // Reading cleans; the stored text stays until a choice replaces it.
        EXPECT_EQ (settings().getValue (settings().guide, {}).toString(), juce::String (c.stored));
    }
}

// With UI Sync on, About fires goToAbout and leaves this window's overlay hidden.
TEST_F (SettingsMenuTest, AboutFiresForEveryWindowWithSyncElseShowsThisWindowsOverlay)
{
    choose ({}, "About");
    EXPECT_EQ (fired, (Fired { 0, 0, 1, 0, 0 }));
    EXPECT_FALSE (about.isVisible());   // the editor's handler shows it

    // With sync off, no event fires and the local overlay is shown instead.
    settings().setGuiSync (false);
    fired = {};
    choose ({}, "About");
    EXPECT_EQ (fired, Fired {});
    EXPECT_TRUE (about.isVisible());

    // Not brought to the front: what was added above it stays above it.
    EXPECT_LT (window.getIndexOfChildComponent (&about), window.getIndexOfChildComponent (&confirmation));
}

TEST_F (SettingsMenuTest, LinksAndDeveloperItemsGoThroughTheServices)
{
    choose ({}, Links::webSiteLabel);
    choose ({}, "Send Feedback");
    // Pages are recorded in the order they are opened.
    EXPECT_EQ (services.openedPages, juce::StringArray ({ Links::webSite, Links::feedbackPage }));

    settings().setDevMode (true);
    choose ({}, "Open Cache Folder");
    // The library file is expected to exist already in the fresh product folder.
    ASSERT_EQ (services.revealedFiles.size(), 1);
    EXPECT_EQ (services.revealedFiles[0], getLibraryFile());

    // A library file gone meanwhile: the folder is shown instead.
    ASSERT_TRUE (getLibraryFile().deleteFile());
    choose ({}, "Open Cache Folder");
    ASSERT_EQ (services.revealedFiles.size(), 2);
    EXPECT_EQ (services.revealedFiles[1], getProductFolder());

    // An Air block makes the copied source text show that the current arrangement is what gets
    // copied.
    state.insertBlock (BlockType::Air, 0);
    choose ({}, "COPY HARD CODE");
    EXPECT_EQ (services.copiedTexts, juce::StringArray (state.global->arrangement.toSourceText()));
    EXPECT_TRUE (services.clipboard.contains ("Air"));
    // None of these items fires an event.
    EXPECT_EQ (fired, Fired {});
}

TEST_F (SettingsMenuTest, ClearCacheAsksFirstAndCancelKeepsEverything)
{
    settings().setDevMode (true);
    settings().setGuiSync (false);
    settings().setUserName ("Mine");
    // One extra key on top of the factory library gives the count of 66 checked after the cancel.
    state.global->storage.addKey (Arrangement ("Keep Me", 0, { BlockType::Verse }, std::vector<int> (BlockType::count, Length::Four))
                                      .encodeShareKey (Arrangement::ownComment));
    // Both files are saved so that their exact text can be compared after the cancel.
    ASSERT_TRUE (settings().save());
    ASSERT_TRUE (state.global->storage.save());
    const auto settingsText = getSettingsFile().loadFileAsString();
    const auto libraryText = getLibraryFile().loadFileAsString();

    choose ({}, "Clear Cache");
    // Clear Cache only shows a confirmation with a message and no input field; nothing is cleared
    // yet.
    ASSERT_TRUE (confirmation.isVisible());
    EXPECT_FALSE (confirmation.getInputField().isVisible());
    EXPECT_TRUE (confirmation.getMessageField().getText().isNotEmpty());

    // Cancel must leave both files, the in-memory settings and the key count unchanged, and fire
    // nothing.
    confirmation.cancel();
    EXPECT_EQ (getSettingsFile().loadFileAsString(), settingsText);
    EXPECT_EQ (getLibraryFile().loadFileAsString(), libraryText);
    EXPECT_FALSE (settings().getGuiSync());
    EXPECT_EQ (settings().getUserName(), "Mine");
    EXPECT_EQ (state.global->storage.getKeys().size(), 66u);
    EXPECT_EQ (fired, Fired {});
}

TEST_F (SettingsMenuTest, ConfirmedClearCacheLeavesDefaultsAndExactlyTheFactoryLibrary)
{
    settings().setDevMode (true);
    settings().setGuiSync (false);
    settings().setColourCoded (true);
    settings().setShowHelp (false);
    settings().setInitMute (true);
    settings().setGuide ("wav2");
    settings().setUserName ("Mine");
    // An unknown key checks that clearing drops every value, not just the known ones.
    settings().setValue ("unknown", "kept until now");
    state.setUiScale (1.25f);
    state.global->storage.addKey (Arrangement ("Mine", 0, { BlockType::Verse }, std::vector<int> (BlockType::count, Length::Four))
                                      .encodeShareKey (Arrangement::ownComment));
    state.global->reloadStoredArrangements();
    // 66 entries means the 65 factory arrangements plus "Mine".
    ASSERT_EQ (state.global->storedArrangements.size(), 66u);
    ASSERT_TRUE (settings().save());
    ASSERT_TRUE (state.global->storage.save());

    choose ({}, "Clear Cache");
    ASSERT_TRUE (confirmation.isVisible());
    // Confirming performs the clear. Afterwards every getter must return its default, because no
    // values remain.
    confirmation.confirm();

    EXPECT_EQ (settings().getValues().size(), 0);
    EXPECT_TRUE (settings().getGuiSync());
    EXPECT_FALSE (settings().getColourCoded());
    EXPECT_TRUE (settings().getShowHelp());
    EXPECT_FALSE (settings().getInitMute());
    EXPECT_FALSE (settings().getDevMode());
    EXPECT_EQ (settings().getGuide(), "midi1");
    EXPECT_EQ (settings().getUserName(), "");
    EXPECT_EQ (state.getUiScale(), 1.0f);

    juce::StringArray names;

    for (const auto& entry : state.global->storedArrangements)
        names.add (entry.getName());

    // Both lists are sorted, so this compares only the names, exactly, with no extras.
    names.sort (false);
    EXPECT_EQ (names, factoryNames());
    // A single arrangement event, fired for the reloaded library.
    EXPECT_EQ (fired, (Fired { 0, 0, 0, 1, 0 }));

    // The library is written at once; the settings file only when the process-wide state goes.
    EXPECT_FALSE (getSettingsFile().exists());
    juce::StringArray lines;
    lines.addLines (getLibraryFile().loadFileAsString());
    lines.removeEmptyStrings();
    // 65 non-empty lines, one per factory arrangement.
    EXPECT_EQ (lines.size(), 65);
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("Mine"));
}

TEST_F (SettingsMenuTest, OptionsPlaceTheMenuBelowTheRightEndOfTheBar)
{
    struct Case
    {
        // Every case gives the scale, the bar width, and the expected target area, minimum width
        // and item height.
        float scale;
        int barWidth;
        juce::Rectangle<int> target;
        int width, itemHeight;
    };

    // The window's top left corner is at (20, 20) on the screen.
    const Case cases[] {
        { 1.0f,  600, { 440, 20, 180, 40 }, 180, 20 },
        { 1.5f,  600, { 350, 20, 270, 40 }, 270, 30 },
        { 0.75f, 600, { 485, 20, 135, 40 }, 135, 15 },
        { 1.5f,  200, { 20, 20, 200, 40 },  200, 30 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " " + juce::String (c.barWidth));
        state.setUiScale (c.scale);
        // The height stays at 40, so the target always spans y 20 to 60.
        bar.setSize (c.barWidth, 40);

        const auto options = bar.getSettingsMenuOptions();
        EXPECT_EQ (options.getTargetScreenArea(), c.target);
        EXPECT_EQ (options.getMinimumWidth(), c.width);
        EXPECT_EQ (options.getStandardItemHeight(), c.itemHeight);
        EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);
    }
}

TEST_F (SettingsMenuTest, OpenMenuLiesBelowTheLogoAndTopBarDeletedUnderItRunsNothing)
{
    // A bar of its own, owned here so it can be destroyed while its menu is open.
    auto owned = std::make_unique<Components::TopBar> (&state, &confirmation, &dawInfo, &about);
    window.addAndMakeVisible (*owned);
    owned->setBounds (0, 0, 600, 40);

    // A real click makes the application active; the press below reaches the window without the
    // window system, and the framework closes at once a menu of an application that is not.
    ASSERT_TRUE (zelvano::test::bringToFront (window));

    const auto before = juce::Desktop::getInstance().getNumComponents();
    // (500, 20) lies within the right end of the bar, the target area worked out above for scale
    // 1.
    zelvano::test::pressAt (*owned, { 500, 20 });
    zelvano::test::releaseAt (*owned, { 500, 20 });
    // The flag is set as soon as the release opens the menu, before any menu window appears.
    ASSERT_TRUE (state.isMenuOpen());

    // Some window systems show the menu's window a little later.
    juce::Component* menuWindow = nullptr;

    // Takes any visible desktop component other than the main window as the menu window.
    runMessagesUntil ([&]
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &window && c->isVisible())
                menuWindow = c;

        return menuWindow != nullptr;
    });

   #if JUCE_WINDOWS
    // Under wine on a display without a window manager the framework may find no window of this
    // process in front and close the menu at once; a real desktop keeps it open.
    if (menuWindow == nullptr)
        GTEST_SKIP() << "the window system closed the menu at once: no process in front";
   #endif

    ASSERT_GT (juce::Desktop::getInstance().getNumComponents(), before);
    ASSERT_NE (menuWindow, nullptr);
    // 60 is the bottom of the bar on screen (20 + 40), and x 440 matches the scale-1 target.
    EXPECT_GE (menuWindow->getScreenY(), 60);
    EXPECT_GE (menuWindow->getWidth(), 180);
    EXPECT_EQ (menuWindow->getScreenX(), 440);

    // The editor goes with the menu open: no action, the flag cleared, the settings untouched.
    owned.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (runMessagesUntil ([this] { return ! state.isMenuOpen(); }));
    // The predicate is never true, so messages run as long as the helper allows, giving any late
    // callback its chance to run.
    runMessagesUntil ([] { return false; });

    EXPECT_EQ (fired, Fired {});
    EXPECT_FALSE (confirmation.isVisible());
    EXPECT_FALSE (about.isVisible());
}

//==============================================================================
TEST_F (SettingsMenuWithoutFolderTest, OpenCacheFolderShowsNothingAndClearCacheDeletesNothingElsewhere)
{
    // Files of those names in the working folder must never be taken for the product's.
    zelvano::test::ScopedTemporaryFolder working;
    // Decoy files of the product's names go into a temporary working folder, so a relative lookup
    // would find them.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    working.folder.setAsCurrentWorkingDirectory();

    for (auto name : { "Zelvano.settings", "Zelvano.arrangements" })
        ASSERT_TRUE (working.folder.getChildFile (name).replaceWithText ("decoy"));

    settings().setDevMode (true);
    choose ({}, "Open Cache Folder");
    // With no product folder, nothing is revealed, not even the working folder.
    EXPECT_TRUE (services.revealedFiles.isEmpty());

    settings().setGuiSync (false);
    choose ({}, "Clear Cache");
    confirmation.confirm();

    // The settings and the library are reset in memory all the same.
    EXPECT_TRUE (settings().getGuiSync());
    // 65 is the factory library alone, rebuilt in memory.
    EXPECT_EQ (state.global->storedArrangements.size(), 65u);
    EXPECT_EQ (fired, (Fired { 0, 0, 0, 1, 0 }));

    // The decoys must keep their text, showing the clear neither deleted nor rewrote them.
    for (auto name : { "Zelvano.settings", "Zelvano.arrangements" })
        EXPECT_EQ (working.folder.getChildFile (name).loadFileAsString(), "decoy") << name;

    // Nothing may be created under the temporary home either.
    EXPECT_EQ (home.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    // Restores the working folder that was current before this test.
    previous.setAsCurrentWorkingDirectory();
}
