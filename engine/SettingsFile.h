#pragma once

#include "CacheFile.h"

namespace Cache
{

/** The process-wide user settings, kept in "Zelvano.settings" of the product folder.

    Values are juce::var, stored as the attributes of one "Settings" element; attributes this
    version does not know are kept and written back. Every access takes the object's own lock:
    the window writes settings on the message thread while the host's save thread reads
    "username". The file is written only by save(); there is no writer thread, so the destructor's
    stopThread (-1) waits for nothing. The last save() comes as the shared state goes, on the
    thread that lets the last instance go: a file system that no longer answers hangs the host
    there, as it does in the library's writer (see CacheFile).
*/
class SettingsFile : public CacheFile
{
public:
    /** Uses the product folder. */
    SettingsFile();

    /** Uses the given folder; an invalid folder switches the file off. */
    explicit SettingsFile (const juce::File& folder);

    ~SettingsFile() override;

    bool writeXml (const juce::File& target);
    bool readXml (const juce::File& source);

    juce::var getValue (const juce::Identifier& key, const juce::var& defaultValue) const;
    void setValue (const juce::Identifier& key, const juce::var& value);

    /** A copy of every value, in the order they are written. */
    juce::NamedValueSet getValues() const;

    float getScale() const;
    void setScale (double newScale);
    bool getGuiSync() const;
    void setGuiSync (bool shouldSync);
    bool getDevMode() const;
    void setDevMode (bool shouldShowItems);
    juce::String getGuide() const;
    void setGuide (const juce::String& newGuide);
    bool getColourCoded() const;
    void setColourCoded (bool shouldColourCode);
    bool getShowHelp() const;
    void setShowHelp (bool shouldShowHelp);
    bool getInitMute() const;
    void setInitMute (bool shouldStartMuted);
    juce::String getUserName() const;
    void setUserName (const juce::String& newUserName);

    /** A stored scale as the editor may use it: clamped to minScale..maxScale, and 1.0 when the
        value is not a finite number.
    */
    static double sanitiseScale (const juce::var& value);

    /** The guide form when it is one of guideForms, else the default "midi1". */
    static juce::String sanitiseGuide (const juce::var& value);

    static constexpr double minScale = 0.75;
    static constexpr double maxScale = 1.5;
    static const juce::StringArray guideForms;

    const juce::Identifier scale { "scale" };
    const juce::Identifier guisync { "guisync" };
    const juce::Identifier devmode { "devmode" };
    const juce::Identifier guide { "guide" };
    const juce::Identifier colorcoded { "colorcoded" };
    const juce::Identifier showhelp { "showhelp" };
    const juce::Identifier initmute { "initmute" };
    const juce::Identifier username { "username" };

private:
    mutable juce::CriticalSection valuesLock;
    juce::NamedValueSet values;   // guarded by valuesLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};

}
