#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace Components
{
    /** Leaves the keyboard with the host. A host that forwards no keys to a plug-in's window (Ardour
        on Linux) loses its own keys for as long as the window holds the system's keyboard focus, so
        the window takes it only while a text field has the focus: a click elsewhere takes nothing,
        and ending an edit (Return or Escape in a one-line field, a press outside the field) gives
        the keyboard back to the window that had it before. (An open menu or list holds it too,
        through its PopupOwner, which gives it back when the pop-up closes.)

        The window it serves must be a keyboard focus container that makes this traverser, so that a
        click on something that wants no keyboard does not hand the focus to the first field.
        Message thread; the window must outlive it. */
    class HostKeyboard : private juce::FocusChangeListener,
                         private juce::MouseListener,
                         private juce::TextEditor::Listener
    {
    public:
        explicit HostKeyboard (juce::Component& window);
        ~HostKeyboard() override;

        /** The window's focus traverser: Tab moves between fields, but nothing takes the focus by
            default. */
        static std::unique_ptr<juce::ComponentTraverser> createTraverser();

        /** The host's window that had the keyboard before the window of a component took it, as
            far as the window's HostKeyboard knows; nothing without one. A pop-up opened while a field
            of ours holds the keyboard gives it back there. */
        static std::optional<std::uintptr_t> getOwnerBefore (juce::Component&);

    private:
        void globalFocusChanged (juce::Component* focused) override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;

        /** Notes who has the keyboard while the window does not: the pointer is over the window
            before any press that may take it. */
        void rememberOwner();
        void endEdit (juce::TextEditor&);
        void watchEditor (juce::TextEditor*);

        juce::Component& window;
        std::optional<std::uintptr_t> owner;      // the host's window that had the keyboard
        juce::uint32 lastLook = 0;
        juce::Component::SafePointer<juce::TextEditor> editor;

        JUCE_DECLARE_NON_COPYABLE (HostKeyboard)
    };
}
