/*
 * Compares moduleinfo.json in the plug-in bundle with the factory that the bundle's library
 * exports. SetUp runs the fixture's setup, parses the file, opens the library and calls
 * GetPluginFactory; TearDown releases the factory before closing the library. One test checks the
 * module name and the factory's vendor, URL, e-mail and flags. The other matches each class the
 * factory reports to a JSON entry by its CID text and compares every field.
 */
#include "PluginFixture.h"

// The SDK headers are compiled with these warnings silenced.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wunused-parameter", "-Wextra-semi",
                                     "-Wzero-as-null-pointer-constant", "-Wconversion", "-Wsign-conversion")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <memory>

// The bundle's Contents/Resources/moduleinfo.json against the factory of the library beside it, as
// the SDK's validator compares them: a host that trusts the file lists the plug-in without loading it.
namespace
{
    // Stops at the first NUL, or takes the whole array if there is none: a char[64] holding "Abc"
    // gives 3 characters.
    template <size_t size>
    juce::String textOf (const char (&chars)[size])
    {
        return juce::String::fromUTF8 (chars, (int) (std::find (chars, chars + size, 0) - chars));
    }

    template <size_t size>
    juce::String textOf (const Steinberg::char16 (&chars)[size])
    {
        const auto length = (size_t) (std::find (chars, chars + size, 0) - chars);
        // The length counts UTF-16 code units up to the first NUL.
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (chars)), length);
    }

    /** A class ID as the SDK writes it in moduleinfo.json: where a TUID is laid out as a COM GUID
        (Windows), its first three fields are read as the numbers they are, so the text is the same
        on every system. */
    juce::String cidText (const Steinberg::TUID cid)
    {
        // Reads the 16 bytes of the TUID directly.
        const auto* b = reinterpret_cast<const juce::uint8*> (cid);
        juce::String text;

       #if COM_COMPATIBLE
        // Reverses bytes 0 to 3 and swaps bytes 4 and 5 and bytes 6 and 7, writing those fields
        // most significant byte first; the last eight bytes keep their order.
        const juce::uint8 order[] { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
       #else
        const juce::uint8 order[] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
       #endif

        // Each byte gives two uppercase hex digits, 0x0A becoming "0A", for 32 digits in all.
        for (auto i : order)
            text << juce::String::toHexString (b[i]).paddedLeft ('0', 2).toUpperCase();

        return text;
    }

    struct Release
    {
        // Used as a unique_ptr deleter: it drops the reference that queryInterface added instead
        // of deleting the object.
        void operator() (Steinberg::FUnknown* object) const    { object->release(); }
    };

    /** The library inside a bundle folder, where a host finds it. */
    juce::File libraryOf (const juce::File& bundle)
    {
       #if JUCE_WINDOWS
        return bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
       #else
        // A bundle "Foo.vst3" gives Contents/x86_64-linux/Foo.so.
        return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
       #endif
    }
}

class PluginModuleInfo : public PluginFixture
{
protected:
    // The host of the fixture has loaded and entered the module already: this opens the same one.
    void SetUp() override
    {
        PluginFixture::SetUp();

        // Stops here if the fixture failed, before the bundle is used.
        if (HasFatalFailure())
            return;

        const auto file = getPluginBundle().getChildFile ("Contents/Resources/moduleinfo.json");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

        const auto parsed = juce::JSON::parse (file.loadFileAsString(), info);
        ASSERT_TRUE (parsed.wasOk()) << parsed.getErrorMessage();

        // Opening the module that the host already holds gives the same loaded library.
        ASSERT_TRUE (library.open (libraryOf (getPluginBundle()).getFullPathName()));
        using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*)();
        const auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        // This reference belongs to the fixture and is released in TearDown.
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    void TearDown() override
    {
        // Released before the library closes, because the factory's code lives in that library.
        if (factory != nullptr)
            factory->release();

        library.close();
        PluginFixture::TearDown();
    }

    juce::var info;
    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* factory = nullptr;
};

TEST_F (PluginModuleInfo, NamesTheModuleAndItsFactory)
{
    // The module is named after the bundle file without its extension.
    EXPECT_EQ (info["Name"].toString(), getPluginBundle().getFileNameWithoutExtension());
    EXPECT_TRUE (info["Version"].isString());

    Steinberg::PFactoryInfo factoryInfo {};
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);

    const auto& written = info["Factory Info"];
    EXPECT_EQ (written["Vendor"].toString(), textOf (factoryInfo.vendor));
    EXPECT_EQ (written["URL"].toString(), textOf (factoryInfo.url));
    EXPECT_EQ (written["E-Mail"].toString(), textOf (factoryInfo.email));

    // Every flag is named, and the names are the SDK's.
    auto* flags = written["Flags"].getDynamicObject();
    ASSERT_NE (flags, nullptr);
    // Exactly three flags, so the file holds none beyond those checked below.
    EXPECT_EQ (flags->getProperties().size(), 3);

    const struct { const char* name; Steinberg::int32 bit; } bits[] {
        { "Classes Discardable", Steinberg::PFactoryInfo::kClassesDiscardable },
        { "Component Non Discardable", Steinberg::PFactoryInfo::kComponentNonDiscardable },
        { "Unicode", Steinberg::PFactoryInfo::kUnicode },
    };

    for (const auto& flag : bits)
    {
        ASSERT_TRUE (flags->hasProperty (flag.name)) << flag.name;
        EXPECT_TRUE (flags->getProperty (flag.name).isBool()) << flag.name;
        // Each flag's boolean must match its bit in the factory's flags.
        EXPECT_EQ ((bool) flags->getProperty (flag.name), (factoryInfo.flags & flag.bit) != 0) << flag.name;
    }
}

TEST_F (PluginModuleInfo, DescribesEveryClassOfTheFactoryAsTheFactoryDoes)
{
    Steinberg::IPluginFactory3* queried = nullptr;
    // The third factory interface is needed for the Unicode class information.
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory3_iid, (void**) &queried), Steinberg::kResultOk);
    const std::unique_ptr<Steinberg::IPluginFactory3, Release> factory3 (queried);

    const auto* classes = info["Classes"].getArray();
    ASSERT_NE (classes, nullptr);
    // The file must list exactly as many classes as the factory counts.
    ASSERT_EQ (classes->size(), factory3->countClasses());

    juce::StringArray categories;

    for (Steinberg::int32 index = 0; index < factory3->countClasses(); ++index)
    {
        // The Unicode class information, which a host takes where the factory offers it.
        Steinberg::PClassInfoW cls {};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &cls), Steinberg::kResultOk);

        const auto cid = cidText (cls.cid);
        // Tags every failure in this iteration with the class ID.
        SCOPED_TRACE (cid);
        const auto written = std::find_if (classes->begin(), classes->end(), [&] (const juce::var& c)
        {
            // Matched without regard to case, so hex digits written in lowercase still match.
            return c["CID"].toString().equalsIgnoreCase (cid);
        });
        ASSERT_NE (written, classes->end()) << textOf (cls.category);

        const auto& c = *written;
        EXPECT_EQ (c["Category"].toString(), textOf (cls.category));
        EXPECT_EQ (c["Name"].toString(), textOf (cls.name));
        EXPECT_EQ (c["Vendor"].toString(), textOf (cls.vendor));
        EXPECT_EQ (c["Version"].toString(), textOf (cls.version));
        EXPECT_EQ (c["SDKVersion"].toString(), textOf (cls.sdkVersion));
        // Both sides are compared as 64-bit integers, so the JSON number and the SDK's integer
        // type agree.
        EXPECT_EQ ((juce::int64) c["Class Flags"], (juce::int64) cls.classFlags);
        EXPECT_EQ ((juce::int64) c["Cardinality"], (juce::int64) cls.cardinality);

        juce::StringArray subCategories;

        if (const auto* list = c["Sub Categories"].getArray())
            for (const auto& s : *list)
                subCategories.add (s.toString());

        // The factory keeps its subcategories in one string separated by "|", while the file lists
        // them as an array.
        const auto expected = juce::StringArray::fromTokens (textOf (cls.subCategories), "|", {});
        EXPECT_EQ (subCategories, expected) << subCategories.joinIntoString (", ") << " written, " << expected.joinIntoString (", ") << " in the factory";
        // Collected in the factory's order, which the final check also fixes: processor first,
        // then controller.
        categories.add (textOf (cls.category));
    }

    // The processor and the controller that the wrapper registers.
    EXPECT_EQ (categories, (juce::StringArray { "Audio Module Class", "Component Controller Class" })) << categories.joinIntoString (", ");
}
