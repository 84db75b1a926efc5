#include <gtest/gtest.h>

#include <engine/ProductDataFolder.h>
#include <platform/SystemFolders.h>

#include "TestSupport.h"

#include <cstdlib>
#include <map>
#include <string>
#include <optional>

namespace
{
    /** Sets or unsets environment variables for one test and puts the old values back. */
    class ScopedEnvironment
    {
    public:
        ~ScopedEnvironment()
        {
            for (auto& [name, value] : saved)
            {
                if (value.has_value())
                    ::setenv (name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv (name.c_str());
            }
        }

        void set (const std::string& name, const char* value)
        {
            if (saved.count (name) == 0)
            {
                auto* old = ::getenv (name.c_str());
                saved[name] = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
            }

            if (value != nullptr)
                ::setenv (name.c_str(), value, 1);
            else
                ::unsetenv (name.c_str());
        }

    private:
        std::map<std::string, std::optional<std::string>> saved;
    };
}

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
        ScopedEnvironment env;
        env.set ("XDG_CONFIG_HOME", c.configHome);
        env.set ("HOME", c.home);

        auto folder = Platform::getUserConfigurationFolder();

        SCOPED_TRACE (juce::String (c.configHome != nullptr ? c.configHome : "(unset)") + " / "
                      + (c.home != nullptr ? c.home : "(unset)"));

        if (c.expected == nullptr)
            EXPECT_EQ (folder, juce::File());
        else
            EXPECT_EQ (folder.getFullPathName(), juce::String (c.expected));
    }
}

TEST (ProductDataFolder, IsCreatedOnEveryCall)
{
    zelvano::test::ScopedTemporaryFolder temp;
    ScopedEnvironment env;
    env.set ("XDG_CONFIG_HOME", temp.folder.getChildFile ("nested/config").getFullPathName().toRawUTF8());

    auto folder = getProductDataFolder();
    EXPECT_EQ (folder, temp.folder.getChildFile ("nested/config/Zelvano"));
    EXPECT_TRUE (folder.isDirectory());

    folder.deleteRecursively();
    EXPECT_TRUE (getProductDataFolder().isDirectory());
}

TEST (ProductDataFolder, IsInvalidWithoutAnAbsoluteBase)
{
    ScopedEnvironment env;
    env.set ("XDG_CONFIG_HOME", nullptr);
    env.set ("HOME", "relative");

    auto before = juce::File::getCurrentWorkingDirectory().getChildFile ("relative");

    EXPECT_EQ (getProductDataFolder(), juce::File());
    EXPECT_FALSE (before.exists());
}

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
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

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
