#include "ProductDataFolder.h"

#include "../model/Vocabulary.h"
#include "../platform/SystemFolders.h"

juce::File getProductDataFolder()
{
    auto base = Platform::getUserConfigurationFolder();

    if (base == juce::File())
        return {};

    // A folder that cannot be made is no folder: its files would only fail one by one later.
    auto folder = base.getChildFile (productName);
    folder.createDirectory();
    return folder.isDirectory() ? folder : juce::File();
}
