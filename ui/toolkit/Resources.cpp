#include "Resources.h"

#include <ZelvanoResources.h>

namespace Resources
{
    namespace
    {
        std::unique_ptr<juce::Drawable> createDrawable (const char* data, int size)
        {
            return juce::Drawable::createFromImageData (data, (size_t) size);
        }
    }

    Data robotoRegularFont()    { return { ZelvanoResources::RobotoRegular_ttf, (size_t) ZelvanoResources::RobotoRegular_ttfSize }; }
    Data robotoLightFont()      { return { ZelvanoResources::RobotoLight_ttf, (size_t) ZelvanoResources::RobotoLight_ttfSize }; }
    Data robotoBoldFont()       { return { ZelvanoResources::RobotoBold_ttf, (size_t) ZelvanoResources::RobotoBold_ttfSize }; }

    std::unique_ptr<juce::Drawable> createLogoButton()
    {
        return createDrawable (ZelvanoResources::LogoButton_svg, ZelvanoResources::LogoButton_svgSize);
    }

    std::unique_ptr<juce::Drawable> createProductLogo()
    {
        return createDrawable (ZelvanoResources::ProductLogo_svg, ZelvanoResources::ProductLogo_svgSize);
    }

    std::unique_ptr<juce::Drawable> createHueIcon()
    {
        return createDrawable (ZelvanoResources::HueIcon_svg, ZelvanoResources::HueIcon_svgSize);
    }

    std::unique_ptr<juce::Drawable> createChordsViewIcon()
    {
        return createDrawable (ZelvanoResources::ChordsViewIcon_svg, ZelvanoResources::ChordsViewIcon_svgSize);
    }

    std::unique_ptr<juce::Drawable> createDragIcon()
    {
        return createDrawable (ZelvanoResources::DragIcon_svg, ZelvanoResources::DragIcon_svgSize);
    }

    juce::Image getSky()
    {
        // Decoded once per process and shared, outside the framework's image cache: that cache's
        // clean-up timer fires every 2 s while a window holds the image, and is deleted with the
        // framework on whichever thread the host releases the last instance.
        static const juce::Image sky = juce::ImageFileFormat::loadFrom (ZelvanoResources::Sky_png, (size_t) ZelvanoResources::Sky_pngSize);
        return sky;
    }
}
