#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The fonts and pictures compiled into the library. Pictures drawn in opaque white take theme
    colours when a button recolours them (Components::SVGButton::applyTheme). */
namespace Resources
{
    struct Data
    {
        const void* bytes = nullptr;
        size_t size = 0;
    };

    Data robotoRegularFont();
    Data robotoLightFont();
    Data robotoBoldFont();

    /** Three white upright bars on a 960 x 960 view box. */
    std::unique_ptr<juce::Drawable> createLogoButton();

    /** The product's wordmark, on a 1920 x 400 view box. */
    std::unique_ptr<juce::Drawable> createProductLogo();

    /** A white round symbol for the hue button, 960 x 960. */
    std::unique_ptr<juce::Drawable> createHueIcon();

    /** Lines of text with a music note for the chords-view button, 960 x 960. */
    std::unique_ptr<juce::Drawable> createChordsViewIcon();

    /** A page with an arrow for the drag buttons, 960 x 960. */
    std::unique_ptr<juce::Drawable> createDragIcon();

    /** The sky behind the arrangement: 3000 x 607 pixels, dark navy at the top to a pale grey-blue. */
    juce::Image getSky();
}
