#pragma once

#include <engine/LocalState.h>
#include <ui/toolkit/ZVComponent.h>

#include <array>

namespace Components
{
    /** One entry of the arrangement drawn as a "building" over its length box: where the user edits
        the block sequence, the part lengths and the part's sounding window with the mouse.

        Message thread only. A block does not read the state for itself: its owner works out the
        information of all blocks once per refresh (one snapshot, whatever the number of blocks) and
        hands each its record through refreshInfo. Pointer moves pass a gate that the owner opens once
        per 8 ms tick, so a drag over thousands of blocks costs one refresh per tick. The hover may
        therefore lag the pointer: presses and releases go by where they land, never by the hover.
        Arrangement edits fire "Arrangement", which deletes this block: nothing here touches a member
        after firing it. */
    class Block : public ZVComponent
    {
    public:
        struct Handle
        {
            bool isBegin = true;
            double position = 0.0;   // bars from the block's start
            juce::Path shape;
        };

        /** The part-name area; its tooltip is the part's help text. */
        class Description : public juce::Component,
                            public juce::SettableTooltipClient
        {
        public:
            Description (Local::State&, Block& owner);

            bool hitTest (int x, int y) override;
            void mouseMove (const juce::MouseEvent&) override;
            void mouseDrag (const juce::MouseEvent&) override;
            void mouseExit (const juce::MouseEvent&) override;
            void mouseDown (const juce::MouseEvent&) override;
            void mouseUp (const juce::MouseEvent&) override;

        private:
            Local::State& state;
            Block& block;
        };

        /** The areas of a block of a given size: shared by the view and the picture. */
        struct Layout
        {
            juce::Rectangle<int> shapeArea, lengthBox, topArea;
            juce::Path outline;
        };

        /** What paint draws: the block's fields, or a picture's private values. */
        struct Appearance
        {
            const Theme* theme = nullptr;
            float scale = 1.0f;
            int width = 0, height = 0;
            const Layout* layout = nullptr;
            const Handle* beginHandle = nullptr;
            const Handle* endHandle = nullptr;
            juce::Colour colour;
            juce::String partName;
            MuteMask partMute;
            int startBar = 0;
            int lengthBars = 0;
            bool shapeHovered = false, endHandleHovered = false, beginHandleHovered = false, lengthBoxHovered = false;
            bool contextMenuOpen = false, lengthMenuOpen = false;
            bool showLengths = false, menuOpen = false, collapsed = false;
            bool pointerOver = false;               // over the block or its description
            juce::Point<int> pointer;               // in block coordinates, when pointerOver
            juce::Font regularFont, boldFont;       // at 16 units
        };

        /** What all blocks of a view share: the pointer gate, and the theme and scale read once per
            paint of the view instead of once per block. */
        struct Shared
        {
            /** Lets one pointer move through every 8 ms, for all blocks together: the moves between
                are dropped. A clock read, not a timer, so that a pointer resting over the view (or
                left there when the host hid the window) wakes nobody. */
            bool passPointerGate() noexcept;

            juce::uint32 (*clock)() noexcept = &juce::Time::getMillisecondCounter;
            juce::uint32 lastPointerMoveMs = 0;
            bool pointerGateOpen = true;    // the next move passes whenever it comes
            Theme theme;
            float scale = 1.0f;
            juce::Font regularFont, boldFont;   // at 16 units

            /** Reads the theme and the scale, and makes the fonts when the scale changed. */
            void update (const Local::State&);
        };

        Block (Local::State&, int index, Shared&);
        ~Block() override;

        /** Takes a fresh record from the state (the owner's one snapshot). An empty record (length 0),
            as for an index past the end while a shrunk arrangement waits for its rebuild, draws an
            empty block and takes no edits. */
        void refreshInfo (const Local::BlockInfo&);

        /** The same with the part's colour already worked out (once per type by the view). */
        void refreshInfo (const Local::BlockInfo&, juce::Colour partColour);

        void commitMute();
        void notifyPartChanged();
        void notifyArrangementChanged();
        void setAllMutes (bool muted);
        void setPartLength (int blockType, int lengthIndex);

        /** Build and open the two menus; the tests walk what the build functions return. */
        juce::PopupMenu buildContextMenu();
        juce::PopupMenu buildLengthMenu();
        void showContextMenu();
        void showLengthMenu();

        void layout (bool forPicture);

        static Layout computeLayout (int blockType, int width, int height, float scale, bool forPicture);
        static void placeHandle (Handle&, int lengthBars, juce::Rectangle<int> shapeArea, float scale);
        static void paintAppearance (juce::Graphics&, const Appearance&);

        /** The colour of a part: theme colour 6, or tinted by the type when colour coding is on. */
        static juce::Colour getPartColour (const Theme&, int blockType, bool colourCoded);

        int getIndex() const noexcept              { return index; }
        int getBlockType() const noexcept          { return blockType; }
        int getStartBar() const noexcept           { return startBar; }
        int getLengthBars() const noexcept         { return lengthBars; }
        const MuteMask& getPartMute() const noexcept { return partMute; }
        const Handle& getBeginHandle() const noexcept { return beginHandle; }
        const Handle& getEndHandle() const noexcept { return endHandle; }
        const Layout& getLayout() const noexcept   { return areas; }
        Description* getDescription() const noexcept { return description.get(); }
        std::array<bool, 4> getPointerFlags() const noexcept { return { shapeHovered, endHandleHovered, beginHandleHovered, lengthBoxHovered }; }
        bool isContextMenuOpen() const noexcept    { return contextMenuOpen; }
        bool isLengthMenuOpen() const noexcept     { return lengthMenuOpen; }
        juce::Colour getColour() const noexcept    { return colour; }

        /** x of a position in bars inside the shape area, truncated; safe for any value. */
        int getPositionX (double position) const noexcept;
        juce::Rectangle<int> getWindowRectangle() const noexcept;

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        /** The view subscribes for all its blocks (one callback per event, not one per block). */
        void subscribeToEvents() override {}

    private:
        static void paintNarrowColumn (juce::Graphics&, const Theme&, const Layout&, float scale, int width);
        static void drawLengthBoxContent (juce::Graphics&, const Appearance&);
        static juce::int32 packFlags (bool a, bool b, bool c, bool d) noexcept;
        void placeHandles();
        void clearPointerFlags() noexcept;

        /** The handle a press at a point (block coordinates) takes: the same test as the hover's. */
        Handle* getHandleAt (juce::Point<int>) noexcept;
        void dragHandleTo (int x);
        bool hasPart() const noexcept              { return lengthBars > 0; }
        float getScale() const;
        void onContextMenuClosed();
        void onLengthMenuClosed();

        juce::Colour colour { 0xff3a4a5a };
        const int index;
        int blockType = 0;
        juce::String partName;
        MuteMask partMute { false, 0.0, 1.0, 1.0 };
        bool shapeHovered = false, endHandleHovered = false, beginHandleHovered = false, lengthBoxHovered = false;
        int startBar = 0;
        int lengthBars = 0;
        double beatResolution = 1.0;
        bool colourCoded = false;
        bool contextMenuOpen = false, lengthMenuOpen = false;
        Layout areas;
        int laidOutType = -1;
        Handle beginHandle { true, 0.0, {} };
        Handle endHandle { false, 1.0, {} };
        Handle* hoveredHandle = nullptr;
        Handle* draggedHandle = nullptr;
        std::unique_ptr<Description> description;
        Shared& shared;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Block)
    };
}
