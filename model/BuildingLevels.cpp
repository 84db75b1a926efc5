/*
 * Each block type maps to a fixed start and end level taken from a table of sevenths, and both
 * height functions divide the chosen entry by seven.
 */
#include "BuildingLevels.h"
#include "Vocabulary.h"

namespace
{
    struct LevelShape
    {
        int start;
        int end;
    };

    // Sevenths, in BlockType order.
    constexpr LevelShape shapes[BlockType::count] {
        { 3, 3 },   // Verse
        { 7, 7 },   // Chorus
        { 5, 5 },   // Break
        { 4, 4 },   // Bridge
        { 6, 7 },   // PreChorus
        { 2, 3 },   // Intro
        { 3, 2 },   // Outro
        { 2, 2 }    // Air
    };

    const LevelShape& getShape (int blockType) noexcept
    {
        // An invalid type reads the Verse row instead of indexing past the table. For example,
        // Chorus gives 7/7 = 1.0 at both ends, and -1 gives Verse's 3/7.
        return shapes[isValidBlockType (blockType) ? blockType : BlockType::Verse];
    }
}

float getBuildingStartHeight (int blockType) noexcept
{
    return (float) getShape (blockType).start / 7.0f;
}

float getBuildingEndHeight (int blockType) noexcept
{
    return (float) getShape (blockType).end / 7.0f;
}
