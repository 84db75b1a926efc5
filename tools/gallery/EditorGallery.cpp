/*
 * Registers six gallery views, each of which builds a whole plug-in editor over a fresh processor
 * and switches it to one view. The factory from `page` captures which view is wanted and builds an
 * `EditorPage` on demand. Each page seeds the processor with fixed meter levels and a track name
 * before the editor exists. It also changes the shared `sendMidi` flag and puts the saved value
 * back only after its editor is destroyed, so the next page starts from the earlier setting.
 */
#include "Gallery.h"

#include <engine/EventIds.h>
#include <ui/editor/ZelvanoAudioProcessorEditor.h>

namespace
{
    // Which view the editor opens. `collapsed` also sets the processor's collapsed state, and only
    // `home` and `chords` turn `sendMidi` on.
    enum class Shown
    {
        home,
        import,
        share,
        chords,
        collapsed,
        about
    };

    /** The whole window of a plug-in instance of its own, in one of its views. The page puts back the
        process-wide switches it changes, so the pages drawn after it see the defaults. */
    class EditorPage : public juce::Component
    {
    public:
        // The processor values, the collapsed state and the flag are all set before the editor is
        // constructed, so whatever the editor reads while it is built already holds them.
        EditorPage (Local::State& s, Shown shown)
            : galleryState (s),
              savedSend (s.global->sendMidi.load())
        {
            processor.dawInfo.inputLevel.store (0.55f);
            processor.dawInfo.outputLevel.store (0.8f);
            processor.dawInfo.chordIndicator.store (1.0f);
            processor.dawInfo.setTrackName ("Rhythm Guitar");
            processor.state.setCollapsed (shown == Shown::collapsed);
            galleryState.global->sendMidi.store (shown == Shown::chords || shown == Shown::home);

            editor = std::make_unique<ZelvanoAudioProcessorEditor> (processor);
            auto& main = editor->getMainWindow();

            switch (shown)
            {
                case Shown::import:
                    main.showImport();
                    // The key field gets the text of the last stored arrangement, or stays empty
                    // when none is stored. The `true` sends the change message, as typing would.
                    editor->getTopBar().importBar.keyField.setText (galleryState.global->storedArrangements.empty()
                                                                        ? juce::String()
                                                                        : galleryState.global->storedArrangements.back().text,
                                                                    true);
                    break;
                case Shown::share:  main.showExport(); break;
                case Shown::chords: main.showMidi(); break;
                // The about view has no method on the main window here, so it is reached by firing
                // an event through the global event bus.
                case Shown::about:  Events::fire (galleryState.global->events, EventIds::goToAbout); break;
                case Shown::home:
                case Shown::collapsed:
                    main.showHome();
                    break;
            }

            addAndMakeVisible (*editor);
            // The page takes the editor's own size, so the snapshot covers exactly the editor
            // window.
            setSize (editor->getWidth(), editor->getHeight());
        }

        ~EditorPage() override
        {
            // The editor is destroyed explicitly before the flag is restored, so its teardown
            // still sees the page's value.
            editor.reset();
            galleryState.global->sendMidi.store (savedSend);
        }

    private:
        Local::State& galleryState;
        // Read in the initialiser list, before the constructor body overwrites the flag.
        const bool savedSend;
        // Declared before `editor`, so by the reverse order of member destruction the processor
        // outlives the editor built on it.
        ZelvanoAudioProcessor processor;
        std::unique_ptr<ZelvanoAudioProcessorEditor> editor;
    };

    Gallery::Factory page (Shown shown)
    {
        // `shown` is captured by value, so each factory keeps its own view.
        return [shown] (Local::State& state) { return std::make_unique<EditorPage> (state, shown); };
    }

    // These statics register during static initialisation, in this order within the file.
    const Gallery::View home { "EditorHome", page (Shown::home) };
    const Gallery::View import { "EditorImport", page (Shown::import) };
    const Gallery::View share { "EditorShare", page (Shown::share) };
    const Gallery::View chords { "EditorChords", page (Shown::chords) };
    const Gallery::View collapsed { "EditorCollapsed", page (Shown::collapsed) };
    const Gallery::View about { "EditorAbout", page (Shown::about) };
}
