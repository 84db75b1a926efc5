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

    // Let go when the framework shuts down with the last instance, not among the process's static
    // objects: their glyphs would outlive the framework's count of them, which then reports them.
    struct Typefaces : public juce::DeletedAtShutdown
    {
        ~Typefaces() override    { clearSingletonInstance(); }

        const juce::Typeface::Ptr regular = makeTypeface (Resources::robotoRegularFont());
        const juce::Typeface::Ptr light = makeTypeface (Resources::robotoLightFont());
        const juce::Typeface::Ptr bold = makeTypeface (Resources::robotoBoldFont());

        JUCE_DECLARE_SINGLETON (Typefaces, false)
    };

    JUCE_IMPLEMENT_SINGLETON (Typefaces)
}

juce::Typeface::Ptr robotoRegular()
{
    return Typefaces::getInstance()->regular;
}

juce::Typeface::Ptr robotoLight()
{
    return Typefaces::getInstance()->light;
}

juce::Typeface::Ptr robotoBold()
{
    return Typefaces::getInstance()->bold;
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}
