// Pasting into the plug-in's text fields while the host itself owns the X clipboard: the host's
// owner answers on its own X connection, read by the host's event loop on the message thread, the
// thread that the plug-in's window runs on too. Positions are the window's layout at scale 1 (see
// PluginWindowTest.cpp): the import bar starts at x 40, its key field is 544 wide, and "Paste"
// (53 wide) follows it 8 further.

#include "OneWindowFixture.h"

#include <ClipboardOwner.h>

#include <limits>
#include <optional>
#include <vector>

namespace
{
    constexpr int waitMs = (int) zelvano::test::generousWaitMs;    // only a failing test waits this long

    const juce::Point<int> importTab { 726, 20 };
    const juce::Point<int> importField { 140, 20 };
    const juce::Point<int> pasteButton { 618, 20 };

    const juce::String demoSongKey { "Demo_Song$Zelvano$2kaj46PJDREXHdr$" };
    const juce::String popKey { "Pop_1$Zelvano$p6ovL4JjUf6LL$" };

    // The message thread may stop for a frame's painting, never for a read that waits for an owner
    // that cannot answer while it waits. The bound only catches a read that waits out the owner's
    // second, far above a busy machine's stops (170 ms at a load of 30 on 8 cores); a read that
    // waits less (the framework's own, 0.4 s) shows where the owner answers: its text never comes.
    // How long a read holds the thread is bench/ClipboardReadBench.cpp's figure. Sanitizer builds
    // paint so slowly (stops of 0.2 to 0.7 s) that their stops tell nothing.
    constexpr double longestAllowedStopMs = 1000.0;

   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr bool stopsTellTheRead = false;
   #else
    constexpr bool stopsTellTheRead = true;
   #endif

    /** The times between turns of the message loop while it lives. */
    class MessageThreadWatch : private juce::Timer
    {
    public:
        MessageThreadWatch()     { startTimer (1); }
        ~MessageThreadWatch() override     { stopTimer(); }

        /** The longest stop that ended before a moment (by default, any). A paste's text starts the
            import preview, whose drawing is no part of the read: a read that waited for the host
            ends before the host's answer, and the preview's drawing only after it. */
        double getLongestStopMs (double endedBefore = std::numeric_limits<double>::max()) const
        {
            double longest = 0.0;

            for (const auto& stop : stops)
                if (stop.end <= endedBefore)
                    longest = juce::jmax (longest, stop.length);

            return longest;
        }

    private:
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (last > 0.0)
                stops.push_back ({ now, now - last });

            last = now;
        }

        struct Stop { double end, length; };
        std::vector<Stop> stops;
        double last = 0.0;
    };
}

/** The window of OneWindowFixture: its X errors count, and the focus it found goes back. */
class PluginWindowClipboardTest : public OneWindowFixture
{
protected:
    /** Until the window manager has put the window where the host believes it is. */
    bool waitUntilShown()
    {
        return input.waitUntilShownWhereTheHostSays (*window, waitMs);
    }

    void click (juce::Point<int> inWindow, int button = ScreenInput::leftButton)
    {
        EXPECT_TRUE (waitUntilShown()) << "the window is not where the host says";
        input.click (window->getEditorScreenBounds().getTopLeft() + inWindow, button);
    }

    bool noPopupLeft (const std::vector<ScreenInput::Window>& before)
    {
        return PluginWindow::runMessageLoopUntil ([&] { return input.getNewPopups (before).empty(); }, waitMs);
    }

    void pressControlV()
    {
        input.pressKeys ({ "Control_L", "v" });
    }

    /** The name part of the current arrangement's key, as the host saves it. */
    juce::String currentKeyName()
    {
        const auto xml = plugin->getStateXml();
        const auto* global = xml != nullptr ? xml->getChildByName ("Global") : nullptr;
        return global != nullptr ? global->getStringAttribute ("key").upToFirstOccurrenceOf ("$", false, false) : juce::String();
    }

    /** Return in the field imports what it holds. */
    bool importsFromTheField (const juce::String& expectedName)
    {
        click (importField);
        input.typeKey ("Return");

        return PluginWindow::runMessageLoopUntil ([&] { return currentKeyName().startsWith (expectedName); }, waitMs);
    }
};

TEST_F (PluginWindowClipboardTest, TextTheHostCopiedPastesWithoutStoppingTheMessageThread)
{
    ASSERT_NE (currentKeyName(), "Demo_Song");

    struct Case { const char* name; juce::String key, expectedName; bool withKeys; };
    const Case cases[] {
        { "Paste button", "  " + demoSongKey + "\n", "Demo_Song", false },
        { "ctrl+v",       popKey,                    "Pop_1",     true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ClipboardOwner hostClipboard (c.key);
        ASSERT_TRUE (hostClipboard.ownsClipboard());

        click (importTab);
        click (importField);

        MessageThreadWatch watch;

        if (c.withKeys)
            pressControlV();
        else
            click (pasteButton);

        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return hostClipboard.getTextsSent() > 0; }, waitMs))
            << "the plug-in never asked the host for the text";
        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return hostClipboard.getTextsTaken() > 0; }, waitMs))
            << "the plug-in never read the text the host sent";
        if (stopsTellTheRead)
        {
            EXPECT_LT (watch.getLongestStopMs (hostClipboard.getFirstTextSentAt()), longestAllowedStopMs);
        }

        EXPECT_TRUE (importsFromTheField (c.expectedName)) << "the field did not hold the pasted key";
    }
}

TEST_F (PluginWindowClipboardTest, OwnerThatNeverAnswersOrHoldsNoTextLeavesTheFieldAsItWas)
{
    {
        const ClipboardOwner hostClipboard (popKey);
        click (importTab);
        click (importField);
        click (pasteButton);
        ASSERT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return hostClipboard.getTextsTaken() > 0; }, waitMs));
    }

    using B = ClipboardOwner::Behaviour;
    struct Case { const char* name; B behaviour; bool withKeys; };
    const Case cases[] {
        { "never answers, Paste button", B::neverAnswers, false },
        { "never answers, ctrl+v",       B::neverAnswers, true },
        { "no text, Paste button",       B::holdsNoText,  false },
        { "no text, ctrl+v",             B::holdsNoText,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ClipboardOwner hostClipboard (demoSongKey, c.behaviour);
        ASSERT_TRUE (hostClipboard.ownsClipboard());
        MessageThreadWatch watch;

        if (c.withKeys)
        {
            click (importField);
            pressControlV();
        }
        else
        {
            click (pasteButton);
        }

        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return hostClipboard.getRequestsSeen() > 0; }, waitMs));

        // A read that held the message thread while the owner says nothing would show here as a
        // stop; the next case's paste ends this read, as a user's next paste would.
        PluginWindow::runMessageLoop (1500);
        if (stopsTellTheRead)
        {
            EXPECT_LT (watch.getLongestStopMs(), longestAllowedStopMs);
        }
    }

    EXPECT_TRUE (importsFromTheField ("Pop_1")) << "a failed paste changed the field";
}

//==============================================================================
// The share view's comment field, the rename question's field and the library's search field.
namespace
{
    const juce::Point<int> restingPlace { 1130, 120 };     // right bar, below its button: nothing reacts there
    const juce::Point<int> shareTab { 791, 20 };            // library bar: after "Import", 54 wide
    const juce::Point<int> homeButton { 925, 20 };          // share bar: "Home", left of the logo
    const juce::Point<int> commentField { 160, 20 };        // share bar: 240 wide from its left end
    const juce::Point<int> arrangementTab { 640, 20 };      // library bar: 96 wide, before "Import"
    const juce::Point<int> renameField { 575, 83 };         // the question's box of 300 x 150 in the middle
    const juce::Point<int> libraryField { 472, 20 };        // library bar: the list's field after its steppers

    // A text field's menu: Cut, Copy, Paste, Delete, a separator, Select All, a separator, Undo,
    // Redo, in a border of 2; separators are 10 high. The library menu's items are 20 high.
    enum class FieldMenuItem { paste = 2, selectAll = 4 };
    constexpr int renameItem = 2;
}

class PluginWindowFieldsTest : public PluginWindowClipboardTest
{
protected:
    /** The current arrangement's key as the host saves it: it carries the share view's comment. */
    juce::String currentKey()
    {
        const auto xml = plugin->getStateXml();
        const auto* global = xml != nullptr ? xml->getChildByName ("Global") : nullptr;
        return global != nullptr ? global->getStringAttribute ("key") : juce::String();
    }

    /** Waits for a menu that was not shown before, and returns once a hand may choose in it
        (see ScreenInput::menuTakesNoChoiceMs). */
    std::optional<ScreenInput::Window> waitForPopup (const std::vector<ScreenInput::Window>& before)
    {
        std::optional<ScreenInput::Window> found;

        input.waitUntil ([&]
        {
            for (const auto& popup : input.getNewPopups (before))
                if (popup.bounds.getWidth() >= 20 && popup.bounds.getHeight() >= 20)
                    found = popup;

            return found.has_value();
        }, waitMs);

        if (found.has_value())
            PluginWindow::runMessageLoop (ScreenInput::menuTakesNoChoiceMs);

        return found;
    }

    /** Opens a field's menu with a right click and chooses an item; false when no menu opened. */
    bool chooseFromFieldMenu (juce::Point<int> field, FieldMenuItem item)
    {
        const auto before = input.getShownWindows();
        click (field, ScreenInput::rightButton);
        const auto menu = waitForPopup (before);

        if (! menu.has_value())
            return false;

        const auto bounds = menu->bounds;
        const auto itemHeight = (bounds.getHeight() - 4 - 20) / 7;
        const auto index = (int) item;
        input.click ({ bounds.getCentreX(), bounds.getY() + 2 + index * itemHeight + (index >= 4 ? 10 : 0) + itemHeight / 2 });
        return noPopupLeft (before);
    }

    /** Asks to rename the current arrangement: the question's field has the keyboard, its name selected. */
    bool askRename()
    {
        const auto before = input.getShownWindows();
        click (arrangementTab);
        const auto menu = waitForPopup (before);

        if (! menu.has_value())
            return false;

        input.click ({ menu->bounds.getCentreX(), menu->bounds.getY() + 2 + renameItem * 20 + 10 });
        return noPopupLeft (before);
    }

    /** The key that typing a comment into the share view's empty comment field gives; the field
        is left empty again. */
    juce::String keyWithTypedComment (const juce::String& comment)
    {
        const auto before = currentKey();
        click (commentField);
        input.typeText (comment);

        // Each key typed changes the key: it is read once it has stopped changing, as a loaded
        // machine may still be handling the last letters after a fixed wait.
        auto key = currentKey();
        auto sameSince = juce::Time::getMillisecondCounterHiRes();
        PluginWindow::runMessageLoopUntil ([&]
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (const auto latest = currentKey(); latest != key)
            {
                key = latest;
                sameSince = now;
            }

            return key != before && now - sameSince >= 400.0;
        }, waitMs);

        clearComment (before);
        return key;
    }

    /** Empties the comment field and waits until the key is again the one without a comment. */
    void clearComment (const juce::String& keyWithoutComment)
    {
        click (commentField);
        input.pressKeys ({ "Control_L", "a" });
        input.typeKey ("BackSpace");
        click (restingPlace);
        PluginWindow::runMessageLoopUntil ([&] { return currentKey() == keyWithoutComment; }, waitMs);
    }
};

TEST_F (PluginWindowFieldsTest, TextTheHostOwnsPastesIntoEveryFieldWithoutStoppingTheMessageThread)
{
    enum class Field { comment, rename, search };
    enum class Way { keys, menu, keysWhileTyping };

    struct Case { const char* name; Field field; Way way; juce::String text; };
    const Case cases[] {
        { "comment, ctrl+v",                      Field::comment, Way::keys,            "mia" },
        { "comment, menu",                        Field::comment, Way::menu,            "ben" },
        { "rename, ctrl+v",                       Field::rename,  Way::keys,            "Mia" },
        { "rename, menu",                         Field::rename,  Way::menu,            "Ben" },
        { "search, ctrl+v into the open list",    Field::search,  Way::keys,            "hip hop hit" },
        { "search, ctrl+v after typing",          Field::search,  Way::keysWhileTyping, "that summer feeling" },
    };

    click (shareTab);
    const auto emptyCommentKey = currentKey();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto commentKey = c.field == Field::comment ? keyWithTypedComment (c.text) : juce::String();

        if (c.field == Field::comment)
        {
            ASSERT_NE (commentKey, emptyCommentKey) << "typing reached no comment";
            ASSERT_EQ (currentKey(), emptyCommentKey);
        }

        const ClipboardOwner hostClipboard (c.text);
        ASSERT_TRUE (hostClipboard.ownsClipboard());

        const auto field = c.field == Field::comment ? commentField : c.field == Field::rename ? renameField : libraryField;

        if (c.field == Field::rename)
        {
            click (homeButton);
            ASSERT_TRUE (askRename());
        }
        else if (c.field == Field::search)
        {
            click (homeButton);
            click (libraryField);

            if (c.way == Way::keysWhileTyping)
            {
                input.typeText ("q");
                input.pressKeys ({ "Control_L", "a" });
            }
        }
        else if (c.way == Way::keys)
        {
            click (commentField);
        }

        MessageThreadWatch watch;
        const auto askedAt = juce::Time::getMillisecondCounterHiRes();

        if (c.way == Way::menu)
            ASSERT_TRUE (chooseFromFieldMenu (field, FieldMenuItem::paste));
        else
            pressControlV();

        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return hostClipboard.getTextsSent() > 0; }, waitMs))
            << "the plug-in never asked the host for the text";
        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return hostClipboard.getTextsTaken() > 0; }, waitMs))
            << "the plug-in never read the text the host sent";

        if (stopsTellTheRead)
        {
            EXPECT_LT (watch.getLongestStopMs (hostClipboard.getFirstTextSentAt()), longestAllowedStopMs);
        }

        // When a paste goes wrong, how long the owner took to answer tells a slow host from a lost read.
        const auto sentAt = hostClipboard.getFirstTextSentAt();
        const auto hostAnswer = sentAt > 0.0 ? "the host answered " + juce::String (juce::roundToInt (sentAt - askedAt)) + " ms after the paste"
                                             : juce::String ("the host never answered");

        if (c.field == Field::comment)
        {
            // The key follows the comment at the window's next frame, later than 200 ms under load.
            EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return currentKey() == commentKey; }, waitMs))
                << "the pasted comment did not arrive: the key is " << currentKey()
                << "; " << hostAnswer;
            clearComment (emptyCommentKey);
        }
        else
        {
            // Return renames, or loads the best match of the search.
            input.typeKey ("Return");
            const auto expectedName = c.field == Field::rename ? c.text : c.text.replaceCharacter (' ', '_');
            EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return currentKeyName().equalsIgnoreCase (expectedName); }, waitMs))
                << "the pasted text did not arrive: the arrangement is " << currentKeyName()
                << "; " << hostAnswer;
            click (shareTab);
        }
    }
}

TEST_F (PluginWindowFieldsTest, OneClickAfterAFieldMenuGivesTheFieldTheKeyboard)
{
    const ClipboardOwner hostClipboard ("mia");
    ASSERT_TRUE (hostClipboard.ownsClipboard());

    struct Case { const char* name; bool rename; FieldMenuItem item; const char* typed; };
    const Case cases[] {
        { "comment, Select All", false, FieldMenuItem::selectAll, "x" },
        { "comment, Paste",      false, FieldMenuItem::paste,     "z" },
        { "rename, Select All",  true,  FieldMenuItem::selectAll, "q" },
        { "rename, Paste",       true,  FieldMenuItem::paste,     "w" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto field = c.rename ? renameField : commentField;

        if (c.rename)
        {
            click (homeButton);
            ASSERT_TRUE (askRename());
        }
        else
        {
            click (shareTab);
        }

        ASSERT_TRUE (chooseFromFieldMenu (field, c.item));
        const auto before = currentKey();

        // One click into the field, handled before typing, as a hand takes a while from the mouse
        // to the keys.
        click (field);
        ASSERT_TRUE (input.waitUntilAnswered (waitMs));
        input.typeText (c.typed);

        if (c.rename)
        {
            input.typeKey ("Return");
            EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return currentKeyName().containsIgnoreCase (c.typed); }, waitMs))
                << "the typed text went nowhere: the arrangement is " << currentKeyName();
        }
        else
        {
            EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return currentKey() != before; }, waitMs)) << "the typed text went nowhere";
            click (restingPlace);
        }
    }
}
