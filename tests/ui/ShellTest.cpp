/*
 * Checks, on Linux only, three shell helpers. Opening a web page must refuse every address in a
 * list of malformed or non-web ones. Revealing a file must fail for a missing path or an empty
 * file. The desktop folder is looked up in order: the folder configured in user-dirs.dirs, then
 * the home's Desktop folder, then the empty File.
 */
#include <platform/Shell.h>

#include <gtest/gtest.h>

#if JUCE_LINUX

TEST (Shell, RefusesEveryAddressButAPlainWebOneWithoutStartingAnything)
{
    // The list covers the empty string, other schemes, a scheme with no host, a leading dash or
    // space, an embedded space or newline, and a bare path; each one must return false.
    for (const auto* address : { "", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "http://",
                                 "https:", "-http://example.com", " https://example.com", "https://example.com/a b",
                                 "http://example.com\n--new-window", "mailto:someone@example.com", "/usr/bin/xterm" })
        EXPECT_FALSE (Platform::openWebPage (address)) << address;
}

TEST (Shell, RevealsNothingThatDoesNotExist)
{
    EXPECT_FALSE (Platform::revealFile (juce::File ("/nonexistent-zelvano-folder/picture.jpg")));
    // A default-constructed File has an empty path, and revealing it must also fail.
    EXPECT_FALSE (Platform::revealFile (juce::File()));
}

TEST (Shell, DesktopIsTheConfiguredFolderOrHomeDesktopOrNone)
{
    // The test process's home is a fresh temporary folder without a desktop.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto config = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
    // This guard stops the test from creating or deleting folders unless the home path carries the
    // test marker.
    ASSERT_TRUE (home.getFullPathName().contains ("zelvano-test"));

    // There is no Desktop folder and no user-dirs.dirs yet, so the lookup must give the empty File
    // rather than a guessed path.
    EXPECT_EQ (Platform::getDesktopFolder(), juce::File());

    const auto desktop = home.getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());
    EXPECT_EQ (Platform::getDesktopFolder(), desktop);

    // A desktop configured under another name, as xdg-user-dirs writes it for other languages.
    const auto configured = home.getChildFile ("Schreibtisch");
    ASSERT_TRUE (configured.createDirectory());
    ASSERT_TRUE (config.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"));

    // The configured name is only checked where the xdg-user-dir tool is installed; elsewhere only
    // the fallback cases above are covered.
    if (juce::File ("/usr/bin/xdg-user-dir").existsAsFile())
    {
        EXPECT_EQ (Platform::getDesktopFolder(), configured);
    }

    // The config file and both folders are removed so that later tests again see a home without a
    // desktop.
    config.getChildFile ("user-dirs.dirs").deleteFile();
    configured.deleteRecursively();
    desktop.deleteRecursively();
}

#endif
