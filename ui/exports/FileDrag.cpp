/*
 * Turns an export into a drag out of the window. Each public function first clears the earlier
 * temporary exports, then writes one file into the product data folder through the export
 * functions. It then passes that file's full path to the services' drag-out, starting from the
 * given component. A drag starts only when the export reports both an ok status and a file, so a
 * failed or refused write returns false and nothing is dragged.
 */
#include "FileDrag.h"

#include "ExportFiles.h"

#include <engine/ProductDataFolder.h>
#include <ui/toolkit/Services.h>

namespace Exports
{
    namespace
    {
        bool dragWrittenFile (const Result& written, juce::Component& source)
        {
            // wasWritten needs both an ok status and a non-empty file, so a failed export stops
            // here before the services are asked for anything.
            if (! written.wasWritten())
                return false;

            return Components::Services::get().dragFilesOut (source, juce::StringArray (written.file.getFullPathName()));
        }
    }

    bool dragChordProgression (Local::State& state, juce::Component& source)
    {
        state.deleteTemporaryFiles();

        // A copy: the export's build must not rebuild rows or buffers that the audio thread reads.
        const auto track = state.copyMidiTrack();
        const auto written = exportChordProgression (getProductDataFolder(), *track, state.global->arrangement,
                                                     juce::Time::getCurrentTime());
        return dragWrittenFile (written, source);
    }

    bool dragGuideTrack (Local::State& state, const DawInfo& dawInfo, juce::Component& source)
    {
        state.deleteTemporaryFiles();

        const auto guide = state.global->settings.getGuide();
        const auto folder = getProductDataFolder();
        const auto now = juce::Time::getCurrentTime();
        const auto& arrangement = state.global->arrangement;

        // The setting must equal one of the four forms exactly; any other value, empty included,
        // falls through to false with nothing exported.
        if (guide == "midi1" || guide == "midi2")
            return dragWrittenFile (exportGuideTrackMidi (folder, arrangement, guide == "midi2", now), source);

        // The rate is the instance's and the tempo is the host's, each read once at the moment of
        // the drag.
        if (guide == "wav1" || guide == "wav2")
            return dragWrittenFile (exportGuideTrackWav (folder, arrangement, dawInfo.sampleRate.load(),
                                                         dawInfo.global->bpm.load(), guide == "wav2", now),
                                    source);

        return false;
    }
}
