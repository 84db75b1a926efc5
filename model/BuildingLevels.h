#pragma once

/** The level shape of a block type: how intense the part is at its start and at its end, in sevenths
    between 0 and 1. It drives the guide track and the outline of the block views.
    A value that is not a block type reads as Verse. */
float getBuildingStartHeight (int blockType) noexcept;
float getBuildingEndHeight (int blockType) noexcept;
