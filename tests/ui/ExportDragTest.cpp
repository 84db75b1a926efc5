/*
 * Checks the drag gestures that export a chord progression or a guide track. Each test calls an
 * Exports drag function on the fixture's state, and InspectingServices opens every offered file at
 * the moment the drag starts and records what it held. The tests then check the file's folder,
 * name and contents. They also check that an export replaces earlier exports and pictures in the
 * product folder while other files stay, and that no drag starts when there is no folder or the
 * render is refused.
 */
#include "UiFixture.h"

#include <engine/ProductDataFolder.h>
#include <ui/exports/FileDrag.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace
{
    /** What a file held at the moment its drag started. */
    struct DraggedFile
    {
        juce::File file;
        int midiNoteOns = -1;          // -1: not a readable MIDI file
        juce::String midiTrackName;
        double wavSampleRate = 0.0;    // 0: not a readable WAV file
        juce::int64 wavSamples = 0;
        // First sample of the first channel as a float, compared between the two WAV guide
        // settings to check how their levels relate.
        float wavFirstSample = 0.0f;
        // Bit depth and channel count from the WAV header, both left at zero when the file does
        // not read as WAV.
        unsigned int wavBits = 0, wavChannels = 0;
    };

    // Tries the file both as a one-track MIDI file and as a WAV file; an attempt that fails leaves
    // its fields at their sentinel values, so a WAV reports no MIDI data and the reverse.
    DraggedFile inspect (const juce::File& file)
    {
        DraggedFile seen;
        seen.file = file;

        juce::FileInputStream midiStream (file);
        juce::MidiFile midi;

        // Only a file with exactly one track counts; a MIDI file with more tracks keeps
        // midiNoteOns at -1.
        if (midiStream.openedOk() && midi.readFrom (midiStream) && midi.getNumTracks() == 1)
        {
            // Set to 0 before counting, so a readable track with no note-ons is told apart from an
            // unreadable file.
            seen.midiNoteOns = 0;

            for (const auto* holder : *midi.getTrack (0))
            {
                if (holder->message.isNoteOn())
                    ++seen.midiNoteOns;
                else if (holder->message.isTrackNameEvent())
                    seen.midiTrackName = holder->message.getTextFromTextMetaEvent();
            }
        }

        juce::WavAudioFormat wav;

        // The true argument lets the format delete the new stream if it cannot read it as WAV; on
        // success the reader owns the stream and the unique_ptr frees both.
        if (std::unique_ptr<juce::AudioFormatReader> reader { wav.createReaderFor (new juce::FileInputStream (file), true) })
        {
            seen.wavSampleRate = reader->sampleRate;
            seen.wavSamples = reader->lengthInSamples;
            seen.wavBits = reader->bitsPerSample;
            seen.wavChannels = reader->numChannels;

            juce::AudioBuffer<float> first (1, 1);
            // Reads one sample from the start of the file into the one-by-one buffer; the two
            // flags read the left channel only.
            reader->read (&first, 0, 1, 0, true, false);
            seen.wavFirstSample = first.getSample (0, 0);
        }

        return seen;
    }

    /** Reads every dragged file when the drag starts: a drag of a file still being written shows. */
    class InspectingServices : public FakeServices
    {
    public:
        // Inspects before handing on to FakeServices, so the contents are those at drag start; the
        // base call is what records the drag in drags.
        bool dragFilesOut (juce::Component& view, const juce::StringArray& files) override
        {
            for (const auto& path : files)
                seen.push_back (inspect (juce::File (path)));

            return FakeServices::dragFilesOut (view, files);
        }

        // One entry per dragged path, in drag order, across all drags until a test clears it.
        std::vector<DraggedFile> seen;
    };

    juce::Array<juce::File> exportFilesIn (const juce::File& folder)
    {
        // Lists only export kinds in the folder itself, not in subfolders, so a user file such as
        // notes.txt is never counted.
        return folder.findChildFiles (juce::File::findFiles, false, "*.mid;*.wav;*.jpg");
    }

    class ExportDragTest : public UiTest
    {
    protected:
        ExportDragTest()
        {
            source.setSize (100, 20);
        }

        // The component handed to every drag; tests check that this same pointer reaches the drag
        // service as the view.
        juce::Component source;
        DawInfo dawInfo;
        // Holds both the drags recorded by the base service and the files inspected at each drag
        // start.
        InspectingServices drags;
    };
}

TEST_F (ExportDragTest, ChordProgressionDragsTheFinishedFileOfTheCurrentArrangement)
{
    state.global->arrangement.setName ("Drag Song");

    auto& liveTrack = state.getMidiTrack();
    // The published pointer and the event count of both buffers are taken before the export, to
    // show afterwards that the export built its own sequence and left the live track alone.
    const auto* publishedBefore = liveTrack.published.load();
    const auto liveEvents = liveTrack.buffers[0].getNumEvents() + liveTrack.buffers[1].getNumEvents();

    ASSERT_TRUE (Exports::dragChordProgression (state, source));

    ASSERT_EQ (drags.drags.size(), 1u);
    EXPECT_EQ (drags.drags[0].view, &source);
    ASSERT_EQ (drags.seen.size(), 1u);

    const auto& seen = drags.seen[0];
    // The file goes straight into the product data folder, with no subfolder.
    EXPECT_EQ (seen.file.getParentDirectory(), getProductDataFolder());
    EXPECT_TRUE (seen.file.getFileName().startsWith ("Drag Song Chord Progression - "));
    // The MIDI track name equals the file stem, so the arrangement name and the time text appear
    // in both.
    EXPECT_EQ (seen.midiTrackName, seen.file.getFileNameWithoutExtension());
    EXPECT_GT (seen.midiNoteOns, 0) << "the default progressions were complete when the drag started";

    // The audio thread's buffers are not the export's.
    EXPECT_EQ (liveTrack.published.load(), publishedBefore);
    EXPECT_EQ (liveTrack.buffers[0].getNumEvents() + liveTrack.buffers[1].getNumEvents(), liveEvents);
}

TEST_F (ExportDragTest, GuideTrackTakesTheFormOfTheGuideSettingAndReplacesEarlierExports)
{
    // The DAW's rate sets the WAV rate, so expectedSamples renders the same arrangement at 22050
    // Hz and the current tempo; both WAV cases are checked against this length.
    dawInfo.sampleRate.store (22050.0);
    const auto folder = getProductDataFolder();
    const auto expectedSamples = state.global->arrangement.renderGuideTrack (22050.0, dawInfo.global->bpm.load(), false)
                                     .getNumSamples();

    struct Case { const char* guide; const char* extension; };
    const Case cases[] { { "midi1", ".mid" }, { "midi2", ".mid" }, { "wav1", ".wav" }, { "wav2", ".wav" } };

    std::map<juce::String, DraggedFile> byGuide;

    for (const auto& c : cases)
    {
        // An earlier export and a picture go; the user's other files stay.
        folder.getChildFile ("earlier.jpg").replaceWithText ("old picture");
        folder.getChildFile ("notes.txt").replaceWithText ("mine");

        state.global->settings.setGuide (c.guide);
        // Cleared so that seen[0] is this case's drag.
        drags.seen.clear();

        ASSERT_TRUE (Exports::dragGuideTrack (state, dawInfo, source)) << c.guide;
        ASSERT_EQ (drags.seen.size(), 1u);

        // Copies the inspection into the map and binds to the map entry, which stays valid as
        // later cases add nodes.
        const auto& seen = byGuide[c.guide] = drags.seen[0];
        EXPECT_TRUE (seen.file.getFileName().startsWith ("Zelvano Guide Track - ")) << c.guide;
        EXPECT_EQ (seen.file.getFileExtension(), c.extension) << c.guide;
        // Exactly one export file remains: the new one. The previous case's export and earlier.jpg
        // are gone.
        EXPECT_EQ (exportFilesIn (folder), juce::Array<juce::File> { seen.file }) << c.guide;
        EXPECT_TRUE (folder.getChildFile ("notes.txt").existsAsFile());

        if (juce::String (c.extension) == ".wav")
        {
            EXPECT_EQ (seen.wavSampleRate, 22050.0);
            EXPECT_EQ (seen.wavChannels, 1u);
            EXPECT_EQ (seen.wavBits, 16u);
            EXPECT_EQ (seen.wavSamples, (juce::int64) expectedSamples);
        }
        else
        {
            EXPECT_GT (seen.midiNoteOns, 0) << c.guide;
        }
    }

    // Outlines hold fewer notes than filled clusters; the full range maps the half range's level v to 2v - 1.
    EXPECT_LT (byGuide["midi2"].midiNoteOns, byGuide["midi1"].midiNoteOns);
    // A positive half-range level keeps the 2v - 1 check from passing on two zero samples; the
    // tolerance allows for 16-bit rounding of both values.
    EXPECT_GT (byGuide["wav2"].wavFirstSample, 0.0f);
    EXPECT_NEAR (byGuide["wav1"].wavFirstSample, 2.0f * byGuide["wav2"].wavFirstSample - 1.0f, 1.0f / 4096.0f);
}

TEST_F (ExportDragTest, NothingIsDraggedWithoutAFolderOrAFinishedFile)
{
    state.global->settings.setGuide ("wav1");

    {
        // No absolute base for the product folder.
        zelvano::test::ScopedEnvironment noFolder;
        // A relative configuration folder gives no absolute base, so getProductDataFolder returns
        // an empty File until the scope restores the environment.
        noFolder.set (zelvano::test::configurationFolderVariable, "relative");
        ASSERT_EQ (getProductDataFolder(), juce::File());

        EXPECT_FALSE (Exports::dragChordProgression (state, source));
        EXPECT_FALSE (Exports::dragGuideTrack (state, dawInfo, source));
    }

    // The longest arrangement at the slowest tempo and a high rate: the render refuses it.
    const Arrangement longest ("Longest", 0, std::vector<int> ((size_t) Arrangement::maxBlocks, BlockType::Chorus),
                               std::vector<int> ((size_t) BlockType::count, Length::Thirtytwo));
    ASSERT_EQ (state.global->setShareKey (longest.encodeShareKey (Arrangement::ownComment)), 0);

    // Sets the tempo to 12 and keeps the old value so it can be put back after the refused export.
    const auto previousTempo = dawInfo.global->bpm.exchange (12.0);
    dawInfo.sampleRate.store (192000.0);

    EXPECT_FALSE (Exports::dragGuideTrack (state, dawInfo, source));
    dawInfo.global->bpm.store (previousTempo);

    // None of the three refusals started a drag.
    EXPECT_TRUE (drags.drags.empty());
    // Nor did any of them leave an export file in the product folder.
    EXPECT_TRUE (exportFilesIn (getProductDataFolder()).isEmpty());
}
