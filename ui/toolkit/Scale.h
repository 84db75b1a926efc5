#pragma once

#include <engine/LocalState.h>

/** Sizes on screen are units times the instance's UI scale s (0.75..1.5), formed in single precision;
    whole pixels are truncated toward zero. */
namespace Scale
{
    /** The scale s of the instance, read at the moment of asking. */
    inline float of (const Local::State& state)        { return state.getUiScale(); }

    /** k units in pixels, as a float: k × s. */
    inline float units (float k, float s) noexcept      { return k * s; }

    /** k units in whole pixels: (int) (k × s). */
    inline int pixels (float k, float s) noexcept       { return (int) (k * s); }

    /** k units of the instance's scale in whole pixels. */
    inline int pixels (float k, const Local::State& state)   { return pixels (k, of (state)); }
}
