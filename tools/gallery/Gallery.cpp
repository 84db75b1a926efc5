/*
 * Renders every registered view to PNG files for each theme and UI scale. `main` points the
 * configuration folders at a fresh temporary folder, starts the JUCE GUI, calls `run`, and then
 * deletes that folder. `run` builds each view through its factory, gives it the look-and-feel, and
 * delivers pending messages before and after taking the snapshot. Views add themselves during
 * static initialisation through the `View` constructor into the list returned by `getViews`. The
 * exit code is 2 on wrong usage and 1 if any view failed or a file could not be written.
 */
#include "Gallery.h"

#include <ui/toolkit/LookAndFeel.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

namespace juce
{
    // The Linux message loop's own step; JUCE keeps its declaration private.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace Gallery
{
    std::vector<Entry>& getViews()
    {
        // A function-local static is built on first call, so `View` objects in other files can
        // register safely whatever the order of static initialisation across files.
        static std::vector<Entry> views;
        return views;
    }

    View::View (const char* name, Factory factory)
    {
        // Within one file, the order of registration is the order of declaration. Across files, it
        // follows the unspecified order of static initialisation.
        getViews().push_back ({ name, std::move (factory) });
    }
}

namespace
{
    struct NamedScale
    {
        const char* name;
        float value;
    };

    // The names go into the file names, and the values go to `setUiScale`.
    constexpr NamedScale scales[] { { "S", 0.75f }, { "M", 1.0f }, { "L", 1.25f }, { "XL", 1.5f } };

    void dispatchPendingMessages()
    {
        // With `true` the call does not block, so the loop stops as soon as the queue is empty.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    void setEnvironment (const char* name, const juce::String& value)
    {
       #if JUCE_WINDOWS
        // Windows has no `setenv`. The POSIX call gets overwrite set to 1, so an inherited value
        // is replaced.
        _putenv_s (name, value.toRawUTF8());
       #else
        ::setenv (name, value.toRawUTF8(), 1);
       #endif
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // The file is deleted first because JUCE's `FileOutputStream` appends to an existing file,
        // which would leave stale bytes after the new image.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        // Returns false when the file cannot be opened or the PNG encoding fails.
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    int run (const juce::File& folder, const juce::String& filter)
    {
        if (! folder.createDirectory())
        {
            std::cerr << "Cannot create " << folder.getFullPathName() << "\n";
            return 1;
        }

        Local::State state;
        // A single look-and-feel, bound to the state, is reused for every view, so theme changes
        // through `state` reach it.
        LookAndFeel lookAndFeel (&state);
        int written = 0, failed = 0;

        for (const auto* themeName : { "Normal", "Modern" })
        {
            if (juce::String (themeName) == "Normal")
                state.applyTheme (Themes::Normal());
            else
                state.applyTheme (Themes::Modern());

            for (const auto& scale : scales)
            {
                state.setUiScale (scale.value);

                for (const auto& entry : Gallery::getViews())
                {
                    // Case-insensitive substring match, and an empty filter takes everything. For
                    // example, `bar` selects ImportBar, ShareBar, LibraryBar, LibraryBarEdited and
                    // BarFrame.
                    if (filter.isNotEmpty() && ! entry.name.containsIgnoreCase (filter))
                        continue;

                    auto view = entry.factory (state);

                    // A missing or zero-sized view is counted as failed, but the run goes on with
                    // the next one.
                    if (view == nullptr || view->getWidth() <= 0 || view->getHeight() <= 0)
                    {
                        std::cerr << entry.name << ": no view or an empty one\n";
                        ++failed;
                        continue;
                    }

                    view->setLookAndFeel (&lookAndFeel);
                    // Messages posted while building and attaching the look-and-feel are delivered
                    // before the snapshot, so asynchronous updates appear in the picture.
                    dispatchPendingMessages();

                    // The snapshot is taken at scale factor 1.0, because the UI scale is already
                    // in the component's pixel size.
                    const auto image = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
                    view->setLookAndFeel (nullptr);
                    view.reset();
                    // Messages posted during teardown are delivered before the next view is built.
                    dispatchPendingMessages();

                    // For example, `Buttons-Modern-XL.png`.
                    const auto file = folder.getChildFile (entry.name + "-" + themeName + "-" + scale.name + ".png");

                    if (! writePng (image, file))
                    {
                        std::cerr << "Cannot write " << file.getFullPathName() << "\n";
                        // Unlike a failed view, a write failure ends the whole run at once.
                        return 1;
                    }

                    ++written;
                }
            }
        }

        std::cout << written << " pictures in " << folder.getFullPathName() << "\n";
        // Any failed view makes the result 1, even when pictures were written.
        return failed == 0 ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "Usage: zelvano_gallery <output folder> [name filter]\n";
        return 2;
    }

    // The first argument is resolved against the current working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto filter = argc > 2 ? juce::String::fromUTF8 (argv[2]) : juce::String();

    // The gallery's settings and library live in a temporary home, never the user's.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("zelvano-gallery", {}, false);
    home.createDirectory();
    // These are set before JUCE starts, so code that reads them during the run sees the temporary
    // folder.
    setEnvironment ("XDG_CONFIG_HOME", home.getFullPathName());
    setEnvironment ("APPDATA", home.getFullPathName());
    setEnvironment ("ZELVANO_TEST_CONFIG_FOLDER", home.getFullPathName());

    int result = 0;

    {
        // The inner block ends JUCE before the temporary folder is deleted.
        const juce::ScopedJuceInitialiser_GUI juce;
        result = run (folder, filter);
    }

    // The folder is removed whatever `run` returned.
    home.deleteRecursively();
    return result;
}
