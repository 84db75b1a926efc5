#include "Typefaces.h"

#include "Resources.h"

namespace
{
    juce::Typeface::Ptr makeTypeface (Resources::Data data)
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor (data.bytes, data.size);
        jassert (typeface != nullptr);
        return typeface;
    }
}

juce::Typeface::Ptr robotoRegular()
{
    static const auto typeface = makeTypeface (Resources::robotoRegularFont());
    return typeface;
}

juce::Typeface::Ptr robotoLight()
{
    static const auto typeface = makeTypeface (Resources::robotoLightFont());
    return typeface;
}

juce::Typeface::Ptr robotoBold()
{
    static const auto typeface = makeTypeface (Resources::robotoBoldFont());
    return typeface;
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}
