/*
 * Tests the embedded resources. The three Roboto typefaces are made once per process, carry their
 * family and style names and give fonts of the asked height. Bold measures wider than light. Each
 * embedded picture parses to a composite with its expected view box and is drawn in opaque white
 * that can be recoloured. The sky image has a fixed size, an alpha channel and a gradient from
 * dark navy at the top to pale at the bottom.
 */
#include "UiFixture.h"

#include <ui/toolkit/Resources.h>
#include <ui/toolkit/Typefaces.h>

TEST_F (UiTest, TypefacesAreTheEmbeddedRobotoFacesSharedByTheProcess)
{
    // Each case pairs a typeface getter with the style name it must report where the platform
    // gives one.
    struct Case { juce::Typeface::Ptr (*get)(); const char* style; };

    for (const auto& c : { Case { robotoRegular, "Regular" }, Case { robotoLight, "Light" }, Case { robotoBold, "Bold" } })
    {
        const auto typeface = c.get();
        ASSERT_NE (typeface, nullptr) << c.style;
       #if JUCE_WINDOWS
        // GDI names a face from memory by its legacy family ("Roboto Light") and gives no style.
        EXPECT_TRUE (typeface->getName().startsWith ("Roboto")) << typeface->getName();
       #else
        EXPECT_EQ (typeface->getName(), "Roboto");
        EXPECT_EQ (typeface->getStyle(), c.style);
       #endif
        // A second call returning the same pointer shows that the face is created once and then
        // shared.
        EXPECT_EQ (typeface, c.get());   // made once

        const auto font = makeFont (typeface, 16.0f);
        EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
        EXPECT_EQ (font.getTypefacePtr(), typeface);
        // A width over 20 at height 16 shows that real glyph metrics were loaded rather than an
        // empty face.
        EXPECT_GT (font.getStringWidthFloat ("Verse"), 20.0f);
    }

    // Bold's heavier strokes must make the same word measurably wider than light does.
    EXPECT_GT (makeFont (robotoBold(), 16.0f).getStringWidthFloat ("Verse"),
               makeFont (robotoLight(), 16.0f).getStringWidthFloat ("Verse"));
}

TEST_F (UiTest, PicturesAreEmbeddedWithTheirViewBoxesAndWhiteWhereThemesGo)
{
    struct Case { const char* name; std::unique_ptr<juce::Drawable> (*create)(); juce::Rectangle<float> viewBox; };

    const Case cases[] {
        { "logo button", Resources::createLogoButton,     { 0, 0, 960, 960 } },
        { "product logo", Resources::createProductLogo,   { 0, 0, 1920, 400 } },
        { "hue", Resources::createHueIcon,                { 0, 0, 960, 960 } },
        { "chords view", Resources::createChordsViewIcon, { 0, -960, 960, 960 } },
        { "drag", Resources::createDragIcon,              { 0, 0, 960, 960 } },
    };

    for (const auto& c : cases)
    {
        auto picture = c.create();
        ASSERT_NE (picture, nullptr) << c.name;
        auto* composite = dynamic_cast<juce::DrawableComposite*> (picture.get());
        ASSERT_NE (composite, nullptr) << c.name;
        // The content area equals the source view box; the chords icon's box starts at y -960, so
        // a shifted origin is kept as it stands.
        EXPECT_EQ (composite->getContentArea(), c.viewBox) << c.name;

        // Recolouring white changes something: the picture is drawn in opaque white.
        EXPECT_TRUE (picture->replaceColour (juce::Colours::white, juce::Colours::red)) << c.name;
    }

    const auto sky = Resources::getSky();
    // The sky is a fixed 3000 by 607 image and keeps its alpha channel.
    EXPECT_EQ (sky.getWidth(), 3000);
    EXPECT_EQ (sky.getHeight(), 607);
    EXPECT_TRUE (sky.hasAlphaChannel());

    // Dark navy at the top, growing lighter towards a pale grey-blue at the bottom.
    const auto top = sky.getPixelAt (1500, 0), middle = sky.getPixelAt (1500, 300), bottom = sky.getPixelAt (1500, 606);
    EXPECT_LT (top.getBrightness(), 0.25f);
    EXPECT_GT (bottom.getBrightness(), 0.8f);
    // Brightness must rise strictly from top to middle to bottom, sampled down the centre column.
    EXPECT_LT (top.getBrightness(), middle.getBrightness());
    EXPECT_LT (middle.getBrightness(), bottom.getBrightness());
    EXPECT_GT (top.getBlue(), top.getRed());
    // The leftmost and rightmost pixels of the middle row match, so the gradient runs vertically
    // only.
    EXPECT_EQ (sky.getPixelAt (0, 300), sky.getPixelAt (2999, 300));
}
