#include "MouseInput.h"
#include "TestSupport.h"

#include <ui/toolkit/CustomComboBox.h>
#include <ui/toolkit/Icons.h>
#include <ui/toolkit/LookAndFeel.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using zelvano::test::clickAt;
using zelvano::test::DesktopWindow;

namespace
{
    /** A combo box of the window's kind on a real instance state, inside a window on the desktop,
        with a plain button beside it that counts its clicks. */
    struct Rig
    {
        explicit Rig (int numItems, juce::Rectangle<int> screenBounds = { 60, 60, 400, 120 })
            : window (screenBounds)
        {
            for (int i = 0; i < numItems; ++i)
                items.add ("Item " + juce::String (i));

            window.setLookAndFeel (&lookAndFeel);

            box = std::make_unique<Components::CustomComboBox> (&state, Icons::minusSign(), Icons::plusSign());
            box->getCount = [this] { return items.size(); };
            box->getItemText = [this] (int i) { return items[i]; };
            box->onChange = [this] { ++changes; };
            box->onMenuClose = [this] { ++closes; };
            box->isAnotherProgramInFront = [] { return false; };
            window.addAndMakeVisible (*box);
            box->setBounds (10, 10, 300, 30);

            other.onClick = [this] { ++otherClicks; };
            window.addAndMakeVisible (other);
            other.setBounds (330, 10, 40, 40);
        }

        ~Rig()
        {
            box.reset();
            window.setLookAndFeel (nullptr);
        }

        juce::Point<int> fieldCentre() const
        {
            return box->getMainButton().getBounds().getCentre();
        }

        juce::Point<int> rowCentre (int row) const
        {
            return { 20, row * box->rowHeight + box->rowHeight / 2 };
        }

        void open()
        {
            clickAt (*box, fieldCentre());
        }

        Local::State state;
        LookAndFeel lookAndFeel { &state };
        DesktopWindow window;
        std::unique_ptr<Components::CustomComboBox> box;
        Components::Button other;
        juce::StringArray items;
        int changes = 0, closes = 0, otherClicks = 0;
    };
}

// Every case runs under AddressSanitizer in tools/sanitize.sh: a handler that rebuilds, closes or
// deletes what the mouse handler runs in must not leave it touching freed memory.
TEST (ComboBox, MouseCasesCloseTheListAndTouchNothingFreed)
{
    struct Case
    {
        const char* name;
        std::function<void (Rig&)> arrange;
        std::function<void (Rig&)> act;
        std::function<void (Rig&)> check;
    };

    const auto clickRow3 = [] (Rig& rig) { clickAt (rig.box->getList(), rig.rowCentre (3)); };
    const auto clickBeside = [] (Rig& rig) { clickAt (rig.window, rig.other.getBounds().getCentre()); };

    const Case cases[] = {
        { "a row click selects the row and closes the list",
          [] (Rig&) {},
          clickRow3,
          [] (Rig& rig)
          {
              EXPECT_EQ (rig.box->selectedIndex, 3);
              EXPECT_EQ (rig.box->getLabel().getText(), "Item 3");
              EXPECT_EQ (rig.changes, 1);
              EXPECT_EQ (rig.closes, 1);
          } },

        { "a row click whose change handler shrinks and hides the list",
          [] (Rig& rig)
          {
              rig.box->onChange = [&rig]
              {
                  ++rig.changes;
                  rig.items.removeRange (1, rig.items.size());
                  auto& list = rig.box->getList();
                  list.updateContent();
                  list.setSize (list.getWidth(), 1);   // drops the row components past the fourth, the clicked one too
                  rig.box->hideMenu();
              };
          },
          [] (Rig& rig) { clickAt (rig.box->getList(), rig.rowCentre (6)); },
          [] (Rig& rig)
          {
              EXPECT_EQ (rig.changes, 1);
              EXPECT_EQ (rig.box->selectedIndex, 6);
              EXPECT_GE (rig.closes, 1);

              // The next update finds the list shorter than the selection and falls back to item 0.
              rig.box->updateSelection();
              EXPECT_EQ (rig.box->selectedIndex, 0);
              EXPECT_EQ (rig.changes, 2);
          } },

        { "a row click whose change handler rebuilds the list with other rows",
          [] (Rig& rig)
          {
              rig.box->onChange = [&rig]
              {
                  ++rig.changes;
                  rig.items.clear();
                  rig.items.add ("Only");
                  rig.box->rowHeight = 40;
                  rig.box->showMenu();   // fewer, taller rows: the clicked row's component goes
              };
          },
          [] (Rig& rig) { clickAt (rig.box->getList(), rig.rowCentre (6)); },
          [] (Rig& rig)
          {
              EXPECT_EQ (rig.changes, 1);
              EXPECT_GE (rig.closes, 1);
          } },

        { "a row click whose change handler deletes the combo box",
          [] (Rig& rig) { rig.box->onChange = [&rig] { ++rig.changes; rig.box.reset(); }; },
          clickRow3,
          [] (Rig& rig)
          {
              EXPECT_EQ (rig.box, nullptr);
              EXPECT_EQ (rig.changes, 1);
          } },

        { "a press elsewhere only closes the list",
          [] (Rig&) {},
          clickBeside,
          [] (Rig& rig)
          {
              EXPECT_EQ (rig.otherClicks, 0);
              EXPECT_EQ (rig.changes, 0);
              EXPECT_EQ (rig.closes, 1);
              EXPECT_EQ (rig.box->selectedIndex, 0);
          } },

        { "a press elsewhere whose close handler deletes the combo box",
          [] (Rig& rig) { rig.box->onMenuClose = [&rig] { ++rig.closes; rig.box.reset(); }; },
          clickBeside,
          [] (Rig& rig)
          {
              EXPECT_EQ (rig.box, nullptr);
              EXPECT_EQ (rig.closes, 1);
              EXPECT_EQ (rig.otherClicks, 0);
          } },

        { "a second click on the field closes the list",
          [] (Rig&) {},
          [] (Rig& rig) { rig.open(); },
          [] (Rig& rig)
          {
              EXPECT_EQ (rig.closes, 1);
              EXPECT_EQ (rig.changes, 0);
          } },

        { "another program's window in front closes the list",
          [] (Rig& rig) { rig.box->isAnotherProgramInFront = [] { return true; }; },
          [] (Rig& rig) { zelvano::test::runMessagesUntil ([&rig] { return ! rig.box->isMenuShowing(); }); },
          [] (Rig& rig) { EXPECT_EQ (rig.closes, 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (8);
        c.arrange (rig);

        rig.open();
        ASSERT_TRUE (rig.box->isMenuShowing());
        ASSERT_NE (rig.box->getClickAway(), nullptr);
        EXPECT_EQ (rig.box->getList().getScreenBounds().getTopLeft(),
                   rig.box->getMainButton().getScreenBounds().getBottomLeft());

        c.act (rig);
        zelvano::test::dispatchPendingMessages();

        if (rig.box != nullptr)
        {
            EXPECT_FALSE (rig.box->isMenuShowing());
            EXPECT_FALSE (rig.box->getList().isOnDesktop());
            EXPECT_EQ (rig.box->getClickAway(), nullptr);
        }

        c.check (rig);
    }
}

TEST (ComboBox, SteppersWrapAroundAndNotify)
{
    struct Case
    {
        int count;        // -1: no getCount
        int start;
        int delta;
        int expected;
    };

    const Case cases[] = {
        { 5, 0, -1, 4 },    // back from the first item
        { 5, 4, 1, 0 },     // on from the last
        { 5, 2, -1, 1 },
        { 5, 2, 1, 3 },
        { -1, 3, -1, 0 },   // no count: both select 0
        { -1, 3, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.count) + " items, from " + juce::String (c.start) + " by " + juce::String (c.delta));
        Rig rig (juce::jmax (0, c.count));

        if (c.count < 0)
            rig.box->getCount = nullptr;

        rig.box->setSelectedIndex (c.start, false);
        rig.box->getLabel().setText ("before", juce::dontSendNotification);

        auto& stepper = c.delta < 0 ? rig.box->getPreviousButton() : rig.box->getNextButton();
        clickAt (stepper, stepper.getLocalBounds().getCentre());

        EXPECT_EQ (rig.box->selectedIndex, c.expected);
        EXPECT_EQ (rig.changes, 1);
        EXPECT_EQ (rig.box->getLabel().getText(), c.count < 0 ? "before" : "Item " + juce::String (c.expected));
    }
}

TEST (ComboBox, ListTakesTheScaleOfItsWindowAndOpensUnderTheField)
{
    // A host scales the plug-in's window (its content scale): the list, a window of its own, must
    // follow, row heights included.
    for (const auto scale : { 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Rig rig (6);
        juce::Component scaledContent;   // as a plug-in's editor is inside the host's window
        rig.window.addAndMakeVisible (scaledContent);
        scaledContent.setBounds (rig.window.getLocalBounds());
        scaledContent.setTransform (juce::AffineTransform::scale (scale));
        scaledContent.addAndMakeVisible (*rig.box);
        rig.box->rowHeight = 22;
        rig.box->showMenu();
        ASSERT_TRUE (rig.box->isMenuShowing());

        // The list's window on the screen, as the system has it.
        auto& list = rig.box->getList();
        ASSERT_NE (list.getPeer(), nullptr);
        const auto field = rig.box->getMainButton().getScreenBounds();
        const auto shown = list.getPeer()->getBounds();
        EXPECT_FLOAT_EQ (list.getDesktopScaleFactor(), scale);
        EXPECT_NEAR (shown.getX(), field.getX(), 1);
        EXPECT_NEAR (shown.getY(), field.getBottom(), 1);
        EXPECT_NEAR (shown.getWidth(), field.getWidth(), 1);
        EXPECT_NEAR (shown.getHeight(), 6 * 22 * scale, 1);
        EXPECT_EQ (list.getRowPosition (1, false).getY(), 22);   // rows of 22 units
        rig.box->hideMenu();
        rig.box.reset();
    }
}

TEST (ComboBox, ListClosesWhenItsWindowIsHiddenAndGivesTheKeyboardBack)
{
    Rig rig (6);
    rig.box->acceptsTyping = true;
    rig.open();
    ASSERT_TRUE (rig.box->isMenuShowing());

   #if JUCE_LINUX
    // Typing searches the list, once the system has given the list's window the keyboard. (Wine
    // without a window manager may refuse the window the focus.)
    EXPECT_TRUE (zelvano::test::runMessagesUntil ([&] { return rig.box->hasKeyboardFocus (false); },
                                                  zelvano::test::generousWaitMs));
   #endif

    // The host hides the window (as Ardour does when the user closes it).
    rig.window.setVisible (false);
    EXPECT_TRUE (zelvano::test::runMessagesUntil ([&rig] { return ! rig.box->isMenuShowing(); }));
    EXPECT_FALSE (rig.box->isMenuShowing());
    EXPECT_EQ (rig.closes, 1);
    EXPECT_EQ (rig.changes, 0);
    EXPECT_FALSE (rig.box->hasKeyboardFocus (true));
}

TEST (ComboBox, OpenListHoldsTheKeyboardWhereArrowsAndReturnChooseAndEscapeClosesWithoutAChoice)
{
    using juce::KeyPress;

    // Keys pressed in the open list, and the item chosen (-1: none, the list closed as it was).
    const struct
    {
        const char* name;
        std::vector<int> keys;
        int chosen;
    } cases[] {
        { "Escape",                           { KeyPress::downKey, KeyPress::escapeKey }, -1 },
        { "Return alone",                     { KeyPress::returnKey },                    -1 },
        { "from the selection down and up",   { KeyPress::downKey, KeyPress::downKey, KeyPress::upKey, KeyPress::returnKey }, 3 },
        { "up stops at the first",            { KeyPress::upKey, KeyPress::upKey, KeyPress::upKey, KeyPress::upKey, KeyPress::returnKey }, 0 },
        { "down stops at the last",           std::vector<int> (9, KeyPress::downKey), -2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (6);
        rig.box->setSelectedIndex (2, false);
        rig.open();
        ASSERT_TRUE (rig.box->isMenuShowing());

       #if JUCE_LINUX
        // (Wine without a window manager may refuse the window the focus.)
        EXPECT_TRUE (rig.box->hasKeyboardFocus (false));
       #endif

        for (const auto key : c.keys)
            EXPECT_TRUE (rig.box->keyPressed (KeyPress (key)));

        if (c.chosen == -2)
        {
            EXPECT_EQ (rig.box->getKeyboardRow(), 5);
            EXPECT_TRUE (rig.box->keyPressed (KeyPress (KeyPress::returnKey)));
        }

        EXPECT_FALSE (rig.box->isMenuShowing());
        EXPECT_EQ (rig.closes, 1);
        EXPECT_EQ (rig.changes, c.chosen == -1 ? 0 : 1);
        EXPECT_EQ (rig.box->selectedIndex, c.chosen == -1 ? 2 : c.chosen == -2 ? 5 : c.chosen);
        EXPECT_FALSE (rig.box->hasKeyboardFocus (true));

        // Closed, the field leaves keys alone.
        EXPECT_FALSE (rig.box->keyPressed (KeyPress (KeyPress::escapeKey)));
    }
}

TEST (ComboBox, ListShrinkingBelowTheSelectionFallsBackToTheFirstItem)
{
    Rig rig (5);
    rig.box->setSelectedIndex (4, false);
    rig.items.removeRange (2, 3);

    rig.box->updateSelection();

    EXPECT_EQ (rig.box->selectedIndex, 0);
    EXPECT_EQ (rig.box->getLabel().getText(), "Item 0");
    EXPECT_EQ (rig.changes, 1);
}

TEST (ComboBox, TypingPutsTheLetterInTheFieldAndFiltersWhatFollows)
{
    Rig rig (5);
    juce::StringArray texts;
    int shown = 0, returns = 0;
    rig.box->acceptsTyping = true;
    rig.box->onTextChanged = [&] (const juce::String& text) { texts.add (text); };
    rig.box->onEditorShown = [&] { ++shown; };
    rig.box->onReturn = [&] (const juce::String& text) { texts.add ("return " + text); ++returns; };

    EXPECT_FALSE (rig.box->keyPressed (juce::KeyPress (' ', 0, ' ')));
    EXPECT_FALSE (rig.box->keyPressed (juce::KeyPress ('-', 0, '-')));
    EXPECT_FALSE (rig.box->getLabel().isBeingEdited());

    ASSERT_TRUE (rig.box->keyPressed (juce::KeyPress ('a', 0, 'a')));
    EXPECT_EQ (rig.box->getLabel().getText(), "a");
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (texts, juce::StringArray ({ "a" }));

    auto* editor = rig.box->getLabel().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->insertTextAtCaret (juce::String::fromUTF8 ("b-c!d e\xc3\xa9_9"));
    EXPECT_EQ (editor->getText(), "abcd e9");

    // While the editor is open, keys go to it and not to the combo box.
    EXPECT_FALSE (rig.box->keyPressed (juce::KeyPress ('x', 0, 'x')));

    zelvano::test::dispatchPendingMessages();
    EXPECT_EQ (texts[texts.size() - 1], "abcd e9");

    // Return answers with the typed text, then the list closes; the label's own editor goes after.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    zelvano::test::dispatchPendingMessages();
    EXPECT_EQ (returns, 1);
    EXPECT_EQ (texts[texts.size() - 1], "return abcd e9");
    EXPECT_EQ (rig.closes, 1);
    EXPECT_FALSE (rig.box->getLabel().isBeingEdited());
}

TEST (ComboBox, TypingIsRefusedUnlessAllowed)
{
    Rig rig (5);
    EXPECT_FALSE (rig.box->keyPressed (juce::KeyPress ('a', 0, 'a')));
    EXPECT_FALSE (rig.box->getLabel().isBeingEdited());
}

TEST (ComboBox, ListHeightKeepsToRowsAndRoom)
{
    struct Case
    {
        int room, rowHeight, maxRows, count, expected;
    };

    const Case cases[] = {
        { 400, 22, 25, 50, 400 },       // fifty items, 25 rows allowed: the room decides, the list scrolls
        { 1000, 22, 25, 50, 550 },      // 25 rows
        { 1000, 18, 10, 3, 54 },        // fewer items than rows
        { 1000, 18, 10, 0, 0 },         // no items
        { -20, 18, 10, 5, 0 },          // the field's bottom is below the display's
        { 1000, 0, 10, 5, 5 },          // rows are at least one pixel high
        { 1000, -5, 10, 5, 5 },
        { 1000, 18, -3, 5, 0 },
        { std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
          std::numeric_limits<int>::max(), std::numeric_limits<int>::max() },   // no overflow
    };

    for (const auto& c : cases)
        EXPECT_EQ (Components::ComboBox::getListHeight (c.room, c.rowHeight, c.maxRows, c.count), c.expected)
            << c.room << " " << c.rowHeight << " " << c.maxRows << " " << c.count;
}

TEST (ComboBox, OpenListNeverPassesTheBottomOfItsDisplay)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto screen = display->totalArea;

    // The field's bottom 50 pixels above the display's bottom, with room for less than the rows.
    Rig rig (40, { screen.getX() + 20, screen.getBottom() - 90, 400, 60 });
    ASSERT_EQ (rig.box->getMainButton().getScreenBounds().getBottom(), screen.getBottom() - 50);

    rig.open();

    const auto list = rig.box->getList().getScreenBounds();
    EXPECT_EQ (list.getY(), screen.getBottom() - 50);
    EXPECT_EQ (list.getHeight(), 50);
    EXPECT_EQ (list.getWidth(), rig.box->getMainButton().getWidth());

    rig.box->hideMenu();
}

TEST (ComboBox, OpeningWithNoItemsGivesAnEmptyList)
{
    Rig rig (0);
    rig.open();

    EXPECT_TRUE (rig.box->isMenuShowing());
    EXPECT_LE (rig.box->getList().getHeight(), 1);   // a window is at least a pixel high

    rig.box->hideMenu();
}

TEST (ComboBox, LayoutGivesStepperSquaresAndLeavesTheArrowSquare)
{
    Rig rig (3);
    rig.box->getGap = [] { return 8.0f; };
    rig.box->setBounds (0, 0, 300, 30);

    EXPECT_EQ (rig.box->getPreviousButton().getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    EXPECT_EQ (rig.box->getNextButton().getBounds(), juce::Rectangle<int> (38, 0, 30, 30));
    EXPECT_EQ (rig.box->getMainButton().getBounds(), juce::Rectangle<int> (76, 0, 224, 30));
    EXPECT_EQ (rig.box->getLabel().getBounds(), juce::Rectangle<int> (82, 0, 182, 30));

    // A gap that is no number, and a box narrower than its steppers, give no negative sizes.
    rig.box->getGap = [] { return std::numeric_limits<float>::quiet_NaN(); };
    rig.box->setBounds (0, 0, 20, 30);

    for (auto* child : rig.box->getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
}

TEST (ComboBox, PaintsFieldArrowAndSteppersInTheTheme)
{
    Local::State state;
    state.setUiScale (1.0f);
    Components::CustomComboBox box (&state, Icons::chevronLeft(), Icons::chevronRight());
    box.setBounds (0, 0, 300, 30);   // off the desktop, far from the pointer: nothing is hovered

    juce::Image image (juce::Image::ARGB, 300, 30, true);
    {
        juce::Graphics g (image);
        box.paintEntireComponent (g, false);
    }

    const auto theme = state.getTheme();
    EXPECT_EQ (image.getPixelAt (100, 15), theme.colours[17].colour);   // the field
    EXPECT_EQ (image.getPixelAt (275, 5), theme.colours[19].colour);    // the arrow's square
    EXPECT_EQ (image.getPixelAt (285, 14), theme.colours[17].colour);   // the arrow
    EXPECT_EQ (image.getPixelAt (0, 0), theme.colours[12].colour);      // a stepper's frame
    EXPECT_EQ (image.getPixelAt (4, 4), theme.colours[13].colour);      // and face
    EXPECT_EQ (box.getLabel().findColour (juce::Label::textColourId), theme.colours[19].colour);
}
