#pragma once

#include <engine/DawInfo.h>
#include <ui/arrangement/PositionMarker.h>
#include <ui/toolkit/ZVComponent.h>

#include <functional>
#include <vector>

namespace Components
{
    /** The arrangement in miniature in the chord bar: every block as its building outline, the blocks
        of the chosen chord row highlighted, a line under the blocks whose row holds notes, and the
        play position. A click chooses a block's chord row, a right-click opens that row's menu.
        It follows the arrangement on "Arrangement". Message thread. */
    class MiniMap : public ZVComponent
    {
    public:
        MiniMap (Local::State& state, DawInfo* dawInfo);
        ~MiniMap() override;

        void subscribeToEvents() override;

        struct Outline
        {
            bool selected = false;
            juce::Path outline;
            int blockType = 0;
        };

        /** Builds the outlines anew from the current arrangement and the mini map's size. A map with
            no area or an arrangement of no bars has none. */
        void rebuildOutlines();

        /** The block type whose outline holds the point, or -1 between and above the outlines. */
        int getRowAt (juce::Point<float> point) const;

        const std::vector<Outline>& getOutlines() const noexcept     { return outlines; }
        const PositionMarker& getMarker() const noexcept             { return marker; }
        PositionMarker& getMarker() noexcept                         { return marker; }

        static constexpr float outlineThickness = 1.5f;

        /** (row, byUser): set by the owner to choose the row. */
        std::function<void (int, bool)> onRowClicked;

        /** (row): set by the owner to open the row's menu at the mouse. */
        std::function<void (int)> onRowMenu;

        int selectedRow = BlockType::Intro;

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        std::vector<Outline> outlines;
        PositionMarker marker;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniMap)
    };
}
