/*
 * Renders an arrangement snapshot into an image of a fixed size. Each render starts from a copy of
 * a sky that is rescaled once and cached. Each block is then painted by Block::paintAppearance
 * into its proportional slice of a centred area at scale 2, using a copy of the theme set to hue
 * 0. renderCurrent passes the live snapshot and genre to render. decorate draws the logo and texts
 * onto any image afterwards.
 */
#include "ArrangementPicture.h"

#include "ArrangementDrawing.h"
#include "Block.h"

#include <ui/toolkit/Resources.h>
#include <ui/toolkit/ThemeColours.h>
#include <ui/toolkit/Typefaces.h>

namespace Components
{
    namespace
    {
        // The blocks are drawn at twice the units, as a window of 1070 x 140 units less a border of
        // 4 units on each side would be at scale 2: 2124 x 264 pixels, centred on the sky.
        constexpr float pictureScale = 2.0f;
        constexpr int areaWidth = (int) (1062.0f * pictureScale);
        constexpr int areaHeight = (int) (132.0f * pictureScale);

        const juce::Image& getPictureSky()
        {
            // Rescaled once per process: the sky is the same for every picture.
            static const juce::Image sky = [] {
                auto source = Resources::getSky();

                // With no sky resource, a plain vertical gradient of the same size stands in, so
                // render always gets a valid image.
                if (! source.isValid())
                {
                    juce::Image plain (juce::Image::ARGB, ArrangementPicture::width, ArrangementPicture::height, true);
                    juce::Graphics g (plain);
                    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff101a33), 0.0f,
                                                                       juce::Colour (0xffb4c3d2), (float) ArrangementPicture::height));
                    g.fillAll();
                    return plain;
                }

                // Rescaled to exactly the picture size, so the blocks' area can be centred on it.
                return source.rescaled (ArrangementPicture::width, ArrangementPicture::height);
            }();

            return sky;
        }
    }

    juce::Image ArrangementPicture::render (const Local::State& state, const Arrangement::Snapshot& snapshot, int genre)
    {
        // A copy, so drawing never touches the cached sky that every render shares.
        auto picture = getPictureSky().createCopy();

        // A private copy of the theme, at hue 0: the live theme keeps the instance's hue.
        auto theme = state.getTheme();
        theme.applyHue (0.0f);
        const auto colour = themeColour (theme, 6);
        const auto regularFont = makeFont (robotoRegular(), 16.0f * pictureScale);
        const auto boldFont = makeFont (robotoBold(), 16.0f * pictureScale);

        const auto total = snapshot.getTotalBars();

        // An empty or zero-length arrangement gives the bare sky with no blocks.
        if (total <= 0 || snapshot.blocks.empty())
            return picture;

        juce::Graphics g (picture);
        // Centres the area: (2140 - 2124) / 2 = 8 pixels across and (280 - 264) / 2 = 8 pixels
        // down.
        g.setOrigin ((width - areaWidth) / 2, (height - areaHeight) / 2);
        g.reduceClipRegion (0, 0, areaWidth, areaHeight);

        // Example: 8 bars over 2124 pixels give 265.5 pixels per bar.
        const auto perBar = (double) areaWidth / total;
        const auto numBlocks = (int) snapshot.blocks.size();
        std::array<Block::Layout, BlockType::count> layouts;
        std::array<int, BlockType::count> laidOutWidth;
        // Set to -1, a width no block has, so the first block of each type always computes its
        // layout.
        laidOutWidth.fill (-1);
        int left = 0;
        int start = 0;

        for (int i = 0; i < numBlocks; ++i)
        {
            // Clamped so an out-of-range entry still indexes inside the per-type arrays.
            const auto type = juce::jlimit (0, BlockType::count - 1, snapshot.blocks[(size_t) i]);
            const auto bars = snapshot.getBlockBars (i);
            // The right edge comes from the bars counted so far and is truncated; a block ending
            // at bar 3 of 8 ends at 796.5, which gives 796.
            auto right = (int) juce::jlimit (0.0, (double) areaWidth, perBar * (start + bars));

            // The last block reaches the area's edge, so truncation leaves no strip of sky on the
            // right.
            if (i == numBlocks - 1)
                right = areaWidth;

            // Zero when rounding leaves the edge at or behind the previous one; such a block is
            // skipped for painting but still counts its bars.
            const auto blockWidth = juce::jmax (0, right - left);

            // Layouts differ only by type and width: blocks of one part share theirs.
            auto& layout = layouts[(size_t) type];

            // The layout is recomputed only when the width changes from the last block of that
            // type.
            if (laidOutWidth[(size_t) type] != blockWidth)
            {
                layout = Block::computeLayout (type, blockWidth, areaHeight, pictureScale, true);
                laidOutWidth[(size_t) type] = blockWidth;
            }

            if (blockWidth > 0)
            {
                Block::Appearance look;
                look.theme = &theme;
                look.scale = pictureScale;
                look.width = blockWidth;
                look.height = areaHeight;
                look.layout = &layout;
                look.colour = colour;
                look.partName = getPartName (genre, type);
                look.partMute = MuteMask::spanning (bars);
                look.startBar = start;
                look.lengthBars = bars;
                look.showLengths = true;
                look.regularFont = regularFont;
                look.boldFont = boldFont;

                // Saves the graphics state so this block's clip and origin are undone before the
                // next block.
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (left, 0, blockWidth, areaHeight);
                g.setOrigin (left, 0);
                Block::paintAppearance (g, look);
            }

            // The left edge never moves back, and start keeps counting bars even for blocks that
            // were not painted.
            left = juce::jmax (left, right);
            start += bars;
        }

        return picture;
    }

    juce::Image ArrangementPicture::renderCurrent (const Local::State& state)
    {
        return render (state, state.global->arrangement.getSnapshot(), state.global->getGenre());
    }

    void ArrangementPicture::decorate (juce::Image& image, const Local::State& state, const juce::String& leftText, const juce::String& name)
    {
        if (! image.isValid())
            return;

        const auto w = image.getWidth();
        const auto h = image.getHeight();
        // The width and height less 16 keep the logo and texts inside an 8-pixel margin on each
        // side; they are clamped at 0 for tiny images.
        const auto a = juce::jmax (0, w - 16);
        const auto b = juce::jmax (0, h - 16);

        juce::Graphics g (image);
        const auto colour = themeColour (state, 3);

        // The logo is optional: it is recoloured from white to the theme colour, placed at the
        // right, and at most 32 pixels high.
        if (auto logo = Resources::createProductLogo())
        {
            logo->replaceColour (juce::Colours::white, colour);
            logo->drawWithin (g, juce::Rectangle<float> (8.0f, 8.0f, (float) a, (float) juce::jmin (32, b)),
                              juce::RectanglePlacement::xRight, 1.0f);
        }

        g.setColour (colour);
        g.setFont (makeFont (robotoRegular(), 32.0f));
        const auto area = juce::Rectangle<int> (8, 8, a, b);
        // Both texts share one area, one at the left and one centred, each shortened with an
        // ellipsis when too long.
        g.drawText (leftText, area, juce::Justification::topLeft, true);
        g.drawText ("- " + name + " -", area, juce::Justification::centredTop, true);
    }
}
