/*
 * Shows the picture for a share key being typed, decorated with that key's own comment and name
 * and centred at full height, or the sky picture when there is no preview. setPreview and
 * clearPreview both recompute the preview area and repaint.
 */
#include "ImportWindow.h"

#include "ArrangementPicture.h"

#include <ui/toolkit/Resources.h>
#include <ui/toolkit/ThemeColours.h>

namespace Components
{
    ImportWindow::ImportWindow (Local::State& s)
        : ZVComponent (&s),
          background (Resources::getSky())
    {
    }

    ImportWindow::~ImportWindow()
    {
        unsubscribeFromEvents();
    }

    void ImportWindow::clearPreview()
    {
        preview = {};
        resized();
        repaint();
    }

    void ImportWindow::setPreview (const juce::Image& rendered, const juce::String& comment, const juce::String& name)
    {
        // Decorating a copy leaves the caller's render untouched.
        preview = rendered.isValid() ? rendered.createCopy() : juce::Image();
        ArrangementPicture::decorate (preview, *state, comment, name);
        resized();
        repaint();
    }

    void ImportWindow::resized()
    {
        const auto h = getHeight();

        if (! preview.isValid() || preview.getHeight() <= 0)
        {
            previewArea = {};
            return;
        }

        // The same scaling as the export view: a 600 x 300 preview in a view 150 high is 300 wide,
        // clamped to 0..1e6.
        const auto d = (int) juce::jlimit (0.0f, 1.0e6f, (float) preview.getWidth() * ((float) h / (float) preview.getHeight()));
        previewArea = { (getWidth() - d) / 2, 0, d, h };
    }

    void ImportWindow::paint (juce::Graphics& g)
    {
        g.fillAll (themeColour (*state, 0));

        if (preview.isValid())
            g.drawImage (preview, previewArea.toFloat(), juce::RectanglePlacement::centred);
        else
            background.draw (g, getLocalBounds());
    }
}
