#include "UiFixture.h"

#include "MouseInput.h"
#include "NativeWindows.h"

#include <ui/toolkit/AsyncPasteTextEditor.h>
#include <ui/toolkit/Icons.h>
#include <ui/toolkit/Menus.h>
#include <ui/toolkit/PopupOwner.h>

#include <cstdlib>
#include <memory>

namespace
{
    using zelvano::test::runMessagesUntil;

    struct View : public juce::Component
    {
        View()
        {
            setBounds (100, 100, 200, 100);
            addToDesktop (0);
            setVisible (true);
        }

        int actions = 0;
    };
}

class MenusTest : public UiTest
{
protected:
    /** A menu whose actions, also in a submenu, count on the view they were made for. */
    static juce::PopupMenu makeMenu (View& view)
    {
        juce::PopupMenu sub;
        sub.addItem ("Deeper", [&view] { ++view.actions; });

        juce::PopupMenu menu;
        menu.addItem ("Rename", [&view] { ++view.actions; });
        menu.addSubMenu ("More", sub);
        menu.addItem (7, "Plain");
        return menu;
    }

    static void runEveryAction (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().action != nullptr)
                it.getItem().action();
    }
};

TEST_F (MenusTest, AddMenuItemMakesAnUntickedItemWithItsHint)
{
    juce::PopupMenu menu;
    int runs = 0;
    Components::addMenuItem (menu, "Duplicate", true, [&runs] { ++runs; }, ctrlHint + " Click");
    Components::addMenuItem (menu, "Paste", false, [&runs] { ++runs; }, {});

    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Duplicate");
    EXPECT_EQ (it.getItem().itemID, -1);
    EXPECT_TRUE (it.getItem().isEnabled);
    EXPECT_FALSE (it.getItem().isTicked);
    EXPECT_EQ (it.getItem().shortcutKeyDescription, "Ctrl Click");
    it.getItem().action();
    EXPECT_EQ (runs, 1);

    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Paste");
    EXPECT_FALSE (it.getItem().isEnabled);
    EXPECT_FALSE (it.next());
}

TEST_F (MenusTest, GuardedActionsRunOnlyWhileTheirViewExists)
{
    auto view = std::make_unique<View>();
    auto menu = makeMenu (*view);
    Components::guardMenuActions (menu, *view);

    runEveryAction (menu);
    EXPECT_EQ (view->actions, 2);   // the submenu's item too

    view.reset();
    runEveryAction (menu);   // AddressSanitizer catches a touch of the deleted view
}

TEST_F (MenusTest, MenuClosedNormallyClearsTheFlagAndTellsItsView)
{
    View view;
    int closed = 0, result = -1;

    Components::showMenu (makeMenu (view), view, state, juce::PopupMenu::Options().withTargetComponent (&view),
                          [&] (int r) { ++closed; result = r; });
    EXPECT_TRUE (state.isMenuOpen());

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessagesUntil ([&] { return closed > 0; }));

    EXPECT_FALSE (state.isMenuOpen());
    EXPECT_EQ (closed, 1);
    EXPECT_EQ (result, 0);
    EXPECT_EQ (view.actions, 0);
}

TEST_F (MenusTest, ViewDeletedWhileItsMenuIsOpenGetsNoCallbackAndTheFlagIsCleared)
{
    // The framework closes a menu whose view went at the next pointer move, or when the window
    // closing dismisses every menu first; either way the closing callback arrives later.
    for (const auto dismissFirst : { false, true })
    {
        SCOPED_TRACE (dismissFirst ? "menus dismissed, then the view goes" : "the view goes, then menus are dismissed");
        auto view = std::make_unique<View>();
        auto* viewSeenByCallbacks = view.get();
        bool calledBack = false;

        Components::showMenu (makeMenu (*view), *view, state, juce::PopupMenu::Options().withTargetComponent (view.get()),
                              [&calledBack, viewSeenByCallbacks] (int) { calledBack = true; ++viewSeenByCallbacks->actions; });
        ASSERT_TRUE (state.isMenuOpen());

        if (dismissFirst)
            juce::PopupMenu::dismissAllActiveMenus();

        view.reset();

        if (! dismissFirst)
            juce::PopupMenu::dismissAllActiveMenus();

        EXPECT_TRUE (runMessagesUntil ([&] { return ! state.isMenuOpen(); }));
        runMessagesUntil ([] { return false; });   // anything still posted arrives
        EXPECT_FALSE (calledBack);
    }
}

TEST_F (MenusTest, MenuOutlivingItsInstanceTouchesNeitherInstanceNorView)
{
    auto instance = std::make_unique<Local::State>();
    auto view = std::make_unique<View>();
    bool calledBack = false;

    Components::showMenu (makeMenu (*view), *view, *instance, {}, [&calledBack] (int) { calledBack = true; });
    EXPECT_TRUE (instance->isMenuOpen());

    // A host closes the window and then removes the plug-in before the menu's callback arrives.
    juce::PopupMenu::dismissAllActiveMenus();
    view.reset();
    instance.reset();

    runMessagesUntil ([] { return false; });
    EXPECT_FALSE (calledBack);   // and AddressSanitizer finds no touch of the freed instance
}

namespace
{
    /** The open menu window (the framework's own class), or nullptr. */
    juce::Component* findMenuWindow()
    {
        return dynamic_cast<juce::Component*> (juce::Component::getCurrentlyModalComponent());
    }

    /** A window that a host scales (its content scale), with a view in it. */
    struct ScaledWindow : public juce::Component
    {
        explicit ScaledWindow (float scale)
        {
            addAndMakeVisible (view);
            view.setBounds (20, 10, 100, 40);
            setTransform (juce::AffineTransform::scale (scale));
            setBounds (50, 50, 200, 100);
            addToDesktop (0);
            setVisible (true);
        }

        juce::Component view;
    };
}

TEST_F (MenusTest, MenuTakesTheScaleOfItsWindowAndOpensWhereAsked)
{
    for (const auto scale : { 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        ScaledWindow window (scale);
        View owner;
        const auto anchor = window.view.getScreenBounds();

        // Shown at a screen area only, as the settings menu and a part's length menu are.
        Components::showMenu (makeMenu (owner), window.view, state,
                              juce::PopupMenu::Options().withTargetScreenArea (anchor).withStandardItemHeight (20));

        auto* menu = findMenuWindow();
        ASSERT_NE (menu, nullptr);
        EXPECT_FLOAT_EQ (menu->getDesktopScaleFactor(), scale);

        // Below the anchor, its left edge at the anchor's; in screen pixels.
        const auto onScreen = menu->getBounds().toFloat() * scale;
        EXPECT_NEAR (onScreen.getX(), (float) anchor.getX(), scale);
        EXPECT_NEAR (onScreen.getY(), (float) anchor.getBottom(), scale);

        juce::PopupMenu::dismissAllActiveMenus();
        runMessagesUntil ([&] { return ! state.isMenuOpen(); });
    }
}

TEST_F (MenusTest, MenuClosesWithoutChoosingWhenItsWindowIsHidden)
{
    // The host hides its window (as Ardour does when the user closes it): the framework itself
    // never notices, the menu would stay on top of the host.
    ScaledWindow window (1.0f);
    View owner;
    int result = -1;

    Components::showMenu (makeMenu (owner), window.view, state, juce::PopupMenu::Options().withMousePosition(),
                          [&result] (int r) { result = r; });
    ASSERT_NE (findMenuWindow(), nullptr);

    window.setVisible (false);
    EXPECT_TRUE (runMessagesUntil ([&] { return ! state.isMenuOpen(); }));
    EXPECT_EQ (findMenuWindow(), nullptr);
    EXPECT_EQ (result, 0);
    EXPECT_EQ (owner.actions, 0);
}

TEST_F (MenusTest, WindowGoingClosesItsOwnMenusOnly)
{
    // The editor of one instance is destroyed while another instance's window has a menu open.
    ScaledWindow going (1.0f), staying (1.0f);
    View owner;
    int stayingResult = -1;

    ASSERT_TRUE (zelvano::test::bringToFront (staying));

    Components::showMenu (makeMenu (owner), staying.view, state, {},
                          [&stayingResult] (int r) { stayingResult = r; });
    ASSERT_NE (findMenuWindow(), nullptr);

    Components::PopupOwner::closeAllIn (going);
    zelvano::test::dispatchPendingMessages();
    EXPECT_NE (findMenuWindow(), nullptr) << "another window's menu closed";
    EXPECT_EQ (stayingResult, -1);

    Components::PopupOwner::closeAllIn (staying);
    EXPECT_TRUE (runMessagesUntil ([&] { return stayingResult == 0; }));
    EXPECT_EQ (findMenuWindow(), nullptr);
}

TEST_F (MenusTest, TextFieldsRightClickMenuIsDrawnAtItsWindowsScaleBelowThePointer)
{
    // The framework shows a field's menu with no target component: at 1x, and placed in the wrong
    // units in a window that a host scales.
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        ScaledWindow window (scale);
        Components::AsyncPasteTextEditor field;
        field.setLookAndFeel (&window.view.getLookAndFeel());
        window.view.addAndMakeVisible (field);
        field.setBounds (window.view.getLocalBounds());
        field.setText ("some text");

        const auto point = juce::Point<int> (30, 20);
        const auto now = juce::Time::getCurrentTime();
        field.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), point.toFloat(),
                                           juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                           juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                           juce::MouseInputSource::defaultTiltY, &field, &field, now, point.toFloat(), now, 1, false));

        auto* menu = findMenuWindow();
        ASSERT_NE (menu, nullptr) << "a right click showed no menu";
        EXPECT_FLOAT_EQ (menu->getDesktopScaleFactor(), scale);

        // Its top left corner at the pointer, in screen pixels (the menu's border aside).
        const auto pointer = field.localPointToGlobal (point).toFloat();
        const auto onScreen = menu->getBounds().toFloat() * scale;
        EXPECT_NEAR (onScreen.getY(), pointer.getY(), 4.0f * scale);
        EXPECT_NEAR (onScreen.getX(), pointer.getX(), 4.0f * scale);

        // Escape reaches the menu and closes it without a choice.
        menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (runMessagesUntil ([] { return findMenuWindow() == nullptr; }));
        EXPECT_EQ (field.getText(), "some text");
        field.setLookAndFeel (nullptr);
    }
}

TEST_F (MenusTest, MenuOpenedBeforeTheLastOnesCallbackKeepsTheKeyboardAndBothGiveItBack)
{
    // The framework calls a closed menu back later: the next menu may be open by then.
    if (! zelvano::test::native::hasDisplay())
        GTEST_SKIP() << "needs the X server's keyboard focus";

    View view;
    const zelvano::test::native::HostWindowWithKeyboard host;
    ASSERT_TRUE (host.gotKeyboard);

    int firstClosed = 0, secondClosed = 0;
    Components::showMenu (makeMenu (view), view, state, juce::PopupMenu::Options().withTargetComponent (&view),
                          [&firstClosed] (int) { ++firstClosed; });
    ASSERT_NE (findMenuWindow(), nullptr);
    ASSERT_TRUE (zelvano::test::native::isKeyboardWithThisProcess()) << "the menu did not take the keyboard";

    juce::PopupMenu::dismissAllActiveMenus();
    Components::showMenu (makeMenu (view), view, juce::PopupMenu::Options().withTargetComponent (&view),
                          [&secondClosed] (int) { ++secondClosed; });
    ASSERT_EQ (firstClosed, 0) << "the framework called the first menu back at once";

    ASSERT_TRUE (runMessagesUntil ([&] { return firstClosed > 0; }, zelvano::test::generousWaitMs));
    ASSERT_EQ (secondClosed, 0) << "the second menu closed itself";
    EXPECT_TRUE (zelvano::test::native::isKeyboardWithThisProcess()) << "the first menu's owner handed the keyboard past the second menu";

    // The host's window gets it back once the last one closes.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (runMessagesUntil ([&] { return secondClosed > 0 && host.hasKeyboard(); }, zelvano::test::generousWaitMs));
}

TEST_F (MenusTest, ShutdownWithAMenuCallbackPendingKeepsNothingOfIt)
{
   #if ! ZELVANO_TEST_HOOKS
    GTEST_SKIP() << "needs the test hooks";
   #else
    // A host removes the last instance while a menu's callback is still to come: the framework
    // deletes the callback with its other objects at shutdown, and with it the menu's owner. In a
    // child process, which shuts the framework down.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
    {
        View view;
        bool closed = false;

        // One menu closes for good first, another is closed but not yet called back.
        for (auto pending : { false, true })
        {
            Components::showMenu (makeMenu (view), view, state, {}, [&closed] (int) { closed = true; });
            juce::PopupMenu::dismissAllActiveMenus();

            if (! pending)
                runMessagesUntil ([&closed] { return closed; }, zelvano::test::generousWaitMs);
        }

        juce::DeletedAtShutdown::deleteAll();
        std::_Exit (Components::PopupOwner::isKeepingWaysBack() ? 1 : 0);
    }, ::testing::ExitedWithCode (0), "");
   #endif
}
