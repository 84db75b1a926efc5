/*
 * Tests the arrangement picture renderer and the export window that drags, saves and names its
 * JPEG files. The picture must keep one size and look at every UI scale and leave the live
 * instance untouched. It must also render an arrangement that is not current. The window must name
 * files from a filtered share key and write them only into the product folder. It must delete only
 * its own files and save only to lower-case .jpg choices. CheckingServices records whether each
 * dragged file was already a full picture when its drag began.
 */
#include "ArrangementFixture.h"

#include <ui/arrangement/ArrangementPicture.h>
#include <ui/arrangement/ExportWindow.h>
#include "FakeServices.h"

using Components::ArrangementPicture;
using Components::ExportWindow;

namespace
{
    /** The fake services, also checking at drag time that each file is a complete picture. */
    struct CheckingServices : public FakeServices
    {
        // Loads each file as the drag starts and records whether it decodes to the full picture
        // size, so a partial or unreadable file shows as false. It then passes on to the base,
        // which records the drag.
        bool dragFilesOut (juce::Component& view, const juce::StringArray& files) override
        {
            for (const auto& path : files)
            {
                const auto image = juce::ImageFileFormat::loadFrom (juce::File (path));
                completeAtDrag.push_back (image.getWidth() == ArrangementPicture::width
                                          && image.getHeight() == ArrangementPicture::height);
            }

            return FakeServices::dragFilesOut (view, files);
        }

        std::vector<bool> completeAtDrag;
    };

    // Compares every third pixel in each direction, a ninth of the pixels, which is still enough
    // to tell these renders apart on a 2140 by 280 picture.
    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); y += 3)
            for (int x = 0; x < a.getWidth(); x += 3)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

class ArrangementPictureTest : public ArrangementFixture
{
protected:
    ArrangementPictureTest()
    {
        // Four blocks give the current picture content that differs from the one-Chorus
        // arrangement rendered later.
        setArrangement ({ BlockType::Intro, BlockType::Verse, BlockType::Chorus, BlockType::Outro });
    }

    CheckingServices checkingServices;
};

TEST_F (ArrangementPictureTest, IsTheSameSizeAndLookAtEveryScale)
{
    juce::Image first;

    // The first scale's render is kept, and each later one must match it.
    for (const auto scale : { 0.75f, 1.0f, 1.25f, 1.5f })
    {
        state->setUiScale (scale);
        const auto picture = ArrangementPicture::renderCurrent (*state);
        EXPECT_EQ (picture.getWidth(), 2140) << scale;
        EXPECT_EQ (picture.getHeight(), 280) << scale;

        if (first.isValid())
            EXPECT_TRUE (sameImages (first, picture)) << scale;
        else
            first = picture;
    }
}

TEST_F (ArrangementPictureTest, RenderLeavesTheLiveInstanceAlone)
{
    state->setPartMute (BlockType::Verse, { true, 1.0, 3.0, 4.0 });
    state->setArrangementMute ({ false, 2.0, 10.0, 16.0 });
    state->setPartPointerState (BlockType::Chorus, 1);
    state->setHue (0.375f);
    state->global->settings.setColourCoded (true);

    const auto before = state->toValueTree();
    const auto keyBefore = state->global->getShareKey();
    const auto modifiedBefore = state->global->arrangement.isModified();
    int reloads = 0;
    Events::Subscriber watcher;

    // One watcher counts reloadBlocks and arrangement on both the instance's and the global event
    // maps, and rendering must fire neither.
    for (const auto& id : { EventIds::reloadBlocks, EventIds::arrangement })
    {
        Events::subscribe (state->events, id, watcher, [&reloads] { ++reloads; });
        Events::subscribe (state->global->events, id, watcher, [&reloads] { ++reloads; });
    }

    const auto picture = ArrangementPicture::renderCurrent (*state);

    EXPECT_TRUE (state->toValueTree().isEquivalentTo (before));
    EXPECT_EQ (state->global->getShareKey(), keyBefore);
    EXPECT_EQ (state->global->arrangement.isModified(), modifiedBefore);
    EXPECT_EQ (state->getPartPointerState (BlockType::Chorus), 1);
    EXPECT_EQ (reloads, 0);

    // Every part unmuted and in the one block colour, whatever the hue and the colour coding.
    state->setHue (0.0f);
    state->setPartMute (BlockType::Verse, MuteMask::spanning (4.0));
    state->global->settings.setColourCoded (false);
    // If the hue, the verse mute or the colour coding reached the picture, this render would
    // differ from the first one.
    EXPECT_TRUE (sameImages (picture, ArrangementPicture::renderCurrent (*state)));
}

TEST_F (ArrangementPictureTest, RendersAGivenArrangementWithoutMakingItCurrent)
{
    const Arrangement other ("Other", 0, { BlockType::Chorus }, std::vector<int> (8, Length::Four));
    const auto keyBefore = state->global->getShareKey();

    const auto picture = ArrangementPicture::render (*state, other.getSnapshot(), other.getGenre());

    EXPECT_EQ (picture.getWidth(), 2140);
    EXPECT_EQ (state->global->getShareKey(), keyBefore);
    // A lone Chorus block draws differently from the current four blocks, which shows that the
    // given arrangement was the one rendered.
    EXPECT_FALSE (sameImages (picture, ArrangementPicture::renderCurrent (*state)));
}

TEST_F (ArrangementPictureTest, FileNamesKeepOnlyKeyCharacters)
{
    struct Case { const char* key; const char* name; };

    // Letters, digits, '$' and '_' survive, while separators, dots, spaces, reserved punctuation
    // and non-ASCII characters are dropped. A name left empty becomes "Arrangement", as with
    // "../..//".
    const Case cases[] {
        { "Song$Zelvano$101$0$abc$xyz$BAND", "Song$Zelvano$101$0$abc$xyz$BAND" },
        { "My_Song$Z$1",                     "My_Song$Z$1" },
        { "../../etc/passwd",                "etcpasswd" },
        { "a/b\\c:d*e?f\"g<h>i|j k.l",       "abcdefghijkl" },
        { "",                                "Arrangement" },
        { "../..//",                         "Arrangement" },
        { "\xc3\xa9t\xc3\xa9",               "t" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ExportWindow::makeFileName (juce::String::fromUTF8 (c.key)), juce::String (c.name)) << c.key;

    // An over-long key also falls back to the default name.
    EXPECT_EQ (ExportWindow::makeFileName (juce::String::repeatedString ("a", 5000)), "Arrangement");

    const auto file = ExportWindow::getDragFile ("../../x");
    // Even a key that climbs with "../" gives a file directly in the product folder.
    EXPECT_EQ (file.getParentDirectory(), getProductFolder());
}

TEST_F (ArrangementPictureTest, DragsACompleteJpegAndClearsOnlyItsOwnFiles)
{
    ExportWindow window (*state, nullptr);
    window.setBounds (0, 0, 1500, 140);   // the picture fills the height, centred with room at both sides
    window.keyTextProvider = [] { return juce::String ("Song$Zelvano$1"); };
    window.setPicture (ArrangementPicture::renderCurrent (*state));
    ASSERT_FALSE (window.getPictureArea().isEmpty());

    const auto folder = getProductFolder();
    const auto userFile = folder.getChildFile ("Holiday.jpg");
    userFile.replaceWithText ("not ours");
    const auto folderNamedJpg = folder.getChildFile ("Album.jpg");
    folderNamedJpg.createDirectory();

    const auto centre = window.getPictureArea().getCentre().toFloat();
    // Down, up and down again start two drags of the same key-named file, each checked as complete
    // when it starts.
    window.mouseDown (mouseAt (window, centre.x, centre.y));
    window.mouseUp (mouseAt (window, centre.x, centre.y));
    window.mouseDown (mouseAt (window, centre.x, centre.y));

    ASSERT_EQ (checkingServices.drags.size(), 2u);
    EXPECT_EQ (checkingServices.drags[0].files, juce::StringArray (folder.getChildFile ("Song$Zelvano$1.jpg").getFullPathName()));
    EXPECT_EQ (checkingServices.drags[0].view, &window);
    EXPECT_EQ (checkingServices.completeAtDrag, (std::vector<bool> { true, true }));
    // Album.jpg is a folder, which findFiles skips, so the two are the drag file and Holiday.jpg.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.jpg").size(), 2);   // ours and the user's

    window.clearDragImages();
    // clearDragImages removes the drag file but leaves the user's file and the folder that has a
    // .jpg name.
    EXPECT_FALSE (folder.getChildFile ("Song$Zelvano$1.jpg").exists());
    EXPECT_TRUE (userFile.existsAsFile());
    EXPECT_TRUE (folderNamedJpg.isDirectory());

    // A press outside the picture starts nothing.
    window.mouseDown (mouseAt (window, 5, 70));
    EXPECT_EQ (checkingServices.drags.size(), 2u);
}

TEST_F (ArrangementPictureTest, NoProductFolderWritesNothingAndStartsNoDrag)
{
    ExportWindow window (*state, nullptr);
    window.setBounds (0, 0, 1070, 140);
    window.setPicture (ArrangementPicture::renderCurrent (*state));

    // No absolute base for the configuration folder. Whatever the process writes under the relative
    // home meanwhile lands in the test's own folder.
    const auto savedDirectory = juce::File::getCurrentWorkingDirectory();
    // The working directory moves to the test's temporary folder so anything written relative to
    // it stays there, and it is restored after the scoped variable ends.
    home.folder.setAsCurrentWorkingDirectory();

    {
        zelvano::test::ScopedEnvironment noFolder;
        noFolder.set (zelvano::test::configurationFolderVariable, "relative");

        const auto centre = window.getPictureArea().getCentre().toFloat();
        // With a relative configuration folder there is no product folder, so the press must
        // neither drag nor write.
        window.mouseDown (mouseAt (window, centre.x, centre.y));
    }

    savedDirectory.setAsCurrentWorkingDirectory();

    EXPECT_TRUE (checkingServices.drags.empty());
    // The relative base must not fall back to the file system's root either.
    EXPECT_FALSE (juce::File ("/Arrangement.jpg").exists());
    // An empty File as the target fails instead of writing.
    EXPECT_FALSE (window.writeJpeg (juce::File()));
}

TEST_F (ArrangementPictureTest, SaveWritesOnlyLowerCaseJpgChoices)
{
    ExportWindow window (*state, nullptr);
    window.setBounds (0, 0, 1070, 140);
    window.keyTextProvider = [] { return juce::String ("Song$Z$1"); };
    window.setPicture (ArrangementPicture::renderCurrent (*state));

    struct Case { const char* name; bool written; };
    const Case cases[] { { "Song.jpg", true }, { "Song.JPG", false }, { "Song.png", false } };

    for (const auto& c : cases)
    {
        // Each pass opens a fresh save dialog, checks what it offers and answers it with the
        // case's file. Only the lower-case .jpg extension is written, and the file is deleted so
        // the next case starts clean.
        window.saveImage();
        ASSERT_FALSE (checkingServices.saveDialogs.empty());
        const auto& dialog = checkingServices.saveDialogs.back();
        EXPECT_EQ (dialog.title, "Save Arrangement Image As...");
        EXPECT_EQ (dialog.filePatterns, "*.jpg");
        EXPECT_EQ (dialog.start.getFileName(), "Song$Z$1.jpg");

        const auto target = home.folder.getChildFile (c.name);
        checkingServices.answerSaveDialog (target);
        EXPECT_EQ (target.existsAsFile(), c.written) << c.name;
        target.deleteFile();
    }
}
