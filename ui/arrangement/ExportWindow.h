#pragma once

#include <ui/toolkit/ZVComponent.h>

#include <functional>

namespace Components
{
    class TopBar;

    /** The share view: the arrangement picture with the user's comment and the arrangement's name,
        dragged into the host as a JPEG file or saved where the user chooses.

        The drag file is written completely (through a temporary file) before any drag starts, only
        under the product data folder, with a name made of the key text's letters, digits, "$" and "_".
        Message thread only; drags and the save dialog go through the window's services. */
    class ExportWindow : public ZVComponent,
                         private juce::Timer
    {
    public:
        ExportWindow (Local::State&, TopBar*);
        ~ExportWindow() override;

        /** The picture's file name without extension; the main window sets it to the share bar's key text. */
        std::function<juce::String()> keyTextProvider = [] { return juce::String(); };

        /** Takes a freshly rendered picture (Components::ArrangementPicture) and decorates it. */
        void setPicture (const juce::Image&);

        /** Makes the shown picture from the rendered one, with the "username" setting and the name. */
        void decoratePicture();

        void saveImage();
        bool writeJpeg (const juce::File& target) const;

        /** Deletes the drag files this window wrote that are still plain files in the product folder. */
        void clearDragImages();

        /** The drag file for a key text, or an invalid file when there is no product data folder. */
        static juce::File getDragFile (const juce::String& keyText);

        /** The key text reduced to letters, digits, "$" and "_"; "Arrangement" when nothing usable is left. */
        static juce::String makeFileName (const juce::String& keyText);

        const juce::Image& getDecoratedPicture() const noexcept    { return decoratedPicture; }
        juce::Rectangle<int> getPictureArea() const noexcept       { return pictureArea; }

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void subscribeToEvents() override {}

    private:
        void timerCallback() override;

        TopBar* topBar;
        juce::Image picture;
        juce::Image decoratedPicture;
        juce::Rectangle<int> pictureArea;
        juce::Array<juce::File> dragFiles;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportWindow)
    };
}
