#include "ProductDataFolder.h"

#include "../model/Vocabulary.h"
#include "../platform/SystemFolders.h"

juce::File getProductDataFolder()
{
    auto base = Platform::getUserConfigurationFolder();

    if (base == juce::File())
        return {};

    auto folder = base.getChildFile (productName);
    folder.createDirectory();   // a failure shows later, when a file in it cannot be written
    return folder;
}
