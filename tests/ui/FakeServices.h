#pragma once

#include <ui/toolkit/Services.h>

#include <gtest/gtest.h>

#include <vector>

/** Services that record what views asked for, installed for the life of the object. A test answers
    the save dialog itself (answerSaveDialog) and fills the clipboard as it likes. */
class FakeServices : public Components::Services
{
public:
    FakeServices() = default;

    void copyTextToClipboard (const juce::String& text) override
    {
        clipboard = text;
        copiedTexts.add (text);
    }


    bool dragFilesOut (juce::Component& view, const juce::StringArray& files) override
    {
        drags.push_back ({ &view, files });
        return dragsSucceed;
    }

    bool openWebPage (const juce::String& address) override
    {
        openedPages.add (address);
        return true;
    }

    bool revealFile (const juce::File& file) override
    {
        revealedFiles.add (file);
        return true;
    }

    /** Answers the read of the clipboard that waits (holdClipboardReads) with a text, or with none. */
    void answerClipboardRead (const juce::String& text)
    {
        ASSERT_NE (pendingClipboardRead, nullptr);
        auto onResult = std::move (pendingClipboardRead);
        pendingClipboardRead = nullptr;
        onResult (text);
    }

    /** Answers the latest save dialog with a file, or cancels it with an invalid one. */
    void answerSaveDialog (const juce::File& chosen)
    {
        ASSERT_FALSE (saveDialogs.empty());
        auto onResult = saveDialogs.back().onResult;
        onResult (chosen);
    }

    struct Drag
    {
        juce::Component* view;
        juce::StringArray files;
    };

    struct SaveDialog
    {
        juce::String title;
        juce::File start;
        juce::String filePatterns;
        std::function<void (const juce::File&)> onResult;
    };

    juce::String clipboard;             // empty: a clipboard without text
    juce::StringArray copiedTexts;
    bool holdClipboardReads = false;    // reads wait for answerClipboardRead, else answer at once
    int clipboardReads = 0;
    std::vector<Drag> drags;
    bool dragsSucceed = true;
    juce::StringArray openedPages;
    juce::Array<juce::File> revealedFiles;
    std::vector<SaveDialog> saveDialogs;

protected:
    void launchClipboardRead (std::function<void (const juce::String&)> onResult) override
    {
        ++clipboardReads;

        if (holdClipboardReads)
            pendingClipboardRead = std::move (onResult);
        else
            onResult (clipboard);
    }

    void launchSaveDialog (juce::Component&, const juce::String& title, const juce::File& start, const juce::String& filePatterns,
                           std::function<void (const juce::File&)> onResult) override
    {
        saveDialogs.push_back ({ title, start, filePatterns, std::move (onResult) });
    }

private:
    std::function<void (const juce::String&)> pendingClipboardRead;
    Components::ScopedServices installed { *this };
};
