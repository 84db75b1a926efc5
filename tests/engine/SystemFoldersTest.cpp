/*
 * Tests where configuration and product data live, and how a file is replaced through a temporary.
 * Platform::Native::getUserConfigurationFolder gives the system folder;
 * Platform::getUserConfigurationFolder lets a test environment variable override it.
 * getProductDataFolder creates a Zelvano folder beneath that folder, and an unusable base gives an
 * empty juce::File. replaceFileThroughTemporary takes a writer callback and replaces the target
 * only when the callback returns true. Windows-only tests also check that the shell helpers refuse
 * bad input.
 */
#include <gtest/gtest.h>

#include <engine/ProductDataFolder.h>
#include <platform/Shell.h>
#include <platform/SystemFolders.h>

#include "TestSupport.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

using zelvano::test::ScopedEnvironment;
using zelvano::test::configurationFolderVariable;

#if JUCE_WINDOWS
// On Windows the native folder must be JUCE's userApplicationDataDirectory, which is the Roaming
// folder.
TEST (SystemFolders, ConfigurationFolderIsTheRoamingApplicationDataFolder)
{
    const auto folder = Platform::Native::getUserConfigurationFolder();

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    EXPECT_TRUE (folder.getFullPathName().endsWithIgnoreCase ("\\Roaming")) << folder.getFullPathName();
}
#else
// The base must be absolute. A relative or empty XDG_CONFIG_HOME falls back to HOME/.config, and a
// relative, empty or unset HOME then gives no folder, so "cfg" with an empty HOME yields an empty
// File.
TEST (SystemFolders, ConfigurationFolderNeedsAnAbsoluteBase)
{
    struct Case
    {
        const char* configHome;
        const char* home;
        const char* expected;   // nullptr: no folder
    };

    const Case cases[] =
    {
        { "/tmp/cfg",  "/tmp/home", "/tmp/cfg" },
        { "cfg",       "/tmp/home", "/tmp/home/.config" },
        { "",          "/tmp/home", "/tmp/home/.config" },
        { nullptr,     "/tmp/home", "/tmp/home/.config" },
        { nullptr,     "home",      nullptr },
        { "cfg",       "",          nullptr },
        { nullptr,     nullptr,     nullptr },
    };

    for (auto& c : cases)
    {
        // Each case's ScopedEnvironment restores the variables when the case ends; a nullptr value
        // leaves a variable unset.
        ScopedEnvironment env;
        env.set ("XDG_CONFIG_HOME", c.configHome);
        env.set ("HOME", c.home);

        auto folder = Platform::Native::getUserConfigurationFolder();

        SCOPED_TRACE (juce::String (c.configHome != nullptr ? c.configHome : "(unset)") + " / "
                      + (c.home != nullptr ? c.home : "(unset)"));

        if (c.expected == nullptr)
            EXPECT_EQ (folder, juce::File());
        else
            EXPECT_EQ (folder.getFullPathName(), juce::String (c.expected));
    }
}
#endif

// An absolute override is used as it is, a relative one gives an empty File instead of falling
// back, and unsetting it falls back to the native folder.
TEST (SystemFolders, TestHookReplacesTheSystemFolder)
{
    zelvano::test::ScopedTemporaryFolder temp;
    ScopedEnvironment env;

    env.set (configurationFolderVariable, temp.folder.getFullPathName().toRawUTF8());
    EXPECT_EQ (Platform::getUserConfigurationFolder(), temp.folder);

    env.set (configurationFolderVariable, "relative");
    EXPECT_EQ (Platform::getUserConfigurationFolder(), juce::File());

    env.set (configurationFolderVariable, nullptr);
    EXPECT_EQ (Platform::getUserConfigurationFolder(), Platform::Native::getUserConfigurationFolder());
}

// The override names two missing levels; the call creates all of them plus Zelvano, and creates
// them again after they are deleted.
TEST (ProductDataFolder, IsCreatedOnEveryCall)
{
    zelvano::test::ScopedTemporaryFolder temp;
    ScopedEnvironment env;
    env.set (configurationFolderVariable, temp.folder.getChildFile ("nested/config").getFullPathName().toRawUTF8());

    auto folder = getProductDataFolder();
    EXPECT_EQ (folder, temp.folder.getChildFile ("nested/config/Zelvano"));
    EXPECT_TRUE (folder.isDirectory());

    folder.deleteRecursively();
    EXPECT_TRUE (getProductDataFolder().isDirectory());
}

// Neither base can hold a Zelvano folder: a relative one is rejected before anything is made in
// the working directory, and a regular file cannot contain one, so its content must stay "x".
TEST (ProductDataFolder, IsInvalidWhenItCannotBeFoundOrMade)
{
    zelvano::test::ScopedTemporaryFolder temp;
    const auto plainFile = temp.folder.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));

    const auto underPlainFile = plainFile.getFullPathName();
    // underPlainFile keeps the String alive so the raw pointer stays valid for the whole loop.
    const char* const bases[] = { "relative", underPlainFile.toRawUTF8() };

    for (auto* base : bases)
    {
        SCOPED_TRACE (base);
        ScopedEnvironment env;
        env.set (configurationFolderVariable, base);

        EXPECT_EQ (getProductDataFolder(), juce::File());
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
        EXPECT_EQ (plainFile.loadFileAsString(), "x");
    }

   #if ! JUCE_WINDOWS
    // With the override and XDG_CONFIG_HOME unset, a relative HOME leaves no usable base.
    ScopedEnvironment env;
    env.set (configurationFolderVariable, nullptr);
    env.set ("XDG_CONFIG_HOME", nullptr);
    env.set ("HOME", "relative");
    EXPECT_EQ (getProductDataFolder(), juce::File());
   #endif
}

// failHalfway writes output but returns false, and the target must keep "old"; only a true return
// from the callback replaces the file.
TEST (SystemFolders, ReplacesFileOnlyWhenEveryWriteSucceeded)
{
    zelvano::test::ScopedTemporaryFolder temp;
    auto target = temp.folder.getChildFile ("data.txt");
    ASSERT_TRUE (target.replaceWithText ("old"));

    auto writeNew = [] (juce::OutputStream& out) { return out.writeText ("new", false, false, nullptr); };
    auto failHalfway = [] (juce::OutputStream& out)
    {
        out.writeText ("partial", false, false, nullptr);
        return false;
    };

    EXPECT_FALSE (Platform::replaceFileThroughTemporary (target, failHalfway));
    EXPECT_EQ (target.loadFileAsString(), "old");

    EXPECT_TRUE (Platform::replaceFileThroughTemporary (target, writeNew));
    EXPECT_EQ (target.loadFileAsString(), "new");

    // Only the target is left: no temporary file survives either outcome.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // This count includes hidden files, unlike the one above, so a hidden temporary left behind
    // would also fail the test.
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

// Missing parent folders are created for the target, an existing directory target is refused with
// its contents kept, and an empty File is refused.
TEST (SystemFolders, ReplaceCreatesMissingFolderAndRefusesFolderTarget)
{
    zelvano::test::ScopedTemporaryFolder temp;
    auto writeNew = [] (juce::OutputStream& out) { return out.writeText ("new", false, false, nullptr); };

    auto nested = temp.folder.getChildFile ("a/b/data.txt");
    EXPECT_TRUE (Platform::replaceFileThroughTemporary (nested, writeNew));
    EXPECT_EQ (nested.loadFileAsString(), "new");

    auto folderTarget = temp.folder.getChildFile ("folder");
    ASSERT_TRUE (folderTarget.createDirectory());
    ASSERT_TRUE (folderTarget.getChildFile ("inside.txt").replaceWithText ("keep"));
    EXPECT_FALSE (Platform::replaceFileThroughTemporary (folderTarget, writeNew));
    EXPECT_EQ (folderTarget.getChildFile ("inside.txt").loadFileAsString(), "keep");

    EXPECT_FALSE (Platform::replaceFileThroughTemporary (juce::File(), writeNew));
}

#if JUCE_WINDOWS
// The handle shares reading and writing but not deletion, so the rename over the target fails; the
// old content stays, no temporary is left, and once the handle closes the same call succeeds.
TEST (SystemFolders, ReplaceLeavesATargetThatAnotherProgramHoldsOpen)
{
    zelvano::test::ScopedTemporaryFolder temp;
    auto target = temp.folder.getChildFile ("data.txt");
    ASSERT_TRUE (target.replaceWithText ("old"));

    // As a program that opens the file without letting anyone delete or rename it meanwhile.
    const auto handle = CreateFileW (target.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE (handle, INVALID_HANDLE_VALUE);

    auto writeNew = [] (juce::OutputStream& out) { return out.writeText ("new", false, false, nullptr); };
    EXPECT_FALSE (Platform::replaceFileThroughTemporary (target, writeNew));
    CloseHandle (handle);

    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);

    EXPECT_TRUE (Platform::replaceFileThroughTemporary (target, writeNew));
    EXPECT_EQ (target.loadFileAsString(), "new");
}
#endif

#if JUCE_WINDOWS
// The refusals only: nothing here may start a browser or a file browser.
TEST (Shell, RefusesWhatIsNotAWebAddressOrAnExistingFile)
{
    // Each must be refused: an empty string, a bare program name, non-web schemes, and web-like
    // text with no host, a space, a control character or surrounding quotes.
    const char* const addresses[] = { "", "calc.exe", "file:///C:/Windows/notepad.exe", "javascript:alert(1)",
                                      "ms-settings:", "http://", "https:///path", "http://host name",
                                      "http://host\n.exe", "\"http://host\"" };

    for (auto* address : addresses)
        EXPECT_FALSE (Platform::openWebPage (address)) << address;

    // revealFile refuses a missing file and an empty path, and the desktop folder must be an
    // absolute path.
    zelvano::test::ScopedTemporaryFolder temp;
    EXPECT_FALSE (Platform::revealFile (temp.folder.getChildFile ("missing.jpg")));
    EXPECT_FALSE (Platform::revealFile (juce::File()));

    EXPECT_TRUE (juce::File::isAbsolutePath (Platform::getDesktopFolder().getFullPathName()));
}
#endif
