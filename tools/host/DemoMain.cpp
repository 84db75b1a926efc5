// Plays the arrangement of an installed Zelvano through it and shows, bar by bar, what it did.

#include "PluginHost.h"
#include "PluginWindow.h"

#include <model/Vocabulary.h>

#if ZELVANO_DEMO_DECODES_KEYS
 #include <model/ShareKey.h>
#endif

#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

namespace
{
    // The defaults match the usage text: 24 bars at 120 bpm and 48 kHz, in blocks of 512 samples,
    // with chord sending switched on and no window.
    struct Options
    {
        juce::File bundle = PluginHost::getUserBundleFolder().getChildFile ("Zelvano.vst3");
        int bars = 24;
        double sampleRate = 48000.0;
        double bpm = 120.0;
        int blockSize = 512;
        bool switchSendingOn = true;
        bool showWindow = false;
        // Empty means no part is muted; parseArguments sets it only to one of partTypes.
        juce::String mutedPart;
    };

    // Block types in the order of the state's "MuteMask0" .. "MuteMask7".
    const juce::StringArray partTypes { "Verse", "Chorus", "Break", "Bridge", "PreChorus", "Intro", "Outro", "Air" };

    void printUsage()
    {
        std::cout << "Usage: zelvano_demo [bundle folder] [--bars N] [--leave-sending] [--mute PART] [--window]\n"
                     "Plays N bars (24 by default) at 120 bpm and 48 kHz with a constant input through the\n"
                     "plug-in in the bundle (~/.vst3/Zelvano.vst3 by default) and prints for every bar the\n"
                     "part under the play position, whether the track sounds and the chord notes sent.\n"
                     "Chord sending is switched on through the plug-in's state first, unless --leave-sending.\n"
                     "--mute PART mutes every block of one part type (Verse, Chorus, Break, Bridge, PreChorus,\n"
                     "Intro, Outro or Air) through the plug-in's state, as a click on the part would.\n"
                     "--window opens the plug-in's window on the desktop instead and plays the arrangement in\n"
                     "a loop, in real time on an audio thread, until the window is closed.\n";
    }

    // Returns no options, with error set, at the first bad argument. A plain argument names the
    // bundle folder; if several are given, the last one wins.
    std::optional<Options> parseArguments (const juce::StringArray& args, juce::String& error)
    {
        Options options;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            if (arg == "--bars")
            {
                // A missing value reads as an empty string from StringArray, and its int value of
                // 0 fails the range check. "--bars 12" sets 12 and skips the value; "--bars 1e3"
                // fails the digit check.
                const auto value = args[i + 1];

                if (! value.containsOnly ("0123456789") || value.getIntValue() < 1 || value.getIntValue() > 1000)
                {
                    error = "--bars needs a whole number from 1 to 1000";
                    return {};
                }

                options.bars = value.getIntValue();
                ++i;
            }
            else if (arg == "--window")
            {
                options.showWindow = true;
            }
            else if (arg == "--leave-sending")
            {
                options.switchSendingOn = false;
            }
            else if (arg == "--mute")
            {
                // The comparison with partTypes is case-sensitive, so "verse" is rejected. A
                // missing value reads as empty and is rejected too.
                options.mutedPart = args[i + 1];

                if (! partTypes.contains (options.mutedPart))
                {
                    error = "--mute needs one of " + partTypes.joinIntoString (", ");
                    return {};
                }

                ++i;
            }
            else if (arg.startsWith ("-"))
            {
                error = "Unknown option " + arg;
                return {};
            }
            else
            {
                // The folder is taken relative to the working directory.
                options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
            }
        }

        return options;
    }

    //==============================================================================
    /** The arrangement as the plug-in's state reports it: its blocks and their lengths in bars. */
    struct ArrangementLayout
    {
        juce::String name;
        int genre = 0;
        std::vector<int> blocks;
        std::vector<int> blockBars;

        // Sums the lengths of all blocks, so an arrangement with no blocks has 0 bars.
        int getTotalBars() const
        {
            int total = 0;

            for (auto bars : blockBars)
                total += bars;

            return total;
        }

        // Walks the blocks while adding up their starts; the first block that ends after bar
        // contains it. With blockBars {8, 4}, bar 9 is past the first block's end at 8 and before
        // the second's at 12, so it reports block 2. blocks and blockBars must be the same length,
        // as readArrangement builds them.
        juce::String describePartAt (double bar) const
        {
            double start = 0.0;

            for (size_t i = 0; i < blocks.size(); ++i)
            {
                if (bar < start + blockBars[i])
                    return getPartName (genre, blocks[i]) + " (block " + juce::String ((int) i + 1) + ")";

                start += blockBars[i];
            }

            return "(after the end)";
        }
    };

    /** Reads the share key from the plug-in's state; a message says why when there is none. */
    std::optional<ArrangementLayout> readArrangement (HostedPlugin& plugin, juce::String& message)
    {
        // An empty chunk is reported apart from a chunk that does not parse, so the message can
        // say which of the two it was.
        const auto chunk = plugin.getPluginChunk();

        if (chunk.isEmpty())
        {
            message = "The plug-in's state chunk is empty: it reports no arrangement, so no parts are shown.";
            return {};
        }

        const auto xml = plugin.getStateXml();
        // A key is looked for only under a "ZelvanoState" root, in its "Global" child.
        const auto* global = xml != nullptr && xml->hasTagName ("ZelvanoState") ? xml->getChildByName ("Global") : nullptr;

        if (global == nullptr || ! global->hasAttribute ("key"))
        {
            message = "The plug-in's state holds no share key (" + juce::String ((int) chunk.getSize())
                    + " bytes, not a \"ZelvanoState\" with a \"Global\" key), so no parts are shown.";
            return {};
        }

        const auto keyText = global->getStringAttribute ("key");

       #if ZELVANO_DEMO_DECODES_KEYS
        ShareKey key;
        DecodedShareKey decoded;

        // Both the parse and the decode must succeed; if either fails, the key text itself goes
        // into the message.
        if (key.parse (keyText) != ShareKey::valid || key.decode (decoded) != 0)
        {
            message = "The share key in the plug-in's state does not decode, so no parts are shown: " + keyText;
            return {};
        }

        ArrangementLayout layout;
        layout.name = decoded.name;
        layout.genre = decoded.genre;
        layout.blocks = decoded.blocks;

        for (auto type : decoded.blocks)
        {
            // Each block's length comes from the entry in lengths at its type's index. A type
            // outside that list uses length index 0, so every block still adds one entry and
            // blockBars stays as long as blocks.
            const auto lengthIndex = juce::isPositiveAndBelow (type, (int) decoded.lengths.size()) ? decoded.lengths[(size_t) type] : 0;
            layout.blockBars.push_back (getBarLength (lengthIndex));
        }

        return layout;
       #else
        message = "This demo was built without the share-key decoder, so no parts are shown. The key: " + keyText;
        return {};
       #endif
    }

    /** Switches chord sending on as the chord bar's switch would, by restoring a state that has it on. */
    juce::String switchChordSendingOn (HostedPlugin& plugin)
    {
        // Reads the state, edits it and restores it, then reads it back to find out whether the
        // plug-in took the change.
        auto xml = plugin.getStateXml();
        auto* global = xml != nullptr && xml->hasTagName ("ZelvanoState") ? xml->getChildByName ("Global") : nullptr;

        if (global == nullptr)
            return "Chord sending: not switched (the state has no \"Global\" part to switch it in).";

        // If sending is already on, nothing is restored.
        if (global->getBoolAttribute ("sendMidi"))
            return "Chord sending: on.";

        global->setAttribute ("sendMidi", true);
        plugin.setStateXml (*xml);

        // The second read reports what the plug-in actually applied, not what was sent to it.
        const auto after = plugin.getStateXml();
        const auto* afterGlobal = after != nullptr ? after->getChildByName ("Global") : nullptr;

        if (afterGlobal != nullptr && afterGlobal->getBoolAttribute ("sendMidi"))
            return "Chord sending: switched on through the plug-in's state.";

        return "Chord sending: the plug-in did not take the switch from its state; it stays off.";
    }

    /** Mutes every block of one part type by restoring a state whose range for that type is muted. */
    juce::String mutePart (HostedPlugin& plugin, const juce::String& part)
    {
        auto xml = plugin.getStateXml();
        auto* local = xml != nullptr && xml->hasTagName ("ZelvanoState") ? xml->getChildByName ("Local") : nullptr;
        // The mask index is the part's position in partTypes, so "Bridge" selects "MuteMask3".
        // parseArguments has already checked that the part is in the list, so the index is never
        // -1.
        auto* range = local != nullptr ? local->getChildByName ("MuteMask" + juce::String (partTypes.indexOf (part))) : nullptr;

        // This covers a state without "Local" as well as one without that mask.
        if (range == nullptr)
            return "Muting: not done (the state has no part ranges).";

        // Unlike switchChordSendingOn, this does not read the state back, so the message reports
        // only what was sent.
        range->setAttribute ("muted", true);
        plugin.setStateXml (*xml);
        return "Muting: every " + part + " block, through the plug-in's state.";
    }

    //==============================================================================
    /** Note names of the note-ons, one group per start time: "C E G, A C E". */
    juce::String describeChords (const std::vector<RecordedMidi>& events)
    {
        // Groups consecutive note-ons that share a sample position. For example, three at sample 0
        // and one at 24000 make two groups, the first with three names. Events that are not
        // note-ons are skipped without ending a group.
        juce::StringArray chords;
        juce::StringArray notes;
        juce::int64 chordStart = -1;

        for (const auto& event : events)
        {
            if (! event.message.isNoteOn())
                continue;

            // A new start time closes the group collected so far. The emptiness check also covers
            // the first note, when chordStart still holds -1.
            if (event.sample != chordStart && ! notes.isEmpty())
            {
                chords.add (notes.joinIntoString (" "));
                notes.clear();
            }

            chordStart = event.sample;
            notes.add (getNoteName (event.message.getNoteNumber()));
        }

        if (! notes.isEmpty())
            chords.add (notes.joinIntoString (" "));

        // A bar without note-ons gives "-", which run counts as a bar with no notes.
        return chords.isEmpty() ? juce::String ("-") : chords.joinIntoString (", ");
    }

    // For example, 0.004 reads as "sounding", 0.5 as "muted 50%" and 0.995 as "muted".
    juce::String describeTrack (double mutedFraction)
    {
        // A 5 ms ramp at a part edge spills a few samples into the next bar; that is not a mute.
        if (mutedFraction < 0.01)
            return "sounding";

        if (mutedFraction > 0.99)
            return "muted";

        return "muted " + juce::String (juce::roundToInt (mutedFraction * 100.0)) + "%";
    }

    //==============================================================================
    /** Shows the plug-in's window and plays the arrangement in a loop, in real time on a thread of
        its own, until the user closes the window. */
    int playWithWindow (HostedPlugin& plugin, const Options& options, int loopBars)
    {
        juce::String error;
        // Opens the window at desktop position 100, 100; on failure error explains why.
        auto window = PluginWindow::open (plugin, { 100, 100 }, error);

        if (window == nullptr)
        {
            std::cerr << "Could not open the plug-in's window: " << error << "\n";
            return 1;
        }

        // Set and read only on the message thread, so a plain bool is enough here, unlike
        // stopPlaying.
        bool closed = false;
        window->onCloseButton = [&closed] { closed = true; };

        std::cout << "Playing " << loopBars << " bars in a loop at " << options.bpm
                  << " bpm until the window is closed" << std::endl;

        // Written by the message thread and read by the audio thread, hence atomic.
        std::atomic<bool> stopPlaying { false };
        std::thread audioThread ([&]
        {
            // One bar's duration in seconds is its sample count divided by the sample rate.
            const auto barSamples = plugin.samplesForBars (1.0);
            const auto barTime = std::chrono::duration<double> ((double) barSamples / options.sampleRate);
            // Each bar's due time is moved forward from the previous due time, not from the time
            // now, so the time spent processing and waking up does not build up over the bars.
            auto due = std::chrono::steady_clock::now();

            while (! stopPlaying)
            {
                // The transport goes back to position 0 at each pass, so the arrangement starts
                // from the beginning again.
                plugin.setTransport (Transport::playingAt (options.bpm, 0.0));

                for (int bar = 0; bar < loopBars && ! stopPlaying; ++bar)
                {
                    // Whole blocks of a bar, then wait until the bar is due, as a sound card would.
                    plugin.runSamples (plugin.samplesForBars (bar + 1.0) - plugin.samplesForBars (bar));
                    due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (barTime);
                    std::this_thread::sleep_until (due);
                }
            }
        });

        // Runs the message loop in 50 ms slices, so the close button's flag is checked at least
        // that often.
        while (! closed)
            PluginWindow::runMessageLoop (50);

        // The window is destroyed while the audio thread still plays. The thread is then stopped
        // and joined before returning, because it uses plugin and options by reference.
        window.reset();
        stopPlaying = true;
        audioThread.join();
        return 0;
    }

    // Loads the bundle, creates and prepares an instance, and reads the arrangement before the
    // state is changed. It then applies the sending and mute switches and either opens the window
    // or prints the run bar by bar. Failures to load or create return 1.
    int run (const Options& options)
    {
        PluginHost host;

        if (const auto loaded = host.loadBundle (options.bundle); loaded.failed())
        {
            std::cerr << loaded.getErrorMessage() << "\n(install it with tools/build.sh, or name the bundle folder)\n";
            return 1;
        }

        const auto& description = host.getDescription();
        std::cout << description.name << " " << description.version << " by " << description.manufacturerName
                  << ", from " << options.bundle.getFullPathName() << "\n";

        juce::String error;
        auto plugin = host.createInstance (options.sampleRate, options.blockSize, error);

        if (plugin == nullptr)
        {
            std::cerr << "Could not create the plug-in: " << error << "\n";
            return 1;
        }

        plugin->prepare (options.sampleRate, options.blockSize);

        juce::String message;
        const auto arrangement = readArrangement (*plugin, message);

        if (arrangement.has_value())
            std::cout << "Arrangement \"" << arrangement->name << "\": " << arrangement->blocks.size() << " blocks, "
                      << arrangement->getTotalBars() << " bars\n";
        else
            std::cout << message << "\n";

        if (options.switchSendingOn)
            std::cout << switchChordSendingOn (*plugin) << "\n";

        if (options.mutedPart.isNotEmpty())
            std::cout << mutePart (*plugin, options.mutedPart) << "\n";

        if (options.showWindow)
        {
            // The window loops the arrangement's full length; when there is no arrangement, or its
            // length is 0, it falls back to --bars.
            const auto arrangementBars = arrangement.has_value() ? arrangement->getTotalBars() : 0;
            return playWithWindow (*plugin, options, arrangementBars > 0 ? arrangementBars : options.bars);
        }

        const auto numChannels = plugin->getInstance().getTotalNumOutputChannels();
        std::cout << "Playing " << options.bars << " bars at " << options.bpm << " bpm, "
                  << options.sampleRate << " Hz, " << numChannels << " channels of constant input\n\n";

        std::cout << juce::String ("bar").paddedRight (' ', 6) << juce::String ("part").paddedRight (' ', 40)
                  << juce::String ("track").paddedRight (' ', 14) << "chord notes\n";

        // The transport is set once at position 0, and the bars that follow are played back to
        // back without a break.
        plugin->setTransport (Transport::playingAt (options.bpm, 0.0));

        int mutedBars = 0;
        int barsWithNotes = 0;
        juce::int64 barStart = 0;

        for (int bar = 0; bar < options.bars; ++bar)
        {
            // Blocks end on bar lines, so every bar's audio and MIDI stay apart.
            const auto barEnd = plugin->samplesForBars (bar + 1.0);
            // Each recording covers exactly one bar, so its mute fraction and its notes belong to
            // that bar alone.
            const auto recording = plugin->runSamples (barEnd - barStart);
            barStart = barEnd;

            double muted = 0.0;

            // A bar is as muted as its most muted output channel.
            for (int channel = 0; channel < numChannels; ++channel)
                muted = juce::jmax (muted, recording.getMutedFraction (channel, 0, recording.getNumSamples()));

            const auto chords = describeChords (recording.getMidi());
            // This uses the same 1% threshold as describeTrack, so a bar counts as muted whenever
            // its track is not shown as "sounding".
            mutedBars += muted > 0.01 ? 1 : 0;
            barsWithNotes += chords != "-" ? 1 : 0;

            // bar counts from 0, as describePartAt expects, while the printed number counts from
            // 1.
            const auto part = arrangement.has_value() ? arrangement->describePartAt (bar) : juce::String ("?");

            std::cout << juce::String (bar + 1).paddedRight (' ', 6) << part.paddedRight (' ', 40)
                      << describeTrack (muted).paddedRight (' ', 14) << chords << "\n";
        }

        std::cout << "\n" << mutedBars << " of " << options.bars << " bars (partly) muted, "
                  << barsWithNotes << " with chord notes sent\n";
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    // Arguments are read as UTF-8, from argv[1] on.
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    // --help or -h anywhere prints the usage and exits with 0 before anything is parsed.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        printUsage();
        return 0;
    }

    juce::String error;
    const auto options = parseArguments (args, error);

    // Bad arguments return 2, while failures inside run return 1.
    if (! options.has_value())
    {
        std::cerr << error << "\n";
        printUsage();
        return 2;
    }

    return run (*options);
}
