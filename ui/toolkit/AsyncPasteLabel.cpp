#include "AsyncPasteLabel.h"

#include "AsyncPasteTextEditor.h"

namespace Components
{
    juce::TextEditor* AsyncPasteLabel::createEditorComponent()
    {
        // The framework styles its editor from the label and its look-and-feel: ours takes that look.
        const std::unique_ptr<juce::TextEditor> styled (juce::Label::createEditorComponent());

        auto field = std::make_unique<AsyncPasteTextEditor>();
        field->setName (styled->getName());
        styled->copyAllExplicitColoursTo (*field);
        field->applyFontToAllText (styled->getFont());
        return field.release();
    }
}
