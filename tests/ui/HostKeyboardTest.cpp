#include "MouseInput.h"
#include "NativeWindows.h"
#include "TestSupport.h"

#include <ui/toolkit/CustomComboBox.h>
#include <ui/toolkit/HostKeyboard.h>
#include <ui/toolkit/Icons.h>
#include <ui/toolkit/LookAndFeel.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
    namespace native = zelvano::test::native;
    using zelvano::test::runMessagesUntil;

    /** A plug-in's window as the editor makes it: its HostKeyboard, and a list to open. */
    struct Window : public zelvano::test::DesktopWindow,
                    private juce::FocusChangeListener
    {
        Window() : DesktopWindow ({ 60, 60, 400, 120 })
        {
            setFocusContainerType (FocusContainerType::keyboardFocusContainer);
            setLookAndFeel (&lookAndFeel);

            box = std::make_unique<Components::CustomComboBox> (&state, Icons::minusSign(), Icons::plusSign());
            box->getCount = [] { return 3; };
            box->getItemText = [] (int i) { return "Item " + juce::String (i); };
            box->onMenuClose = [this] { ++closes; };
            box->isAnotherProgramInFront = [] { return false; };
            addAndMakeVisible (*box);
            box->setBounds (10, 10, 300, 30);

            juce::Desktop::getInstance().addFocusChangeListener (this);
        }

        ~Window() override
        {
            juce::Desktop::getInstance().removeFocusChangeListener (this);
            box.reset();
            setLookAndFeel (nullptr);
        }

        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
        {
            return Components::HostKeyboard::createTraverser();
        }

        // Told in the same round as the window's HostKeyboard.
        void globalFocusChanged (juce::Component* focused) override
        {
            focusLeftAfterClose = focusLeftAfterClose || (focused == nullptr && closes > 0);
        }

        Local::State state;
        LookAndFeel lookAndFeel { &state };
        Components::HostKeyboard hostKeyboard { *this };
        std::unique_ptr<Components::CustomComboBox> box;
        int closes = 0;
        bool focusLeftAfterClose = false;
    };
}

TEST (HostKeyboard, ListLeftForAnotherProgramLeavesTheKeyboardWhereItIs)
{
    // The list's owner decides that the user went to another program; the focus leaving the list
    // as it closes must not hand the keyboard to the host's window after all.
    if (! native::hasDisplay())
        GTEST_SKIP() << "needs the X server's keyboard focus";

    const native::HostWindowWithKeyboard host;
    ASSERT_TRUE (host.gotKeyboard);
    Window window;

    // The pointer comes over the window (which notes the host's window) and opens the list.
    zelvano::test::clickAt (*window.box, window.box->getMainButton().getBounds().getCentre());
    ASSERT_TRUE (window.box->isMenuShowing());
    ASSERT_TRUE (runMessagesUntil ([] { return native::isKeyboardWithThisProcess(); }, zelvano::test::generousWaitMs))
        << "the list did not take the keyboard";

    window.box->isAnotherProgramInFront = [] { return true; };
    ASSERT_TRUE (runMessagesUntil ([&] { return window.focusLeftAfterClose; }, zelvano::test::generousWaitMs))
        << "the list did not close, or its field kept the focus";

    EXPECT_FALSE (host.hasKeyboard()) << "the keyboard went back to the host's window";
}
