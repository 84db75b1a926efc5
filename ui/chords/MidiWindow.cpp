/*
 * Shows the chord row chosen in the chord bar as a piano roll of key rows and chord cells. The
 * constructor makes the key rows once and sends their clicks to placeChord. rebuildCells, run from
 * the constructor and on "MidiWindow" and "Arrangement", reads the row shown, copies the
 * instance's track, makes a cell for each chord that starts inside the part and refreshes the
 * keys. resized lays out keys and cells from the window's size, and paintOverChildren draws the
 * pattern's end and the play position over them.
 */
#include "MidiWindow.h"

#include "ChordEdits.h"
#include "ChordGrid.h"

#include <engine/EventIds.h>
#include <ui/toolkit/ThemeColours.h>

namespace Components
{
    MidiWindow::MidiWindow (Local::State& instanceState, DawInfo* info)
        : ZVComponent (&instanceState),
          dawInfo (info)
    {
        keys.reserve (ChordGrid::numKeys);

        for (int i = 0; i < ChordGrid::numKeys; ++i)
        {
            // Key i holds note lowestNote + i; getKey undoes this by subtracting lowestNote.
            auto key = std::make_unique<KeyComponent> (instanceState, ChordGrid::lowestNote + i);
            key->onClick = [this] (int note, int bar) { placeChord (note, bar); };
            addAndMakeVisible (*key);
            keys.push_back (std::move (key));
        }

        rebuildCells();
        subscribeToEvents();
    }

    MidiWindow::~MidiWindow()
    {
        unsubscribeFromEvents();
    }

    void MidiWindow::subscribeToEvents()
    {
        for (const auto& id : { EventIds::midiWindow, EventIds::arrangement })
            Events::subscribe (state->global->events, id, subscriber, [this] { rebuildCells(); });
    }

    KeyComponent* MidiWindow::getKey (int note) const
    {
        const auto index = note - ChordGrid::lowestNote;
        // A note outside the key rows gives nullptr.
        return juce::isPositiveAndBelow (index, (int) keys.size()) ? keys[(size_t) index].get() : nullptr;
    }

    void MidiWindow::rebuildCells()
    {
        const auto shown = state->global->chordRowShown.load();
        // An invalid row value falls back to Intro, so the track index below stays in range.
        row = isValidBlockType (shown) ? shown : BlockType::Intro;

        const auto partBars = ChordEdits::getPartBars (*state, row);

        // A copy: the host may replace the instance's track from another thread while this reads it.
        const auto track = state->copyMidiTrack();
        const auto& chords = track->rows[(size_t) row].chords;
        // Kept so getPlayLineX can place the play line between rebuilds without reading the track
        // again.
        patternSpan = ChordEdits::getPatternSpan (track->rows[(size_t) row]);

        // Destroying the old cells also takes them out of this component.
        cells.clear();
        cells.reserve (chords.size());

        for (size_t i = 0; i < chords.size(); ++i)
        {
            const auto& chord = *chords[i];

            // Chords past the end of a shortened part stay in the track but get no cell.
            if (! (chord.pos.load() < partBars))
                continue;

            MidiChordComponent::Chord shownChord;
            // The index in the full chord list, skipped chords included, so edits find the same
            // chord in the track.
            shownChord.chordIndex = (int) i;
            shownChord.row = row;
            shownChord.quality = chord.getQuality();
            shownChord.root = ChordEdits::getRoot (chord);
            shownChord.startBar = ChordEdits::getStartBar (chord);
            shownChord.lengthBars = ChordEdits::getLengthBars (chord, partBars);
            // Counts every chord of the row, including those past the part's end that get no cell.
            shownChord.numChordsInRow = (int) chords.size();

            auto cell = std::make_unique<MidiChordComponent> (*state, dawInfo, shownChord);
            // Placed now, since resized runs only when the window's size changes.
            cell->updateBounds (getWidth(), getHeight());
            addAndMakeVisible (*cell);
            cells.push_back (std::move (cell));
        }

        // The keys re-read the part's bars for the row now shown, so their shading matches the
        // cells.
        for (auto& key : keys)
            key->refresh();

        repaint();
    }

    void MidiWindow::placeChord (int note, int bar)
    {
        // The row is read now: with "UI Sync" off another window may have chosen another row.
        ChordEdits::placeChord (*state, dawInfo, row, note, bar);
    }

    std::optional<float> MidiWindow::getPlayLineX() const
    {
        // No host info or a row that is not playing means no line.
        if (dawInfo == nullptr || ! ChordEdits::isRowPlaying (*state, dawInfo, row))
            return {};

        const auto p = ChordEdits::getPositionInPattern (dawInfo->blockPosition.load(), patternSpan);

        // A negative position means there is nothing to draw on the pattern.
        if (p < 0.0)
            return {};

        const auto x0 = (double) ChordGrid::getGridStart (state->getUiScale());
        // Example: a grid start of 40, bar width 30 and position 2.5 give 40 + 75 - 1.5 = 113.5,
        // so the 3-pixel line covers 113.5 to 116.5 and is centred on the position; the clamp
        // bounds huge values before the cast to float.
        return (float) juce::jlimit (-1.0e6, 1.0e6, x0 + ChordGrid::getBarWidth (getWidth()) * p - 1.5);
    }

    void MidiWindow::resized()
    {
        const auto w = getWidth();
        const auto h = getHeight();

        for (auto& key : keys)
        {
            const auto span = ChordGrid::getKeyRowSpan (ChordGrid::getKeyRow (key->note), h);
            // Each key spans the full width, which is why KeyComponent measures its grid from its
            // own width.
            key->setBounds (0, span.getStart(), w, span.getLength());
        }

        for (auto& cell : cells)
            cell->updateBounds (w, h);
    }

    void MidiWindow::paintOverChildren (juce::Graphics& g)
    {
        if (! cells.empty())
        {
            // The end line sits at the right edge of the cell made last, the last chord in track
            // order that has a cell.
            const auto end = (float) cells.back()->getRight();
            g.setColour (themeColour (*state, 7));
            g.drawLine (end, 0.0f, end, (float) getHeight(), 3.0f);
        }

        if (const auto x = getPlayLineX())
        {
            // The play line is opaque red in every theme.
            g.setColour (juce::Colour (0xffff0000));
            g.fillRect (juce::Rectangle<float> (*x, 0.0f, 3.0f, (float) getHeight()));
        }
    }
}
