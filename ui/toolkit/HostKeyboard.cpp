#include "HostKeyboard.h"

#include "PopupOwner.h"

#include <platform/NativeWindow.h>

namespace Components
{
    namespace
    {
        class Traverser : public juce::KeyboardFocusTraverser
        {
        public:
            juce::Component* getDefaultComponent (juce::Component*) override    { return nullptr; }
        };

        constexpr juce::uint32 lookInterval = 100;   // ms between two questions to the system

        /** Every window's HostKeyboard. Message thread. */
        juce::Array<HostKeyboard*>& getAll()
        {
            static juce::Array<HostKeyboard*> all;
            return all;
        }
    }

    HostKeyboard::HostKeyboard (juce::Component& w) : window (w)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        window.addMouseListener (this, true);
        getAll().add (this);
    }

    HostKeyboard::~HostKeyboard()
    {
        getAll().removeFirstMatchingValue (this);

        // A window closed while a field is edited.
        if (auto* handle = window.getWindowHandle(); handle != nullptr && owner.has_value())
            Platform::giveKeyboardBack (handle, *owner);

        watchEditor (nullptr);
        window.removeMouseListener (this);
        juce::Desktop::getInstance().removeFocusChangeListener (this);
    }

    std::unique_ptr<juce::ComponentTraverser> HostKeyboard::createTraverser()
    {
        return std::make_unique<Traverser>();
    }

    std::optional<std::uintptr_t> HostKeyboard::getOwnerBefore (juce::Component& component)
    {
        for (auto* keyboard : getAll())
            if (&keyboard->window == &component || keyboard->window.isParentOf (&component))
                return keyboard->owner;

        return {};
    }

    void HostKeyboard::rememberOwner()
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now - lastLook < lookInterval)
            return;

        lastLook = now;

        if (auto* handle = window.getWindowHandle())
            if (const auto elsewhere = Platform::getKeyboardOwnerElsewhere (handle))
                owner = elsewhere;
    }

    void HostKeyboard::mouseEnter (const juce::MouseEvent&)
    {
        lastLook = 0;
        rememberOwner();
    }

    void HostKeyboard::mouseMove (const juce::MouseEvent&)
    {
        rememberOwner();
    }

    void HostKeyboard::mouseDown (const juce::MouseEvent& e)
    {
        // A press outside the component being edited ends the edit; the field pressed into (or the
        // list opened for typing) already has the focus by now.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (focused != nullptr && window.isParentOf (focused)
            && e.eventComponent != focused && ! focused->isParentOf (e.eventComponent))
            focused->giveAwayKeyboardFocus();
    }

    void HostKeyboard::textEditorReturnKeyPressed (juce::TextEditor& field)
    {
        if (! field.isMultiLine() || ! field.getReturnKeyStartsNewLine())
            endEdit (field);
    }

    void HostKeyboard::textEditorEscapeKeyPressed (juce::TextEditor& field)
    {
        endEdit (field);
    }

    void HostKeyboard::endEdit (juce::TextEditor& field)
    {
        // Once the field and its owner have handled the key, which may move the focus themselves.
        juce::MessageManager::callAsync ([safeField = juce::Component::SafePointer<juce::TextEditor> (&field)]
        {
            if (safeField != nullptr && safeField->hasKeyboardFocus (true))
                safeField->giveAwayKeyboardFocus();
        });
    }

    void HostKeyboard::watchEditor (juce::TextEditor* field)
    {
        if (editor == field)
            return;

        if (editor != nullptr)
            editor->removeListener (this);

        editor = field;

        if (field != nullptr)
            field->addListener (this);
    }

    void HostKeyboard::globalFocusChanged (juce::Component* focused)
    {
        const auto isOurs = focused != nullptr && window.isParentOf (focused);
        watchEditor (isOurs ? dynamic_cast<juce::TextEditor*> (focused) : nullptr);
        auto* handle = window.getWindowHandle();

        // An open pop-up holds the keyboard and its owner gives it back; after the user left one for
        // another window, the owner tells whether that window took it.
        if (isOurs || ! owner.has_value() || handle == nullptr || PopupOwner::decidesKeyboardOf (window))
            return;

        // Nothing of ours wants the keyboard any more: the host's window gets it back.
        Platform::giveKeyboardBack (handle, *owner);
    }
}
