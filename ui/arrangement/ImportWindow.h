#pragma once

#include <ui/toolkit/ScaledPicture.h>
#include <ui/toolkit/ZVComponent.h>

namespace Components
{
    /** The import view: the picture of the share key being typed, or the sky when there is none.
        The preview is rendered privately from the decoded key (Components::ArrangementPicture), so
        previewing never changes the current arrangement. Message thread only. */
    class ImportWindow : public ZVComponent
    {
    public:
        explicit ImportWindow (Local::State&);
        ~ImportWindow() override;

        void clearPreview();

        /** Shows a rendered picture decorated with the previewed key's own comment and name. */
        void setPreview (const juce::Image& rendered, const juce::String& comment, const juce::String& name);

        const juce::Image& getPreview() const noexcept     { return preview; }

        void paint (juce::Graphics&) override;
        void resized() override;
        void subscribeToEvents() override {}

    private:
        ScaledPicture background;
        juce::Image preview;
        juce::Rectangle<int> previewArea;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportWindow)
    };
}
