/*
 * Tests Cache::SettingsFile, which maps a folder to its "Zelvano.settings" file, loads and saves
 * it, and exposes typed getters and setters that fall back to defaults and keep values in range.
 * Most tests make a fresh temporary folder with SettingsFolder. Where needed, they plant raw file
 * content built with settingsXml and encode. They then construct the settings object, call load,
 * and read or set values. A second object on the same folder rereads what save wrote. Damaged,
 * out-of-range and unwritable cases check that getters give defaults and that load and save report
 * failure through their return values.
 */
#include <gtest/gtest.h>

#include <engine/SettingsFile.h>

#include "TestSupport.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
    // The format written by hand from its description: the XML declaration, an empty line, the
    // element, "\r\n" line ends, then the byte count, "." and six-bit groups, low bits first.
    const char* const pinnedSettingsText =
        "107.77CdswFH1Ulbyk1at0iHw3BLh.RYtM1ajklam0iHUQkQsfiH+3SCJzfB7LUYzQWZtc1bfL2XgwVY8HRLtHSMh."
        "xY0k1b441X8HBLh.xY0kFYk0iH2ElcxHBHlUGc0IWY8HxZkAGch7hOMn.";

    // Puts the UTF-8 bytes of text in a MemoryBlock and returns its toBase64Encoding form. The
    // tests that assert load succeeds on this output show it is the encoding the settings file
    // expects, so any payload can be planted.
    juce::String encode (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()).toBase64Encoding();
    }

    // The attribute text is pasted verbatim, so callers do their own quoting and escaping. This
    // lets tests plant ill-formed values such as a surrogate character reference.
    juce::String settingsXml (const juce::String& attributes)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings " + attributes + "/>\r\n";
    }

    struct SettingsFolder
    {
        zelvano::test::ScopedTemporaryFolder temp;
        // file is the path the settings object is expected to choose inside temp, as the first
        // test checks. Its initialiser reads temp, so temp must stay declared first.
        juce::File file = temp.folder.getChildFile ("Zelvano.settings");
    };

    // The values every getter returns when nothing valid was stored: after a first run, after a
    // damaged load and after clearContent.
    void expectDefaults (const Cache::SettingsFile& settings)
    {
        EXPECT_EQ (settings.getScale(), 1.0f);
        EXPECT_TRUE (settings.getGuiSync());
        EXPECT_FALSE (settings.getDevMode());
        EXPECT_EQ (settings.getGuide(), "midi1");
        EXPECT_FALSE (settings.getColourCoded());
        EXPECT_TRUE (settings.getShowHelp());
        EXPECT_FALSE (settings.getInitMute());
        EXPECT_EQ (settings.getUserName(), "");
    }
}

TEST (SettingsFile, FirstRunCreatesEmptyFileAndReadsDefaults)
{
    SettingsFolder f;
    Cache::SettingsFile settings (f.temp.folder);

    EXPECT_EQ (settings.file, f.file);
    // load returns false because there is nothing to read, yet the file now exists and is empty.
    // The object is still not marked unreadable, because an empty file is the normal first-run
    // case.
    EXPECT_FALSE (settings.load());
    EXPECT_TRUE (f.file.existsAsFile());
    EXPECT_EQ (f.file.getSize(), 0);
    expectDefaults (settings);
    EXPECT_FALSE (settings.isUnreadable());

    // Saving defaults yields a file that a second object loads successfully, and its values match
    // the defaults.
    EXPECT_TRUE (settings.save());
    Cache::SettingsFile reread (f.temp.folder);
    EXPECT_TRUE (reread.load());
    expectDefaults (reread);
}

TEST (SettingsFile, WritesAndReadsThePinnedFormatKeepingUnknownValues)
{
    SettingsFolder f;

    {
        Cache::SettingsFile settings (f.temp.folder);
        settings.setScale (1.25);
        settings.setGuiSync (false);
        settings.setGuide ("wav2");
        settings.setValue ("future", "kept");
        ASSERT_TRUE (settings.save());
    }

    // A byte-for-byte comparison: any change to attribute order, line ends or the encoding of the
    // written file fails here.
    EXPECT_EQ (f.file.loadFileAsString(), pinnedSettingsText);

    Cache::SettingsFile settings (f.temp.folder);
    ASSERT_TRUE (settings.load());
    // Even though the value is stored as text, getScale still converts it to 1.25.
    EXPECT_TRUE (settings.getValue (settings.scale, {}).isString());   // values come back as text
    EXPECT_EQ (settings.getScale(), 1.25f);
    EXPECT_FALSE (settings.getGuiSync());
    EXPECT_EQ (settings.getGuide(), "wav2");
    EXPECT_TRUE (settings.getShowHelp());
    EXPECT_EQ (settings.getValue ("future", {}).toString(), "kept");

    // The file is deleted before saving, so the save must rebuild the whole content from memory.
    // Matching the pinned text again shows the unknown "future" value was carried through load and
    // written back.
    f.file.deleteFile();
    ASSERT_TRUE (settings.save());
    EXPECT_EQ (f.file.loadFileAsString(), pinnedSettingsText);
}

TEST (SettingsFile, DamagedFileReadsAsDefaults)
{
    juce::MemoryBlock invalidUtf8 ("\xc3\x28\xff", 3);

    // Covers an empty file, a negative count, counts too large for the data or for any integer, a
    // count larger than the characters supply, a non-digit count, and a missing count or dot. It
    // also covers payloads that decode but are not XML or are truncated XML, and bytes that are
    // not valid UTF-8.
    const juce::String texts[] =
    {
        "",
        "-1.",
        "-1.AAAAAAAA",
        "2000000000.",
        "2000000000.AAAAAAAA",
        "99999999999999999999.AAAA",
        "4.AAAA",                         // four bytes need six characters
        "12x.AAAAAAAAAAAAAAAA",
        ".AAAA",
        "no dot at all",
        encode ("not xml at all"),
        encode ("<Settings scale=\"1."),   // cut short
        invalidUtf8.toBase64Encoding(),
    };

    for (auto& text : texts)
    {
        SCOPED_TRACE (text);
        SettingsFolder f;
        // replaceWithText writes these characters literally, so each entry becomes the whole file
        // content.
        ASSERT_TRUE (f.file.replaceWithText (text));

        Cache::SettingsFile settings (f.temp.folder);
        // Each damaged file must make load return false while leaving every getter at its default.
        EXPECT_FALSE (settings.load());
        expectDefaults (settings);

        // A damaged file is replaced by the next save, like any settings file.
        EXPECT_TRUE (settings.save());
        Cache::SettingsFile reread (f.temp.folder);
        EXPECT_TRUE (reread.load());
    }
}

TEST (SettingsFile, DamagedBinaryAttributeIsKeptAsText)
{
    SettingsFolder f;
    // An attribute named with the "base64:" prefix holds a value that cannot be decoded as a byte
    // block.
    ASSERT_TRUE (f.file.replaceWithText (encode (settingsXml ("base64:blob=\"2000000000.\" username=\"Ann\""))));

    Cache::SettingsFile settings (f.temp.folder);
    // The bad "base64:" value does not fail the load: it is kept as the literal string, and the
    // other attributes still read normally.
    ASSERT_TRUE (settings.load());
    EXPECT_EQ (settings.getUserName(), "Ann");
    EXPECT_EQ (settings.getValue ("base64:blob", {}).toString(), "2000000000.");
}

TEST (SettingsFile, FlagsOfAnyTextAndIllFormedCharactersReadSafely)
{
    SettingsFolder f;
    const auto digits = juce::String::repeatedString ("9", 500);
    // The 500 nines exceed any integer range, so the flag parser must reject them without
    // overflowing. "yes" is not an accepted flag. The character reference names a lone surrogate,
    // which no valid character can be.
    const auto attributes = "guisync=\"0\" devmode=\"" + digits + "\" showhelp=\"false\" initmute=\"yes\" colorcoded=\"-" + digits
                          + "\" username=\"A&#55296;B\"";
    ASSERT_TRUE (f.file.replaceWithText (encode (settingsXml (attributes))));

    Cache::SettingsFile settings (f.temp.folder);
    ASSERT_TRUE (settings.load());
    // guisync="0" and showhelp="false" both override a true default, so both numeric and word
    // forms of false are accepted.
    EXPECT_FALSE (settings.getGuiSync());
    EXPECT_FALSE (settings.getDevMode());      // past the number range: the default
    EXPECT_FALSE (settings.getShowHelp());
    EXPECT_FALSE (settings.getInitMute());     // not a flag: the default
    EXPECT_FALSE (settings.getColourCoded());
    EXPECT_EQ (settings.getUserName(), "");   // a surrogate is no character: the attribute is dropped

    // The file itself must be UTF-8: an overlong form anywhere refuses it.
    ASSERT_TRUE (f.file.replaceWithData ("\xc0\x80", 2));
    EXPECT_FALSE (settings.load());
}

TEST (SettingsFile, ValuesFromFileAreCheckedWhenRead)
{
    struct Case
    {
        const char* scale;
        float expectedScale;
        const char* guide;
        const char* expectedGuide;
    };

    // Worked cases: " 0.8 " is trimmed and accepted, "2" clamps to 1.5, and "0.5" and "-3" clamp
    // to 0.75. "1e999" overflows and reads as 1.0 like nan and inf, while the long run of nines
    // stays finite and clamps to 1.5. Guide names match exactly, so "MIDI2", "wav22" and "midi1 "
    // fall back to "midi1".
    const Case cases[] =
    {
        { "1.25",   1.25f, "midi2", "midi2" },
        { " 0.8 ",  0.8f,  "wav1",  "wav1"  },
        { "2",      1.5f,  "wav2",  "wav2"  },
        { "0.5",    0.75f, "midi1", "midi1" },
        { "-3",     0.75f, "mp3",   "midi1" },
        { "abc",    1.0f,  "",      "midi1" },
        { "nan",    1.0f,  "MIDI2", "midi1" },
        { "inf",    1.0f,  "wav",   "midi1" },
        { "1e999",  1.0f,  "wav22", "midi1" },
        { "1.2.3",  1.0f,  "midi1 ", "midi1" },
        { "",       1.0f,  "0",     "midi1" },
        { "1.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
                    1.0f,  "midi1", "midi1" },
        { "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
                    1.5f,  "midi1", "midi1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " / " + c.guide);
        SettingsFolder f;
        auto attributes = "scale=\"" + juce::String (c.scale) + "\" guide=\"" + c.guide + "\"";
        ASSERT_TRUE (f.file.replaceWithText (encode (settingsXml (attributes))));

        Cache::SettingsFile settings (f.temp.folder);
        ASSERT_TRUE (settings.load());
        EXPECT_FLOAT_EQ (settings.getScale(), c.expectedScale);
        EXPECT_EQ (settings.getGuide(), c.expectedGuide);
    }
}

TEST (SettingsFile, SettersStoreOnlyValidValues)
{
    SettingsFolder f;
    Cache::SettingsFile settings (f.temp.folder);

    // Setters apply the same range as reads: 2.0 stores 1.5, 0.5 stores 0.75, 1.1 is kept, and NaN
    // or infinity store 1.0.
    const std::pair<double, float> scales[] = { { 2.0, 1.5f }, { 0.5, 0.75f }, { 1.1, 1.1f },
                                                { std::numeric_limits<double>::quiet_NaN(), 1.0f },
                                                { std::numeric_limits<double>::infinity(), 1.0f } };

    for (auto [input, expected] : scales)
    {
        settings.setScale (input);
        EXPECT_FLOAT_EQ (settings.getScale(), expected) << input;
        // Checks the stored value itself, not just the getter, so a non-finite number cannot reach
        // the file.
        EXPECT_TRUE (std::isfinite ((double) settings.getValue (settings.scale, {})));
    }

    settings.setGuide ("wav1");
    EXPECT_EQ (settings.getGuide(), "wav1");
    // An unknown guide resets to "midi1" rather than keeping the previous "wav1".
    settings.setGuide ("flac");
    EXPECT_EQ (settings.getGuide(), "midi1");
}

TEST (SettingsFile, ClearContentRestoresDefaults)
{
    SettingsFolder f;
    Cache::SettingsFile settings (f.temp.folder);
    settings.setDevMode (true);
    settings.setUserName ("Ann");

    // clearContent drops values set earlier, so every getter again reads its default.
    settings.clearContent();
    expectDefaults (settings);
}

TEST (SettingsFile, SaveReportsWhetherTheFileWasWritten)
{
    {
        SettingsFolder f;
        ASSERT_TRUE (f.file.createDirectory());   // a folder in the file's place
        // A file inside the folder lets the test see that a failed save did not delete or replace
        // the folder.
        ASSERT_TRUE (f.file.getChildFile ("inside").replaceWithText ("keep"));
        Cache::SettingsFile settings (f.temp.folder);

        EXPECT_FALSE (settings.load());
        // A directory at the file's path makes load fail and sets isUnreadable, unlike the empty
        // first-run file.
        EXPECT_TRUE (settings.isUnreadable());
        EXPECT_FALSE (settings.save());
        EXPECT_EQ (f.file.getChildFile ("inside").loadFileAsString(), "keep");
    }

    {
        SettingsFolder f;
        auto plainFile = f.temp.folder.getChildFile ("not-a-folder");
        ASSERT_TRUE (plainFile.replaceWithText ("x"));
        Cache::SettingsFile settings (plainFile);   // its file cannot be created inside a plain file

        EXPECT_FALSE (settings.save());
        EXPECT_EQ (plainFile.loadFileAsString(), "x");
    }

    {
        auto inWorkingFolder = juce::File::getCurrentWorkingDirectory().getChildFile ("Zelvano.settings");
        auto existedBefore = inWorkingFolder.exists();
        // With an empty juce::File the object keeps an empty file path, and neither load nor save
        // may resolve it against the working folder or the root.
        Cache::SettingsFile settings { juce::File() };

        EXPECT_EQ (settings.file, juce::File());
        EXPECT_FALSE (settings.load());
        EXPECT_FALSE (settings.save());
        EXPECT_EQ (inWorkingFolder.exists(), existedBefore);
        EXPECT_FALSE (juce::File ("/Zelvano.settings").exists());
    }
}

TEST (SettingsFile, UserNameIsReadWhileTheWindowWritesSettings)
{
    SettingsFolder f;
    Cache::SettingsFile settings (f.temp.folder);
    std::atomic<bool> done { false };

    // The host's save thread reads the user name while the window edits and the owner saves.
    std::thread reader ([&]
    {
        while (! done)
            (void) settings.getUserName().length();
    });

    for (int i = 0; i < 200; ++i)
    {
        settings.setUserName ("Name " + juce::String (i));
        settings.setScale (0.75 + (i % 4) * 0.25);
        // Saves at i = 0, 50, 100 and 150, so file writes overlap the reader as well as plain
        // sets.
        if (i % 50 == 0)
            settings.save();
    }

    done = true;
    reader.join();
    EXPECT_EQ (settings.getUserName(), "Name 199");
}
