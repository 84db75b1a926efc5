#include "../Shell.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace Platform
{
    juce::File getDesktopFolder()
    {
        WCHAR path[MAX_PATH + 1] = {};

        if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE))
            return {};

        const juce::String folder (path);
        return juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
    }

    // The shell opens whatever handler a scheme names, so only plain web addresses get through:
    // http or https, a host, and no spaces or control characters that could end the address.
    static bool isWebAddress (const juce::String& address)
    {
        const auto lower = address.toLowerCase();
        const auto schemeLength = lower.startsWith ("https://") ? 8 : lower.startsWith ("http://") ? 7 : 0;

        if (schemeLength == 0 || address.length() <= schemeLength)
            return false;

        for (auto c : address)
            if (c <= 0x20 || c == 0x7f || c == '"')
                return false;

        return ! juce::String ("/?#").containsChar (address[schemeLength]);
    }

    bool openWebPage (const juce::String& address)
    {
        if (! isWebAddress (address))
            return false;

        const auto result = ShellExecuteW (nullptr, L"open", address.toWideCharPointer(), nullptr, nullptr, SW_SHOWNORMAL);
        return reinterpret_cast<INT_PTR> (result) > 32;
    }

    bool revealFile (const juce::File& file)
    {
        if (file == juce::File() || ! file.exists())
            return false;

        // The shell selects the item itself: no command line is built from the path.
        const auto initialised = CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED);
        auto* item = ILCreateFromPathW (file.getFullPathName().toWideCharPointer());
        auto shown = false;

        if (item != nullptr)
        {
            shown = SUCCEEDED (SHOpenFolderAndSelectItems (item, 0, nullptr, 0));
            ILFree (item);
        }

        if (SUCCEEDED (initialised))
            CoUninitialize();

        return shown;
    }
}
