#pragma once

#include <juce_core/juce_core.h>

/** The product's own folder inside the user's configuration folder, home of the settings and
    library files and of every export. Created when missing, on every call; an invalid juce::File
    when the user's configuration folder cannot be found or the product folder cannot be made, and
    then nothing is written anywhere.
*/
juce::File getProductDataFolder();
