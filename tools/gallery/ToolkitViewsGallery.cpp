/*
 * Registers named gallery pictures of toolkit components. Each Gallery::View pairs a name with a
 * factory that builds a component from a Local::State. The pictures are the library bar's two
 * combo boxes, a confirmation window with and without a name field, the edit and about windows
 * (the about window also at a short height), and the right bar over the background colour. Every
 * size goes through Scale::pixels, so each picture follows the scale held in the state it is
 * given.
 */
#include "Gallery.h"

#include <ui/toolkit/AboutWindow.h>
#include <ui/toolkit/ConfirmationWindow.h>
#include <ui/toolkit/CustomComboBox.h>
#include <ui/toolkit/EditWindow.h>
#include <ui/toolkit/Icons.h>
#include <ui/toolkit/RightBar.h>
#include <ui/toolkit/Scale.h>
#include <ui/toolkit/ThemeColours.h>

#include <model/Vocabulary.h>

namespace
{
    /** The window's area in whole pixels at the instance's scale. */
    juce::Rectangle<int> windowArea (const Local::State& state, float heightUnits = 180.0f)
    {
        // The two-argument juce::Rectangle takes a width and a height at the origin: 1150 units
        // wide and 180 units high by default, or 40 units high for the collapsed about window.
        return { Scale::pixels (1150.0f, state), Scale::pixels (heightUnits, state) };
    }

    /** The library bar's two boxes, one with its drop-down list laid out under it in the same
        picture (in the window the list is a window of its own). */
    class ComboBoxes : public juce::Component
    {
    public:
        // The genre box gets chevron icons and the arrangement box gets minus and plus icons, so
        // both kinds of side buttons appear in one picture.
        explicit ComboBoxes (Local::State& s)
            : state (s),
              genres (&s, Icons::chevronLeft(), Icons::chevronRight()),
              arrangements (&s, Icons::minusSign(), Icons::plusSign())
        {
            // These lambdas capture nothing and read genreNames on every call, so the box's count
            // and texts always match that list.
            genres.getCount = [] { return genreNames.size(); };
            genres.getItemText = [] (int i) { return genreNames[i]; };
            // Selects the second genre, so the picture shows a selection that is not the first
            // entry.
            genres.setSelectedIndex (1, false);

            // Includes a name longer than the field, so the picture also shows how the field
            // handles overflow.
            names = { "Default", "Ballad@ (factory)", "Chorus Heavy", "Long Intro With A Name Too Long To Fit", "Empty" };
            // Captures this to read the member names, which lives exactly as long as the box that
            // calls these lambdas.
            arrangements.getCount = [this] { return names.size(); };
            arrangements.getItemText = [this] (int i) { return names[i]; };
            // resized reads rowHeight to size the drop-down list, so it must be set before setSize
            // below triggers the layout.
            arrangements.rowHeight = Scale::pixels (22.0f, s);
            arrangements.setSelectedIndex (2, false);

            addAndMakeVisible (genres);
            addAndMakeVisible (arrangements);
            // Adds the box's list as a child of this component instead of its own window, so it is
            // painted in the same picture.
            addAndMakeVisible (arrangements.getList());
            setSize (Scale::pixels (700.0f, s), Scale::pixels (180.0f, s));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (themeColour (state, 1));
        }

        void resized() override
        {
            // Reads the scale once and passes it to every Scale::pixels call in the layout.
            const auto s = Scale::of (state);
            const auto height = Scale::pixels (30.0f, s);
            genres.setBounds (Scale::pixels (10.0f, s), Scale::pixels (5.0f, s), Scale::pixels (300.0f, s), height);
            arrangements.setBounds (Scale::pixels (330.0f, s), Scale::pixels (5.0f, s), Scale::pixels (360.0f, s), height);

            // The main button's bounds are relative to the arrangement box; adding the box's
            // position moves them into this component's coordinates, so the list hangs directly
            // under the field.
            const auto field = arrangements.getMainButton().getBounds() + arrangements.getPosition();
            auto& list = arrangements.getList();
            list.setRowHeight (arrangements.rowHeight);
            // The list is as tall as all its rows. At scale 1 that is 5 names × 22 = 110 pixels,
            // which fits under the 30-pixel box row within the 180-pixel picture.
            list.setBounds (field.getX(), field.getBottom(), field.getWidth(), arrangements.rowHeight * names.size());
            // Called after the row height and bounds are set, so the list builds its rows at their
            // final size.
            list.updateContent();
        }

    private:
        Local::State& state;
        Components::CustomComboBox genres, arrangements;
        juce::StringArray names;
    };

    const Gallery::View comboBoxes { "ComboBoxes", [] (Local::State& state) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<ComboBoxes> (state);
    } };

    const Gallery::View confirmationWithName { "ConfirmationWindowName", [] (Local::State& state) -> std::unique_ptr<juce::Component>
    {
        // This window takes a name: it is restricted to nameAlphabet, its input field is shown,
        // and the field is filled after show so the picture has a name already typed in.
        auto overlay = std::make_unique<Components::ConfirmationWindow> (&state);
        overlay->setBounds (windowArea (state));
        overlay->setBoxSize (Scale::pixels (300.0f, state), Scale::pixels (150.0f, state));
        overlay->allowedCharacters = nameAlphabet;
        overlay->getInputField().setVisible (true);
        overlay->show ("Save Arrangement As...");
        overlay->getInputField().setText ("Chorus Heavy");
        return overlay;
    } };

    const Gallery::View confirmation { "ConfirmationWindow", [] (Local::State& state) -> std::unique_ptr<juce::Component>
    {
        auto overlay = std::make_unique<Components::ConfirmationWindow> (&state);
        overlay->setBounds (windowArea (state));
        overlay->setBoxSize (Scale::pixels (300.0f, state), Scale::pixels (150.0f, state));
        // With the input field hidden, the same window is a plain yes/no question.
        overlay->getInputField().setVisible (false);
        overlay->show ("Do you really want to delete \"Chorus Heavy\"?");
        return overlay;
    } };

    const Gallery::View editHelp { "EditWindow", [] (Local::State& state) -> std::unique_ptr<juce::Component>
    {
        auto overlay = std::make_unique<Components::EditWindow> (&state);
        overlay->setBounds (windowArea (state));
        return overlay;
    } };

    const Gallery::View about { "AboutWindow", [] (Local::State& state) -> std::unique_ptr<juce::Component>
    {
        auto overlay = std::make_unique<Components::AboutWindow> (&state);
        overlay->setBounds (windowArea (state));
        return overlay;
    } };

    const Gallery::View aboutCollapsed { "AboutWindowCollapsed", [] (Local::State& state) -> std::unique_ptr<juce::Component>
    {
        auto overlay = std::make_unique<Components::AboutWindow> (&state);
        // The same about window at 40 height units instead of 180 shows its collapsed layout.
        overlay->setBounds (windowArea (state, 40.0f));
        return overlay;
    } };

    /** The right bar over the window's background, as the editor shows it. */
    class RightBarOnBackground : public juce::Component
    {
    public:
        // The bar is 40 by 180 units and fills this component (see resized). paint fills the
        // background in theme colour 0, so whatever the bar leaves unpainted shows the editor's
        // background.
        explicit RightBarOnBackground (Local::State& s) : state (s), bar (&s)
        {
            addAndMakeVisible (bar);
            setSize (Scale::pixels (40.0f, s), Scale::pixels (180.0f, s));
        }

        void paint (juce::Graphics& g) override   { g.fillAll (themeColour (state, 0)); }
        void resized() override                    { bar.setBounds (getLocalBounds()); }

    private:
        Local::State& state;
        Components::RightBar bar;
    };

    const Gallery::View rightBar { "RightBar", [] (Local::State& state) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<RightBarOnBackground> (state);
    } };
}
