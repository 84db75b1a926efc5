/*
 * Shows a decorated copy of a rendered arrangement picture, centred at full height, and exports it
 * as a JPEG by drag or through a save dialog. setPicture keeps the plain render; decoratePicture
 * decorates a copy with the "username" setting and the arrangement name, then resized recomputes
 * pictureArea from it. A press inside pictureArea first deletes earlier drag files, then writes a
 * complete JPEG into the product data folder, and only then starts the drag. Every release arms a
 * 15 second timer that deletes the drag files. saveImage proposes a name on the desktop, or in the
 * home folder, and writes to the chosen path.
 */
#include "ExportWindow.h"

#include "ArrangementPicture.h"

#include <engine/ProductDataFolder.h>
#include <platform/Shell.h>
#include <platform/SystemFolders.h>
#include <ui/toolkit/Scale.h>
#include <ui/toolkit/Services.h>
#include <ui/toolkit/ThemeColours.h>
#include <ui/toolkit/Typefaces.h>

namespace Components
{
    namespace
    {
        const juce::String fallbackFileName { "Arrangement" };

        // Below the usual limit of 255 bytes for a file name, with room for the extension.
        constexpr int maxFileNameLength = 240;

        // The width that keeps the aspect ratio at the given height: an 800 x 200 image at height
        // 100 gives 400. It is 0 for an invalid or zero-height image, and never more than 1e6.
        int getPictureAreaWidth (const juce::Image& image, int height)
        {
            if (! image.isValid() || image.getHeight() <= 0)
                return 0;

            return (int) juce::jlimit (0.0f, 1.0e6f, (float) image.getWidth() * ((float) height / (float) image.getHeight()));
        }
    }

    ExportWindow::ExportWindow (Local::State& s, TopBar* bar)
        : ZVComponent (&s),
          topBar (bar)
    {
    }

    ExportWindow::~ExportWindow()
    {
        unsubscribeFromEvents();
        // Stopping the timer here means no cleanup callback can reach a window that is being
        // destroyed.
        stopTimer();
    }

    void ExportWindow::setPicture (const juce::Image& rendered)
    {
        picture = rendered;
        decoratePicture();
    }

    void ExportWindow::decoratePicture()
    {
        // Decorating a copy keeps picture plain, so each call starts from the render instead of
        // drawing over an earlier decoration.
        decoratedPicture = picture.isValid() ? picture.createCopy() : juce::Image();
        ArrangementPicture::decorate (decoratedPicture, *state, state->global->settings.getUserName(),
                                      state->global->arrangement.getName());
        // The decorated picture's size can change, so pictureArea is laid out again before the
        // repaint.
        resized();
        repaint();
    }

    void ExportWindow::resized()
    {
        const auto h = getHeight();
        const auto d = getPictureAreaWidth (decoratedPicture, h);
        // Centred across the width, which may give a negative x: a view 300 wide and a picture 400
        // wide give x = -50. With no picture the area is empty, so the hover overlay and presses
        // find nothing.
        pictureArea = d > 0 ? juce::Rectangle<int> ((getWidth() - d) / 2, 0, d, h) : juce::Rectangle<int>();
    }

    void ExportWindow::paint (juce::Graphics& g)
    {
        g.fillAll (themeColour (*state, 0));

        if (decoratedPicture.isValid() && ! g.getClipBounds().isEmpty())
            g.drawImage (decoratedPicture, pictureArea.toFloat(), juce::RectanglePlacement::centred);

        // The overlay needs the pointer inside pictureArea and over this component or one of its
        // children.
        if (pictureArea.contains (getMouseXYRelative()) && isMouseOver (true))
        {
            const auto s = Scale::of (*state);
            g.setColour (themeColour (*state, 7));
            g.drawRect (pictureArea.toFloat(), 1.5f * s);

            const auto font = makeFont (robotoRegular(), 16.0f * s);
            // The label strip is as wide as the padded text, rounded up, and 16 units tall at the
            // picture's bottom-left corner.
            const auto labelWidth = std::ceil (font.getStringWidthFloat (" Drag and drop Arrangement as an Image! "));
            g.fillRect (juce::Rectangle<float> ((float) pictureArea.getX(), (float) pictureArea.getBottom() - 16.0f * s,
                                                labelWidth, 16.0f * s));
            g.setColour (themeColour (*state, 0));
            g.setFont (font);
            g.drawText (" Drag and drop Arrangement as an Image!", pictureArea, juce::Justification::bottomLeft, true);
        }
    }

    juce::String ExportWindow::makeFileName (const juce::String& keyText)
    {
        juce::String name;

        // Only ASCII letters and digits, "$" and "_" survive, so dots and path separators are
        // dropped: "My key/1.x" gives "Mykey1x".
        for (auto c : keyText)
            if ((c < 128 && juce::CharacterFunctions::isLetterOrDigit (c)) || c == '$' || c == '_')
                name << juce::String::charToString (c);

        // An empty result, or one longer than 240 characters, becomes "Arrangement".
        if (name.isEmpty() || name.length() > maxFileNameLength)
            return fallbackFileName;

        return name;
    }

    juce::File ExportWindow::getDragFile (const juce::String& keyText)
    {
        const auto folder = getProductDataFolder();

        // An invalid folder's children would lie at the file-system root.
        if (folder == juce::File() || ! folder.isDirectory())
            return {};

        const auto file = folder.getChildFile (makeFileName (keyText) + ".jpg");
        // This checks again that the file lies directly in the folder, not below or outside it.
        return file.getParentDirectory() == folder ? file : juce::File();
    }

    bool ExportWindow::writeJpeg (const juce::File& target) const
    {
        if (target == juce::File() || ! decoratedPicture.isValid())
            return false;

        const auto image = decoratedPicture;

        // The helper writes the stream through a temporary file that then replaces target; its
        // result is the method's result.
        return Platform::replaceFileThroughTemporary (target, [&image] (juce::OutputStream& out)
        {
            juce::JPEGImageFormat format;
            return format.writeImageToStream (image, out);
        }, 32768);
    }

    void ExportWindow::clearDragImages()
    {
        // Only files that still exist, are not symbolic links and end in jpg are deleted. The list
        // is cleared either way, so a file that could not be removed is forgotten.
        for (const auto& file : dragFiles)
            if (file.existsAsFile() && ! file.isSymbolicLink() && file.hasFileExtension ("jpg"))
                file.deleteFile();

        dragFiles.clear();
    }

    void ExportWindow::mouseDown (const juce::MouseEvent& e)
    {
        if (! pictureArea.contains (e.getPosition()))
            return;

        // Files from earlier presses go first. Because the name comes from the key text, the same
        // path is usually deleted here and then written again below.
        clearDragImages();

        // With no provider the key text is empty, and the name falls back to "Arrangement".
        const auto file = getDragFile (keyTextProvider != nullptr ? keyTextProvider() : juce::String());

        // The file is complete before the drag starts; a failed write starts none and leaves nothing.
        if (file == juce::File() || ! writeJpeg (file))
            return;

        // Repeated presses with the same key text add the path only once.
        dragFiles.addIfNotAlreadyThere (file);
        Services::get().dragFilesOut (*this, { file.getFullPathName() });
    }

    void ExportWindow::mouseUp (const juce::MouseEvent&)
    {
        // The timer starts on every release, even when no drag began; starting it again restarts
        // the 15 second wait.
        startTimer (15000);
    }

    void ExportWindow::timerCallback()
    {
        clearDragImages();
        // The cleanup runs once per release, not repeatedly.
        stopTimer();
    }

    void ExportWindow::saveImage()
    {
        // Without a desktop folder the dialog starts in the home folder, still proposing the name.
        auto folder = Platform::getDesktopFolder();

        if (folder == juce::File())
            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

        const auto name = makeFileName (keyTextProvider != nullptr ? keyTextProvider() : juce::String());
        const auto start = folder == juce::File() ? juce::File() : folder.getChildFile (name).withFileExtension ("jpg");

        // If the window is deleted before the dialog answers, the callback finds a null pointer
        // and writes nothing.
        juce::Component::SafePointer<ExportWindow> self (this);
        Services::get().chooseFileToSave (*this, "Save Arrangement Image As...", start, "*.jpg",
                                          [self] (const juce::File& chosen)
        {
            // Only the lower-case ending counts, as the filter shows it.
            if (self != nullptr && chosen.getFullPathName().endsWith (".jpg"))
                self->writeJpeg (chosen);
        });
    }
}
