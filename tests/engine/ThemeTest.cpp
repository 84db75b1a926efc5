/*
 * Tests Theme, a fixed list of numColours entries, each with a base colour, a painted colour and a
 * dynamic flag, and its Normal and Modern palettes. applyHue repaints only dynamic entries, always
 * starting from their base. toValueTree writes each entry as a Color<index> child with component
 * properties, and fromValueTree reads them back. Project text is read as checked numbers, so
 * malformed components give zero.
 */
#include <engine/Theme.h>

#include <gtest/gtest.h>

namespace
{
    // Expected ARGB of one colour index in each of the two palettes.
    struct PaletteRow
    {
        juce::uint32 normal, modern;
    };

    // One row per colour index; in a fresh palette, both base and colour of that entry equal it.
    const PaletteRow palette[Theme::numColours] = {
        { 0xff152330, 0xff152330 }, { 0xff152330, 0xff152330 }, { 0xb2152330, 0xb2152330 },
        { 0xffffffff, 0xffffffff }, { 0xff000000, 0xff000000 }, { 0x40000000, 0x40000000 },
        { 0xffffffff, 0xffffffff }, { 0xffffd91c, 0xffffd91c }, { 0xffaf4a0b, 0xffaf4a0b },
        { 0xff152330, 0xff152330 }, { 0xffffd91c, 0xffffd91c }, { 0xffffffff, 0xffffffff },
        { 0xffffffff, 0xff40576f }, { 0xff40576f, 0xff152330 }, { 0xff152330, 0xff101a24 },
        { 0xff101a24, 0xff0a1218 }, { 0xffff0000, 0xffff0000 }, { 0xffffffff, 0xff40576f },
        { 0xffffffff, 0xff40576f }, { 0xff40576f, 0xff152330 }, { 0xff152330, 0xff101a24 },
        { 0xffffd91c, 0xffffd91c }, { 0xffffd91c, 0xffffd91c }, { 0xffffffff, 0xffffffff },
        { 0xff000000, 0xff000000 }, { 0xffffd91c, 0xffffd91c }, { 0xff009bf5, 0xff009bf5 },
        { 0xffff1e1e, 0xffff1e1e }, { 0xff009bf5, 0xff009bf5 }, { 0xfff51414, 0xfff51414 }
    };

    // What a theme read from an unusable node must hold: numColours entries, all zero and none
    // dynamic.
    void expectFresh (const Theme& theme)
    {
        ASSERT_EQ (theme.colours.size(), (size_t) Theme::numColours);

        for (const auto& entry : theme.colours)
        {
            EXPECT_FALSE (entry.dynamic);
            EXPECT_EQ (entry.colour.getARGB(), 0u);
            EXPECT_EQ (entry.base.getARGB(), 0u);
        }
    }
}

TEST (Theme, PalettesHoldTheTableValuesWithOnlyTheAccentDynamic)
{
    const Themes::Normal normal;
    const Themes::Modern modern;

    EXPECT_EQ (normal.name, "Normal");
    EXPECT_EQ (modern.name, "Modern");
    ASSERT_EQ (normal.colours.size(), (size_t) Theme::numColours);
    ASSERT_EQ (modern.colours.size(), (size_t) Theme::numColours);

    for (size_t i = 0; i < (size_t) Theme::numColours; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (normal.colours[i].base.getARGB(), palette[i].normal);
        EXPECT_EQ (normal.colours[i].colour.getARGB(), palette[i].normal);
        EXPECT_EQ (modern.colours[i].base.getARGB(), palette[i].modern);
        EXPECT_EQ (modern.colours[i].colour.getARGB(), palette[i].modern);
        // Entry 8 is the only dynamic entry in both palettes.
        EXPECT_EQ (normal.colours[i].dynamic, i == 8);
        EXPECT_EQ (modern.colours[i].dynamic, i == 8);
    }

    // The global accentColour equals entry 8's base in both palettes.
    EXPECT_EQ (accentColour.getARGB(), 0xffaf4a0bu);
}

TEST (Theme, HueTurnsOnlyDynamicEntriesFromTheirBase)
{
    // Expected entry 8 colour per hue; 1.0 gives the same as 0.0, and -0.125 the same as 0.875, so
    // the hue wraps around a full turn.
    const struct { float hue; juce::uint32 accent; } steps[] = {
        { 0.0f,   0xffaf4a0b }, { 0.125f, 0xff99af0b }, { 0.25f, 0xff1eaf0b }, { 0.375f, 0xff0baf73 },
        { 0.5f,   0xff0b70af }, { 0.625f, 0xff210baf }, { 0.75f, 0xff9c0baf }, { 0.875f, 0xffaf0b47 },
        { 1.0f,   0xffaf4a0b }, { -0.125f, 0xffaf0b47 }
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.hue);

        // Tinted after another hue, to show the tint starts from the base every time.
        Themes::Modern theme;
        theme.applyHue (0.3f);
        theme.applyHue (step.hue);

        // The base stays untouched; only the painted colour turns.
        EXPECT_EQ (theme.colours[8].colour.getARGB(), step.accent);
        EXPECT_EQ (theme.colours[8].base.getARGB(), 0xffaf4a0bu);

        const Themes::Modern untinted;

        for (size_t i = 0; i < theme.colours.size(); ++i)
        {
            if (i != 8)
            {
                EXPECT_EQ (theme.colours[i].colour, untinted.colours[i].colour) << i;
            }
        }
    }
}

// Assignment copies the painted colour, later tinting of the source leaves the copy alone, and
// tinting the copy starts from its own base, so hue 0 restores it.
TEST (Theme, CopyKeepsPaintedColoursUntilTintedAgain)
{
    Themes::Normal tinted;
    tinted.applyHue (0.5f);

    Theme copy;
    copy = tinted;
    EXPECT_EQ (copy.name, "Normal");
    EXPECT_EQ (copy.colours[8].colour.getARGB(), 0xff0b70afu);

    tinted.applyHue (0.25f);
    EXPECT_EQ (copy.colours[8].colour.getARGB(), 0xff0b70afu);

    copy.applyHue (0.0f);
    EXPECT_EQ (copy.colours[8].colour.getARGB(), 0xffaf4a0bu);
}

// Components are stored as floats from 0 to 1, so entry 2's alpha appears as 0xb2 / 255; reading
// back restores bases and flags, sets each colour to its base, and leaves the name empty.
TEST (Theme, ValueTreeRoundTripKeepsBasesAndFlagsButNotNameOrTint)
{
    Themes::Modern original;
    original.applyHue (0.625f);

    const auto node = original.toValueTree();
    ASSERT_TRUE (node.hasType ("theme"));
    ASSERT_EQ (node.getNumChildren(), Theme::numColours);
    EXPECT_TRUE (node.getChild (29).hasType ("Color29"));
    EXPECT_FLOAT_EQ ((float) node.getChild (2).getProperty ("a"), 0xb2 / 255.0f);
    EXPECT_TRUE ((bool) node.getChild (8).getProperty ("dynamic"));

    // Through XML, as it travels in the plug-in state.
    const auto restored = Theme::fromValueTree (juce::ValueTree::fromXml (node.toXmlString()));

    EXPECT_TRUE (restored.name.isEmpty());
    ASSERT_EQ (restored.colours.size(), (size_t) Theme::numColours);

    for (size_t i = 0; i < restored.colours.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (restored.colours[i].base, original.colours[i].base);
        EXPECT_EQ (restored.colours[i].colour, original.colours[i].base);
        EXPECT_EQ (restored.colours[i].dynamic, original.colours[i].dynamic);
    }
}

TEST (Theme, ReadingAnotherNodeGivesFreshEntries)
{
    // The same children under another node type are ignored entirely.
    juce::ValueTree renamed ("notTheme");
    renamed.copyPropertiesAndChildrenFrom (Themes::Normal().toValueTree(), nullptr);

    expectFresh (Theme::fromValueTree (renamed));
    expectFresh (Theme::fromValueTree (juce::ValueTree()));
}

// Only Color7 with r = 1: missing g, b and a read as zero, so its ARGB is 0x00ff0000 and even
// alpha is 0; all other entries stay zero.
TEST (Theme, MissingChildrenAndPropertiesReadAsZero)
{
    juce::ValueTree node ("theme");
    juce::ValueTree child ("Color7");
    child.setProperty ("r", 1.0f, nullptr);
    node.appendChild (child, nullptr);

    const auto theme = Theme::fromValueTree (node);

    EXPECT_EQ (theme.colours[7].base.getARGB(), 0x00ff0000u);
    EXPECT_EQ (theme.colours[7].colour.getARGB(), 0x00ff0000u);
    EXPECT_FALSE (theme.colours[7].dynamic);

    for (size_t i = 0; i < theme.colours.size(); ++i)
    {
        if (i != 7)
        {
            EXPECT_EQ (theme.colours[i].base.getARGB(), 0u) << i;
        }
    }
}

TEST (Theme, ComponentsFromAProjectAreReadAsCheckedNumbers)
{
    // Attributes of a restored project arrive as text. The long run of digits made the framework's
    // reader overflow; what is not a number reads as 0.
    struct Case { juce::String text; juce::uint8 expected; };

    // Components are scaled to 0 to 255: 0.2509804 × 255 gives 64, a huge value gives 255,
    // surrounding spaces are ignored, and 0.5 × 255 = 127.5 rounds to 128; negative, nan, hex and
    // empty text give 0.
    const Case cases[] {
        { "0.25098040699958" + juce::String::repeatedString ("9", 300), 64 },
        { "1" + juce::String::repeatedString ("0", 30), 255 },
        { "1" + juce::String::repeatedString ("0", 400), 0 },     // past the double range
        { "-" + juce::String::repeatedString ("7", 50), 0 },
        { " 0.5 ", 128 },
        { "nan", 0 },
        { "0x7f", 0 },
        { "", 0 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree node ("theme");
        juce::ValueTree child ("Color3");
        child.setProperty ("r", c.text, nullptr);
        // Alpha "1" must read as 255 in every case, whatever the red text does.
        child.setProperty ("a", "1", nullptr);
        child.setProperty ("dynamic", juce::String::repeatedString ("1", 400), nullptr);
        node.appendChild (child, nullptr);

        const auto theme = Theme::fromValueTree (node);
        EXPECT_EQ (theme.colours[3].base.getRed(), c.expected) << c.text.substring (0, 20);
        EXPECT_EQ (theme.colours[3].base.getAlpha(), 255);
    }
}
