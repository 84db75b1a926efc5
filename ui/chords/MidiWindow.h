#pragma once

#include "KeyComponent.h"
#include "MidiChordComponent.h"

#include <engine/DawInfo.h>

#include <memory>
#include <optional>
#include <vector>

namespace Components
{
    /** The chord editor: the chord row of the block type chosen in the chord bar as a small piano
        roll of twelve key rows (note 60 at the bottom to 71 at the top) over 32 bars, with one cell
        per chord, the end of the row's pattern and the play position.

        It keeps no chord data of its own: the cells are rebuilt from the instance's chord track on
        "MidiWindow" (row choice, chord edits anywhere in the process) and on "Arrangement" (lengths,
        blocks, loads and restores), and by rebuildCells when the owner changes the row without an
        event. Message thread. */
    class MidiWindow : public ZVComponent
    {
    public:
        MidiWindow (Local::State& state, DawInfo* dawInfo);
        ~MidiWindow() override;

        void subscribeToEvents() override;

        /** Re-reads the row shown and the part's bars and makes the cells anew. */
        void rebuildCells();

        /** A key-row click: a chord with the root at the bar of the row shown. */
        void placeChord (int note, int bar);

        int getRow() const noexcept                                           { return row; }
        const std::vector<std::unique_ptr<KeyComponent>>& getKeys() const      { return keys; }
        const std::vector<std::unique_ptr<MidiChordComponent>>& getCells() const { return cells; }

        /** The key row of a note 60..71. */
        KeyComponent* getKey (int note) const;

        /** Left edge of the play-position line, or nothing when the row does not play or has no
            pattern long enough to draw. */
        std::optional<float> getPlayLineX() const;

        void resized() override;
        void paintOverChildren (juce::Graphics&) override;

    private:
        DawInfo* const dawInfo;
        int row = BlockType::Intro;
        double patternSpan = 0.0;   // end of the row's last chord at the last rebuild

        // Held by pointer: children's addresses must never change while they are children.
        std::vector<std::unique_ptr<KeyComponent>> keys;
        std::vector<std::unique_ptr<MidiChordComponent>> cells;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiWindow)
    };
}
