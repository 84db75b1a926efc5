/*
 * Marks views with a component property, then walks up from the view under the pointer to the
 * nearest marked ancestor.
 */
#include "HoverTarget.h"

namespace Components
{
    namespace
    {
        const juce::Identifier drawsChildrensHover ("drawsHoverOfItsChildren");
    }

    void HoverTarget::drawsHoverOfItsChildren (juce::Component& view)
    {
        view.getProperties().set (drawsChildrensHover, true);
    }

    juce::Component& HoverTarget::find (juce::Component& under, const juce::Component& window)
    {
        // The walk starts at under's parent; reaching window ends it without checking window's own
        // mark.
        for (auto* c = under.getParentComponent(); c != nullptr && c != &window; c = c->getParentComponent())
            if (c->getProperties().contains (drawsChildrensHover))
                return *c;

        return under;
    }
}
