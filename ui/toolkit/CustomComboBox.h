#pragma once

#include "ComboBox.h"

namespace Local { class State; }

namespace Components
{
    /** The combo box the window uses: the theme's field and arrow, icons on the steppers, the
        window's font and gap, all read from the instance at paint and layout time. */
    class CustomComboBox : public ComboBox
    {
    public:
        CustomComboBox (Local::State*, juce::Path previousIcon, juce::Path nextIcon);
        ~CustomComboBox() override;

        void paint (juce::Graphics&) override;

    private:
        Local::State* const state;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomComboBox)
    };
}
