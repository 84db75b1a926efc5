#include "ComboBox.h"

#include "AsyncPasteTextEditor.h"
#include "HoverTarget.h"
#include "Services.h"

#include <model/Vocabulary.h>
#include <platform/ForegroundWindow.h>

#include <cmath>
#include <limits>

namespace Components
{
    namespace
    {
        const juce::String typedCharacters { "0123456789qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM " };

        /** Whole pixels of a size, truncated; 0 for what is not a finite non-negative number. */
        int toPixels (double size) noexcept
        {
            if (! std::isfinite (size) || size <= 0.0)
                return 0;

            return (int) std::min (size, (double) std::numeric_limits<int>::max());
        }

        /** Calls a copy, so that a callback that replaces itself is not destroyed while it runs. */
        template <typename Function, typename... Args>
        void call (const Function& function, Args&&... args)
        {
            if (function == nullptr)
                return;

            auto copy = function;
            copy (std::forward<Args> (args)...);
        }
    }

    //==============================================================================
    /** The drop-down list: a temporary window of its own under the field. (A list box is already a
        settable tooltip client.) */
    class ComboBox::Menu : public juce::ListBox,
                           public juce::Timer
    {
    public:
        explicit Menu (ComboBox& c) : owner (c) {}

        void paint (juce::Graphics& g) override
        {
            getLookAndFeel().drawPopupMenuBackgroundWithOptions (g, getWidth(), getHeight(), juce::PopupMenu::Options());
        }

        void timerCallback() override
        {
            repaint();   // the highlight follows the mouse
        }

        /** Draws the list at the scale of the window it belongs to, as the framework does for its
            menus (a transform would misplace the pointer in a window of its own). */
        float getDesktopScaleFactor() const override
        {
            return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
        }

        /** Where the list lies on the screen, in the coordinates of the field's. */
        juce::Rectangle<int> getBoundsOnScreen() const
        {
            return (getScreenBounds().toFloat() * scale).getSmallestIntegerContainer();
        }

        float scale = 1.0f;

    private:
        ComboBox& owner;
    };

    //==============================================================================
    /** One row of the list; it paints the row itself and selects it on release. */
    class ComboBox::ListBoxComponent : public juce::Component
    {
    public:
        ListBoxComponent (ComboBox& c, Model& m) : owner (c), model (m) {}

        void paint (juce::Graphics& g) override;

        void mouseUp (const juce::MouseEvent&) override;

        // The mouse's highlight takes over from the keys' once the mouse moves over the list.
        void mouseMove (const juce::MouseEvent&) override    { owner.keyboardRow = -1; }

        int row = -1;
        bool selected = false;

    private:
        ComboBox& owner;
        Model& model;
    };

    //==============================================================================
    class ComboBox::Model : public juce::ListBoxModel
    {
    public:
        Model (ComboBox& c, juce::ListBox& l) : owner (c), list (l) {}

        int getNumRows() override
        {
            return owner.getCount != nullptr ? juce::jmax (0, owner.getCount()) : 0;
        }

        // Every row carries a ListBoxComponent that paints it; painting here too would draw it twice.
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}

        /** The list asks for rows past the end of the owner's items too; those are left empty. */
        bool isValidRow (int rowNumber)
        {
            return rowNumber >= 0 && rowNumber < getNumRows();
        }

        void paintRow (int rowNumber, juce::Graphics& g, int width, int height)
        {
            if (! isValidRow (rowNumber))
                return;

            const auto mouse = list.getMouseXYRelative();
            const auto highlighted = owner.getKeyboardRow() >= 0 ? owner.getKeyboardRow()
                                                                 : list.getRowContainingPosition (mouse.x, mouse.y);
            const auto text = owner.getItemText != nullptr ? owner.getItemText (rowNumber) : juce::String();

            list.getLookAndFeel().drawPopupMenuItem (g, { 0, 0, width, height }, false, true,
                                                     rowNumber == highlighted, rowNumber == owner.selectedIndex,
                                                     false, text, {}, nullptr, nullptr);
        }

        juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override
        {
            auto* row = dynamic_cast<ListBoxComponent*> (existing);

            if (row == nullptr)
            {
                delete existing;
                row = new ListBoxComponent (owner, *this);
            }

            row->row = rowNumber;
            row->selected = isRowSelected;
            row->repaint();
            return row;
        }

        juce::String getNameForRow (int rowNumber) override
        {
            return owner.getItemText != nullptr && isValidRow (rowNumber) ? owner.getItemText (rowNumber) : juce::String();
        }

    private:
        ComboBox& owner;
        juce::ListBox& list;
    };

    void ComboBox::ListBoxComponent::paint (juce::Graphics& g)
    {
        model.paintRow (row, g, getWidth(), getHeight());
    }

    void ComboBox::ListBoxComponent::mouseUp (const juce::MouseEvent& e)
    {
        // onChange may rebuild or shrink the list, which deletes this row, or even delete the
        // combo box: from here on only the copies and the weak reference are used.
        const juce::Component::SafePointer<ComboBox> box (&owner);
        const auto clickedRow = row;

        // A row past the end (the owner's list shrank while open) shows nothing and selects nothing.
        if (getLocalBounds().contains (e.getPosition()) && model.isValidRow (clickedRow))
        {
            box->selectedIndex = clickedRow;
            box->updateSelection();

            if (box != nullptr)
                call (box->onChange);
        }

        if (box != nullptr)
            box->hideMenu();
    }

    //==============================================================================
    /** Covers the window while the list is open and takes every press outside the list. */
    class ComboBox::ClickAway : public juce::Component
    {
    public:
        explicit ClickAway (ComboBox& c) : owner (c) {}

        void mouseDown (const juce::MouseEvent&) override
        {
            // Deletes this catcher: nothing of it may be touched afterwards.
            owner.hideMenu();
        }

    private:
        ComboBox& owner;
    };

    //==============================================================================
    ComboBox::ComboBox()
    {
        HoverTarget::drawsHoverOfItsChildren (*this);
        addAndMakeVisible (mainButton);
        addAndMakeVisible (previousButton);
        addAndMakeVisible (nextButton);
        addAndMakeVisible (label);

        list = std::make_unique<Menu> (*this);
        model = std::make_unique<Model> (*this, *list);
        list->setModel (model.get());
        list->setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
        list->setRepaintsOnMouseActivity (true);
        list->setAlwaysOnTop (true);

        // Clicks on the text reach the field under it.
        label.setInterceptsMouseClicks (false, false);
        label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0x00000000));
        label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x00000000));
        label.onEditorShow = [this] { labelEditorShown(); };
        label.onEditorHide = [this] { call (onEditorHidden); };

        mainButton.onClick = [this]
        {
            if (isMenuShowing())
                hideMenu();
            else
                showMenu();
        };

        previousButton.onClick = [this] { step (-1); };
        nextButton.onClick = [this] { step (1); };

        // A click on the field leaves the keyboard with the host; the field takes it only while its
        // list is open (for its keys, and a search where typing is allowed).
        setWantsKeyboardFocus (false);
    }

    ComboBox::~ComboBox()
    {
        // An editor still open would report its focus loss and its hiding to a half-destroyed owner.
        label.onEditorShow = nullptr;
        label.onEditorHide = nullptr;

        if (auto* editor = label.getCurrentTextEditor())
        {
            editor->removeListener (this);
            editor->setInputFilter (nullptr, false);
        }

        label.hideEditor (true);

        clickAway.reset();
        popup.reset();
        list->stopTimer();
        list->setModel (nullptr);
    }

    juce::ListBox& ComboBox::getList() noexcept
    {
        return *list;
    }

    juce::Component* ComboBox::getClickAway() const noexcept
    {
        return clickAway.get();
    }

    bool ComboBox::isMenuShowing() const noexcept
    {
        return list->isVisible();
    }

    //==============================================================================
    void ComboBox::setSelectedIndex (int index, bool notify)
    {
        selectedIndex = index;

        const juce::Component::SafePointer<ComboBox> self (this);
        updateSelection();

        if (notify && self != nullptr)
            call (onChange);
    }

    void ComboBox::updateSelection()
    {
        const auto count = getCount != nullptr ? getCount() : 0;

        if (count < 1 || selectedIndex < 0)
        {
            list->deselectAllRows();
            return;
        }

        if (selectedIndex >= count)
        {
            setSelectedIndex (0, true);
            return;
        }

        list->updateContent();
        list->selectRow (selectedIndex);

        label.setText (getItemText != nullptr ? getItemText (selectedIndex) : juce::String (selectedIndex),
                       juce::dontSendNotification);
    }

    void ComboBox::step (int delta)
    {
        juce::int64 index = 0;

        if (getCount != nullptr)
        {
            const auto count = getCount();
            index = (juce::int64) selectedIndex + delta;

            if (index < 0)
                index = count - 1;
            else if (index >= count)
                index = 0;
        }

        selectedIndex = (int) index;

        const juce::Component::SafePointer<ComboBox> self (this);
        updateSelection();

        if (self != nullptr)
            call (onChange);
    }

    //==============================================================================
    int ComboBox::getListHeight (int room, int rowHeight, int maxRows, int count) noexcept
    {
        const auto rows = juce::jmax (0, juce::jmin (maxRows, count));
        const auto wanted = (juce::int64) juce::jmax (1, rowHeight) * rows;
        return (int) juce::jlimit ((juce::int64) 0, (juce::int64) juce::jmax (0, room), wanted);
    }

    void ComboBox::showMenu()
    {
        auto* top = getTopLevelComponent();

        clickAway.reset();
        clickAway = std::make_unique<ClickAway> (*this);
        top->addAndMakeVisible (*clickAway);
        clickAway->setBounds (top->getLocalBounds());

        const juce::Component::SafePointer<ComboBox> self (this);
        call (onMenuOpen);

        if (self == nullptr)
            return;

        const auto count = getCount != nullptr ? juce::jmax (0, getCount()) : 0;

        if (auto* ownLookAndFeel = &getLookAndFeel(); &list->getLookAndFeel() != ownLookAndFeel)
            list->setLookAndFeel (ownLookAndFeel);

        list->setRowHeight (juce::jmax (1, rowHeight));
        list->updateContent();

        const auto field = mainButton.getScreenBounds();
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = displays.getDisplayForPoint (field.getPosition());

        if (display == nullptr)
            display = displays.getPrimaryDisplay();

        // The list is drawn at the scale the host gives the window (its content scale), in a
        // window of its own that the framework would otherwise draw at 1x; its sizes are the
        // window's units, its place the field's on the screen.
        const auto scale = (double) juce::Component::getApproximateScaleFactorForComponent (this);
        const auto listScale = std::isfinite (scale) && scale > 0.0 ? scale : 1.0;
        list->scale = (float) listScale;

        // The room down to the bottom of the display that holds the field, wherever its top is.
        const auto room = display != nullptr ? display->totalArea.getBottom() - field.getBottom() : 0;
        const auto listHeight = getListHeight ((int) (room / listScale), rowHeight, maxRows, count);

        list->addToDesktop (juce::ComponentPeer::windowIsTemporary
                              | juce::ComponentPeer::windowHasDropShadow
                              | juce::ComponentPeer::windowIgnoresKeyPresses);
        list->setVisible (true);
        list->startTimer (33);
        list->setBounds (juce::roundToInt (field.getX() / listScale), juce::roundToInt (field.getBottom() / listScale),
                         juce::roundToInt (field.getWidth() / listScale), listHeight);

        list->updateContent();

        // The window takes the keyboard from the host while the list is open (arrow keys, Return,
        // Escape and, where allowed, typing a search), and gives it back when the list closes.
        keyboardRow = -1;
        PopupOwner::Rules rules;
        rules.close = [this] { hideMenu(); };

        // In a host of its own process no other window ever counts as another program's.
        rules.alsoCloseWhen = [this]
        {
            return isAnotherProgramInFront != nullptr ? isAnotherProgramInFront()
                                                      : Platform::isForegroundWindowOfAnotherProcess();
        };

        popup = std::make_unique<PopupOwner> (*this, std::move (rules));

        setWantsKeyboardFocus (true);
        grabKeyboardFocus();
    }

    void ComboBox::hideMenu()
    {
        // May be called from the catcher's own mouseDown: it is deleted here and not touched again.
        clickAway.reset();

        list->stopTimer();
        list->setVisible (false);
        list->removeFromDesktop();

        // The keyboard goes back to the host unless the field is still being typed into.
        setWantsKeyboardFocus (false);
        keyboardRow = -1;

        if (hasKeyboardFocus (false))
            giveAwayKeyboardFocus();

        popup.reset();

        call (onMenuClose);
    }

    //==============================================================================
    void ComboBox::resized()
    {
        const auto w = getWidth();
        const auto h = getHeight();
        const auto g = toPixels (getGap != nullptr ? getGap() : 0.4 * h);

        const auto a = juce::jmin (w, h);
        previousButton.setBounds (0, 0, a, h);
        auto rest = w - a;

        const auto g1 = juce::jmin (rest, g);
        const auto b = juce::jmin (rest - g1, h);
        nextButton.setBounds (a + g1, 0, b, h);
        rest -= g1 + b;

        const auto g2 = juce::jmin (rest, g);
        mainButton.setBounds (a + g1 + b + g2, 0, rest - g2, h);

        // The square of side h at the field's right end is left for the arrow.
        const auto m = (int) (0.2 * h);
        label.setBounds (mainButton.getX() + m, 0, juce::jmax (0, juce::jmax (0, mainButton.getWidth() - h) - 2 * m), h);
        label.setFont (getFont != nullptr ? getFont() : juce::Font ((float) h * 0.6f));

        if (clickAway != nullptr)
            if (auto* parent = clickAway->getParentComponent())
                clickAway->setBounds (parent->getLocalBounds());
    }

    //==============================================================================
    bool ComboBox::keyPressed (const juce::KeyPress& key)
    {
        if (label.isBeingEdited())
            return false;

        if (isMenuShowing())
        {
            if (key.isKeyCode (juce::KeyPress::escapeKey))
            {
                const juce::Component::SafePointer<ComboBox> self (this);
                call (onEscape);

                if (self != nullptr)
                    hideMenu();

                return true;
            }

            if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::upKey))
            {
                moveKeyboardRow (key.isKeyCode (juce::KeyPress::downKey) ? 1 : -1);
                return true;
            }

            if (key.isKeyCode (juce::KeyPress::returnKey))
            {
                chooseKeyboardRow();
                return true;
            }
        }

        if (! acceptsTyping)
            return false;

        // A paste before any typing starts the search with the clipboard's text once it has come,
        // if the field still has the keyboard; the field's editor pastes by itself.
        if (AsyncPasteTextEditor::isPasteKey (key))
        {
            Services::get().readTextFromClipboard (*this, [this] (const juce::String& pasted)
            {
                const auto text = pasted.retainCharacters (typedCharacters);

                if (text.isNotEmpty() && hasKeyboardFocus (false) && ! label.isBeingEdited())
                    startTyping (text);
            });

            return true;
        }

        const auto character = key.getTextCharacter();

        if (character == 0 || ! base62Alphabet.containsChar (character))
            return false;

        startTyping (juce::String::charToString (character));
        return true;
    }

    void ComboBox::startTyping (const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setEditable (true, false, false);

        const juce::Component::SafePointer<ComboBox> self (this);
        label.showEditor();

        if (self != nullptr)
            call (onTextChanged, text);
    }

    void ComboBox::moveKeyboardRow (int delta)
    {
        const auto count = getCount != nullptr ? juce::jmax (0, getCount()) : 0;

        if (count == 0)
            return;

        // The first key starts from the selected row (or above the first), and stops at either end.
        const auto from = keyboardRow >= 0 ? keyboardRow : (selectedIndex >= 0 && selectedIndex < count ? selectedIndex : -1);
        keyboardRow = from < 0 ? (delta > 0 ? 0 : count - 1) : juce::jlimit (0, count - 1, from + delta);

        list->scrollToEnsureRowIsOnscreen (keyboardRow);
        list->repaint();
    }

    void ComboBox::chooseKeyboardRow()
    {
        const auto count = getCount != nullptr ? juce::jmax (0, getCount()) : 0;
        const auto chosen = keyboardRow;
        const juce::Component::SafePointer<ComboBox> self (this);

        // Return without a highlighted row closes the list as it was.
        if (chosen >= 0 && chosen < count)
        {
            selectedIndex = chosen;
            updateSelection();

            if (self != nullptr)
                call (onChange);
        }

        if (self != nullptr)
            hideMenu();
    }

    void ComboBox::labelEditorShown()
    {
        if (auto* editor = label.getCurrentTextEditor())
        {
            editor->setInputFilter (this, false);
            editor->moveCaretToEnd();
            editor->addListener (this);   // a listener list keeps each listener once
        }

        call (onEditorShown);
    }

    void ComboBox::textEditorTextChanged (juce::TextEditor& editor)
    {
        call (onTextChanged, editor.getText());
    }

    void ComboBox::textEditorReturnKeyPressed (juce::TextEditor& editor)
    {
        const juce::Component::SafePointer<ComboBox> self (this);
        call (onReturn, editor.getText());

        if (self != nullptr)
            hideMenu();
    }

    void ComboBox::textEditorEscapeKeyPressed (juce::TextEditor&)
    {
        const juce::Component::SafePointer<ComboBox> self (this);
        call (onEscape);

        if (self != nullptr)
            hideMenu();
    }

    juce::String ComboBox::filterNewText (juce::TextEditor&, const juce::String& newInput)
    {
        return newInput.retainCharacters (typedCharacters);
    }
}
