/*
 * Checks Arrangement, a record of a name, a genre, a comment, an ordered list of block types and a
 * length per block type, together with the share key that encodes it. Snapshots give bar
 * arithmetic over the blocks. Edits report whether they changed anything and set the modified flag
 * to match, and the stored key changes only on refreshShareKey. Applying a bad key must return an
 * error status and leave the record untouched. The last two tests encode on one thread while
 * another thread edits or applies keys, and every encoded key must describe one consistent state.
 */
#include <model/Arrangement.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Lengths indexed by block type, all Length::Eight, which getBlockBars reads back as 8 bars.
    const std::vector<int> allEightBars (8, Length::Eight);

    // Captures everything a caller can read from an Arrangement, so one equality shows whether a
    // refused operation changed any of it; the snapshot is compared by its blocks and lengths
    // lists only.
    struct RecordState
    {
        juce::String name, comment, keyText;
        int genre;
        bool modified;
        Arrangement::Snapshot snapshot;

        explicit RecordState (const Arrangement& a)
            : name (a.getName()), comment (a.getComment()), keyText (a.getShareKey().text),
              genre (a.getGenre()), modified (a.isModified()), snapshot (a.getSnapshot()) {}

        bool operator== (const RecordState& o) const
        {
            return name == o.name && comment == o.comment && keyText == o.keyText && genre == o.genre
                && modified == o.modified && snapshot.blocks == o.snapshot.blocks && snapshot.lengths == o.snapshot.lengths;
        }
    };
}

TEST (Arrangement, SnapshotAddsUpBlockBars)
{
    // Four blocks of 8 bars start at 0, 8, 16 and 24; index -1 reads as 0, and index 4, one past
    // the last block, gives the total of 32.
    const Arrangement arrangement ("Demo Song", 2, { 5, 0, 1, 6 }, allEightBars);
    const auto snapshot = arrangement.getSnapshot();

    EXPECT_EQ (snapshot.getBlockBars (2), 8);
    EXPECT_EQ (snapshot.getBlockStart (-1), 0);
    EXPECT_EQ (snapshot.getBlockStart (0), 0);
    EXPECT_EQ (snapshot.getBlockStart (1), 8);
    EXPECT_EQ (snapshot.getBlockStart (3), 24);
    EXPECT_EQ (snapshot.getBlockStart (4), 32);
    EXPECT_EQ (snapshot.getTotalBars(), 32);
    // A position on a boundary belongs to the block that starts there, and 32.0, the very end,
    // yields 4, the block count.
    EXPECT_EQ (snapshot.getBlockIndexAt (8.0), 1);
    EXPECT_EQ (snapshot.getBlockIndexAt (7.999), 0);
    EXPECT_EQ (snapshot.getBlockIndexAt (32.0), 4);

    // One Verse of Length::Thirtytwo, with every other type at Length::One, shows that only types
    // in the block list count toward the total.
    std::vector<int> lengths (8, Length::One);
    lengths[BlockType::Verse] = Length::Thirtytwo;
    const auto single = Arrangement ("One", 0, { BlockType::Verse }, lengths).getSnapshot();
    EXPECT_EQ (single.getTotalBars(), 32);
    EXPECT_EQ (single.getBlockStart (1), 32);

    const Arrangement::Snapshot empty;
    EXPECT_EQ (empty.getTotalBars(), 0);
    EXPECT_EQ (empty.getBlockIndexAt (3.0), 0);
}

TEST (Arrangement, SnapshotIntoExistingStorageReusesIt)
{
    const Arrangement arrangement ("Demo Song", 2, { 5, 0, 1, 6 }, allEightBars);
    Arrangement::Snapshot snapshot;
    arrangement.getSnapshot (snapshot);

    // Filling the same snapshot again must reuse its vectors' storage, so the data pointers stay
    // the same.
    const auto* blockData = snapshot.blocks.data();
    const auto* lengthData = snapshot.lengths.data();
    arrangement.getSnapshot (snapshot);

    EXPECT_EQ (snapshot.blocks.data(), blockData);
    EXPECT_EQ (snapshot.lengths.data(), lengthData);
    EXPECT_EQ (snapshot.blocks, (std::vector<int> { 5, 0, 1, 6 }));
}

TEST (Arrangement, CopyLeavesTheCommentBehindButKeepsTheKey)
{
    Arrangement source ("Demo Song", 2, { 5, 0, 1, 6 }, allEightBars);
    source.setComment ("abc");
    source.refreshShareKey();
    source.setModified (true);

    // The copy gets the name, genre, blocks, modified flag and stored key, but an empty comment,
    // so encoding it with its own comment matches the source encoded with an empty one.
    const Arrangement copy (source);

    EXPECT_EQ (copy.getName(), "Demo Song");
    EXPECT_EQ (copy.getGenre(), 2);
    EXPECT_EQ (copy.getComment(), "");
    EXPECT_TRUE (copy.isModified());
    EXPECT_EQ (copy.getSnapshot().blocks, source.getSnapshot().blocks);
    EXPECT_EQ (copy.getShareKey().text, source.getShareKey().text);
    EXPECT_EQ (copy.encodeShareKey (Arrangement::ownComment), source.encodeShareKey (""));
}

TEST (Arrangement, KeyFollowsEditsOnlyWhenRefreshed)
{
    Arrangement arrangement ("Demo Song", 2, { 5, 0, 1, 6 }, allEightBars);
    const auto original = arrangement.getShareKey().text;
    // Right after construction, the stored key equals a fresh encoding with the record's own
    // comment.
    EXPECT_EQ (original, arrangement.encodeShareKey (Arrangement::ownComment));

    ASSERT_TRUE (arrangement.insertBlock (BlockType::Air, 4));
    arrangement.setComment ("Al");
    // Edits to the blocks and the comment leave the stored key as it was until refreshShareKey
    // replaces it and returns the new key.
    EXPECT_EQ (arrangement.getShareKey().text, original);

    const auto refreshed = arrangement.refreshShareKey();
    EXPECT_NE (refreshed.text, original);
    EXPECT_EQ (refreshed.text, arrangement.encodeShareKey (Arrangement::ownComment));
    EXPECT_EQ (arrangement.getShareKey().text, refreshed.text);
}

TEST (Arrangement, EncodingEmbedsAGivenCommentWithoutChangingTheRecord)
{
    Arrangement arrangement ("Demo Song", 2, { 5, 0, 1, 6 }, allEightBars);
    arrangement.setComment ("Mine");

    // A passed comment is embedded instead of the record's own, and the record keeps "Mine"; the
    // exact text pins down the encoding.
    const ShareKey key (arrangement.encodeShareKey ("Al"));
    EXPECT_EQ (key.text, "Demo_Song$Zelvano$2kaj46PJDREXHdr$");
    EXPECT_EQ (arrangement.getComment(), "Mine");
}

TEST (Arrangement, EditsKeepOneToThirtyTwoBlocksAndReportChanges)
{
    Arrangement arrangement ("Edit", 0, { BlockType::Verse }, allEightBars);

    struct Edit { const char* what; std::function<bool()> apply; bool changes; };

    // Each edit acts on the list the earlier ones left. Append gives [Verse, Chorus], and
    // inserting first gives [Intro, Verse, Chorus]. Index 4 is past the size of 3, while index 1
    // on a list of one appends, so inserting at the size is allowed. Bridge then replaces Verse at
    // 1, and removing block 0 leaves [Bridge, Chorus]. Same-value edits, missing indices and types
    // or lengths outside 0 to count - 1 return false.
    const Edit edits[] = {
        { "append",                 [&] { return arrangement.insertBlock (BlockType::Chorus, 1); }, true },
        { "insert first",           [&] { return arrangement.insertBlock (BlockType::Intro, 0); },  true },
        { "insert past the end",    [&] { return arrangement.insertBlock (BlockType::Intro, 4); },  false },
        { "insert before start",    [&] { return arrangement.insertBlock (BlockType::Intro, -1); }, false },
        { "insert unknown type",    [&] { return arrangement.insertBlock (BlockType::count, 0); },  false },
        { "same type",              [&] { return arrangement.setBlockType (1, BlockType::Verse); }, false },
        { "other type",             [&] { return arrangement.setBlockType (1, BlockType::Bridge); }, true },
        { "type of missing block",  [&] { return arrangement.setBlockType (3, BlockType::Bridge); }, false },
        { "unknown type",           [&] { return arrangement.setBlockType (1, -1); }, false },
        { "same length",            [&] { return arrangement.setLength (BlockType::Verse, Length::Eight); }, false },
        { "other length",           [&] { return arrangement.setLength (BlockType::Verse, Length::Two); }, true },
        { "unknown length",         [&] { return arrangement.setLength (BlockType::Verse, Length::count); }, false },
        { "length of unknown type", [&] { return arrangement.setLength (BlockType::count, Length::One); }, false },
        { "remove missing block",   [&] { return arrangement.removeBlock (3); }, false },
        { "remove",                 [&] { return arrangement.removeBlock (0); }, true },
    };

    for (const auto& edit : edits)
    {
        // Cleared before each edit so that isModified reflects that edit alone.
        arrangement.setModified (false);
        EXPECT_EQ (edit.apply(), edit.changes) << edit.what;
        EXPECT_EQ (arrangement.isModified(), edit.changes) << edit.what;
    }

    const auto snapshot = arrangement.getSnapshot();
    EXPECT_EQ (snapshot.blocks, (std::vector<int> { BlockType::Bridge, BlockType::Chorus }));
    EXPECT_EQ (snapshot.lengths[BlockType::Verse], Length::Two);

    ASSERT_TRUE (arrangement.removeBlock (1));
    arrangement.setModified (false);
    // The last remaining block cannot be removed.
    EXPECT_FALSE (arrangement.removeBlock (0));

    // Inserts until refused; the list then holds exactly maxBlocks blocks.
    while (arrangement.insertBlock (BlockType::Air, 0)) {}

    EXPECT_EQ (arrangement.getSnapshot().blocks.size(), (size_t) Arrangement::maxBlocks);
}

TEST (Arrangement, FailedKeyLeavesTheRecordExactlyAsItWas)
{
    Arrangement arrangement ("Keep Me", 3, { 5, 0, 1, 6 }, allEightBars);
    arrangement.setComment ("Mine");
    arrangement.refreshShareKey();
    arrangement.setModified (true);
    const RecordState before (arrangement);

    // Builds a key from a fixed string and overwrites one token: 5 for lengths, 4 for blocks or 2
    // for genre, as the case names show.
    const auto withToken = [] (int index, const juce::String& value)
    {
        // A key whose status claims success while its fields do not decode: applying must check anyway.
        ShareKey key ("Demo_Song$Zelvano$2kaj46PJDREXHdr$");
        key.tokens.set (index, value);
        return key;
    };

    // Each case gives the status applyShareKey must return. Seven lengths, genre 6 and a negative
    // genre are undecodable, a key cut short is malformed, and one with 5000 digits is too long.
    const struct { const char* what; ShareKey key; int status; } cases[] = {
        { "seven lengths",   withToken (5, lengthsToNumber (std::vector<int> (7, 5)).str()), ShareKey::undecodable },
        { "no lengths",      withToken (5, ""),       2 },
        { "no blocks",       withToken (4, "0"),      2 },
        { "block digit 0",   withToken (4, "9"),      1 },
        { "genre 6",         withToken (2, "6"),      ShareKey::undecodable },
        { "negative genre",  withToken (2, "-1"),     ShareKey::undecodable },
        { "malformed key",   ShareKey ("Demo_Song$Zelvano$"), ShareKey::malformed },
        { "too long",        ShareKey ("S$Zelvano$" + juce::String::repeatedString ("1", 5000) + "$"), ShareKey::tooLong },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (arrangement.applyShareKey (c.key), c.status) << c.what;
        // Every refused key must leave the name, comment, stored key, genre, modified flag and
        // both lists as captured before.
        EXPECT_TRUE (RecordState (arrangement) == before) << c.what;
    }
}

TEST (Arrangement, EncodingWhileAnotherThreadEditsReadsConsistentLists)
{
    Arrangement arrangement ("Busy", 0, { 0, 1 }, allEightBars);

    // Each pass inserts at 1 and removes block 0, so the list of two briefly grows to three, while
    // the lengths cycle through the type and length values.
    std::thread editor ([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            arrangement.insertBlock (i % BlockType::count, 1);
            arrangement.setLength (i % BlockType::count, i % Length::count);
            arrangement.removeBlock (0);
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        // Each of the 200 encodings, taken while the editor runs, must parse with status valid.
        ShareKey key (arrangement.encodeShareKey (Arrangement::ownComment));
        ASSERT_EQ (key.status, ShareKey::valid);
    }

    editor.join();
}

TEST (Arrangement, KeyEncodedWhileKeysAreAppliedIsOneOfThem)
{
    // Name, genre and blocks differ between the two, so a key mixing them would show.
    const Arrangement first ("First Song", 1, { 0, 1, 0 }, allEightBars);
    const Arrangement second ("Second", 4, { 2, 3, 4, 5, 6, 7 }, std::vector<int> (8, Length::Four));
    // Decoding these two keys gives the only two states an encoding may show.
    const ShareKey keys[] { ShareKey (first.encodeShareKey (Arrangement::ownComment)),
                            ShareKey (second.encodeShareKey (Arrangement::ownComment)) };

    DecodedShareKey expected[2];
    ASSERT_EQ (keys[0].decode (expected[0]), 0);
    ASSERT_EQ (keys[1].decode (expected[1]), 0);

    Arrangement current (first);
    std::atomic<bool> running { true };

    std::thread library ([&]
    {
        for (int i = 0; running; ++i)
            current.applyShareKey (keys[i % 2]);
    });

    int seen[2] {};

    for (int i = 0; i < 3000; ++i)
    {
        // Uses a fixed comment, so the match below compares the name, genre, blocks and lengths
        // and leaves the comment out.
        const ShareKey saved (current.encodeShareKey ("user"));
        DecodedShareKey decoded;
        ASSERT_EQ (saved.decode (decoded), 0);

        const auto matches = [&decoded] (const DecodedShareKey& e)
        {
            return decoded.name == e.name && decoded.genre == e.genre && decoded.blocks == e.blocks && decoded.lengths == e.lengths;
        };

        // -1 means the decoded key matches neither arrangement, so it mixes fields of both.
        const auto which = matches (expected[0]) ? 0 : (matches (expected[1]) ? 1 : -1);
        ASSERT_NE (which, -1) << "a saved key mixes two arrangements: " << saved.text;
        ++seen[which];
    }

    running = false;
    library.join();

    EXPECT_GT (seen[0] + seen[1], 0);
}
