/*
 * Keeps an arrangement (name, genre, comment, block list, one length per block type and a cached
 * share key) that the window, the host's state calls and the audio thread all use. Name, genre,
 * comment and key sit under infoLock, and the two lists under the spin lock; code that changes
 * both takes infoLock first, then the spin lock. The audio thread copies only the lists into a
 * snapshot reserved in advance, under the spin lock alone. A snapshot keeps the bar start of each
 * block, so lookups are binary searches, and it falls back to walking the blocks whenever those
 * starts do not match the block count.
 */
#include "Arrangement.h"

#include <algorithm>

//==============================================================================
void Arrangement::Snapshot::reserve()
{
    // These capacities cover the largest list a share key holds, so later assigns into a reserved
    // snapshot stay within capacity and do not allocate.
    blocks.reserve ((size_t) ShareKey::maxBlocks);
    lengths.reserve ((size_t) BlockType::count);
    // One start per block, plus the total at the end.
    starts.reserve ((size_t) ShareKey::maxBlocks + 1);
}

void Arrangement::Snapshot::updateStarts() noexcept
{
    // For blocks of 4, 8 and 4 bars the starts become 0, 4, 12, 16; an empty list gives just 0.
    starts.clear();
    int start = 0;

    for (int i = 0; i < (int) blocks.size(); ++i)
    {
        starts.push_back (start);
        start += getBlockBars (i);
    }

    starts.push_back (start);
}

int Arrangement::Snapshot::getBlockBars (int index) const noexcept
{
    // A bad index, or a block type with no length entry, counts as zero bars, so a damaged list
    // shortens the song instead of reading out of bounds.
    if (! juce::isPositiveAndBelow (index, (int) blocks.size()))
        return 0;

    const auto type = blocks[(size_t) index];

    if (! juce::isPositiveAndBelow (type, (int) lengths.size()))
        return 0;

    return getBarLength (lengths[(size_t) type]);
}

int Arrangement::Snapshot::getBlockStart (int index) const noexcept
{
    // The index is clamped to the block count, and a negative one gives 0 on both paths.
    const auto end = juce::jmin (index, (int) blocks.size());

    if (starts.size() == blocks.size() + 1)
        return starts[(size_t) juce::jmax (0, end)];

    int start = 0;

    for (int i = 0; i < end; ++i)
        start += getBlockBars (i);

    return start;
}

int Arrangement::Snapshot::getTotalBars() const noexcept
{
    // The total is the start of the block one past the last.
    return getBlockStart ((int) blocks.size());
}

int Arrangement::Snapshot::getBlockIndexAt (double position) const noexcept
{
    // With starts 0, 4, 12, 16 and position 5, the ends are 4, 12 and 16, and the first end above
    // 5 is 12, giving block 1; a position of 16 or more gives 3, the block count.
    const auto count = (int) blocks.size();

    // The first block whose end (the next one's start) lies beyond the position.
    if (starts.size() == blocks.size() + 1)
        return (int) (std::upper_bound (starts.begin() + 1, starts.end(), position,
                                        [] (double p, int end) { return p < (double) end; })
                      - (starts.begin() + 1));

    // This walk gives the same answer as the search, including the block count past the end.
    int end = 0;

    for (int i = 0; i < count; ++i)
    {
        end += getBlockBars (i);

        if (end > position)
            return i;
    }

    return count;
}

bool Arrangement::Snapshot::isMutedAt (const MuteMask& whole,
                                       const std::array<MuteMask, BlockType::count>& parts,
                                       double x) const noexcept
{
    // An empty arrangement is never muted.
    if (blocks.empty())
        return false;

    // Past the end the last block still decides, so the end of the song never reads as unmuted
    // by accident.
    const auto last = (int) blocks.size() - 1;
    int index = 0, startBars = 0;

    if (starts.size() == blocks.size() + 1)
    {
        // Past the end the lookup returns the block count, so it is clamped to the last block.
        index = juce::jmin (last, getBlockIndexAt (x));
        startBars = starts[(size_t) index];
    }
    else
    {
        // One walk finds the block under x and its start.
        for (;; ++index)
        {
            const auto end = startBars + getBlockBars (index);

            if (end > x || index == last)
                break;

            startBars = end;
        }
    }

    const auto type = blocks[(size_t) index];
    const auto bars = (double) getBlockBars (index);
    const auto start = (double) startBars;

    // A block whose type is not valid gets a mask spanning the whole block, which by itself mutes
    // nothing.
    const auto part = isValidBlockType (type) ? parts[(size_t) type].fittedTo (bars)
                                              : MuteMask::spanning (bars);

    // For a 4-bar block starting at bar 8 whose part runs from 1 to 3, x = 8.5 is muted, 9 to 11
    // sounds, and 11 is muted again; a part end at or beyond the block's bars never mutes the
    // block's tail.
    return part.muted
        || x < whole.begin
        || x >= whole.end
        || x < start + part.begin
        || (part.end < bars && x >= start + part.end);
}

//==============================================================================
Arrangement::Arrangement (const juce::String& newName, int newGenre, std::vector<int> newBlocks, std::vector<int> newLengths)
    : name (newName), genre (newGenre), blocks (std::move (newBlocks)), lengths (std::move (newLengths))
{
    // The audio thread's snapshot holds no more than this; no table of this program comes near it.
    jassert (blocks.size() <= (size_t) ShareKey::maxBlocks);

    // Release builds, where the assertion is gone, cut the list to the limit.
    if (blocks.size() > (size_t) ShareKey::maxBlocks)
        blocks.resize ((size_t) ShareKey::maxBlocks);

    // The cached key starts as the encoding of the arrangement's own fields.
    key = std::make_unique<ShareKey> (encodeShareKey (ownComment));
}

Arrangement::Arrangement (const Arrangement& other)
{
    // Both of the other's locks at once, in the order every writer takes them: one arrangement.
    const juce::ScopedLock sl (other.infoLock);
    name = other.name;
    genre = other.genre;
    key = std::make_unique<ShareKey> (*other.key);

    {
        const juce::SpinLock::ScopedLockType spin (other.lock);
        blocks = other.blocks;
        lengths = other.lengths;
    }

    // The modified flag is copied as well, so a copy of an edited arrangement still reads as
    // edited.
    modified.store (other.modified.load());
}

Arrangement::~Arrangement()
{
    // getSnapshot reads this flag under the same lock and then hands out empty lists.
    const juce::SpinLock::ScopedLockType sl (lock);
    destroyed = true;
}

//==============================================================================
Arrangement::Snapshot Arrangement::getSnapshot() const
{
    Snapshot snapshot;
    snapshot.reserve();
    getSnapshot (snapshot);
    return snapshot;
}

void Arrangement::getSnapshot (Snapshot& into) const noexcept
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);

        // The starts are still rebuilt after this, leaving the single start 0.
        if (destroyed)
        {
            into.blocks.clear();
            into.lengths.clear();
        }
        else
        {
            into.blocks.assign (blocks.begin(), blocks.end());
            into.lengths.assign (lengths.begin(), lengths.end());
        }
    }

    // The starts are rebuilt outside the lock because they read only the copy.
    into.updateStarts();
}

//==============================================================================
juce::String Arrangement::encodeShareKey (const juce::String& commentArgument) const
{
    // The host may ask for the state while the window edits or a key is applied: copy the fields
    // and the lists together (info lock, then spin lock, as applyShareKey writes them) and do the
    // slow number work outside the locks.
    Snapshot snapshot;
    snapshot.reserve();   // nothing is allocated while the audio thread may spin on the lock

    juce::String keyName, keyComment;
    int keyGenre;

    {
        const juce::ScopedLock sl (infoLock);
        keyName = name;
        keyGenre = genre;
        // Passing ownComment selects the stored comment; the comparison is by text, and any other
        // text is written in its place.
        keyComment = commentArgument == ownComment ? comment : commentArgument;
        getSnapshot (snapshot);
    }

    // The fields, in order, are the genre, the comment as a decimal-digit number, the blocks, the
    // lengths and the version; then the whole string is read as a number in the base-11 alphabet
    // and written again in base 62.
    const auto fields = juce::String (keyGenre)
                      + shareKeySeparator + numberToText (textToNumber (keyComment, nameAlphabet), decimalDigits)
                      + shareKeySeparator + juce::String (blocksToNumber (snapshot.blocks).str())
                      + shareKeySeparator + juce::String (lengthsToNumber (snapshot.lengths).str())
                      + shareKeySeparator + ShareKey::getVersionField();

    // The name, the product name and the payload, each followed by a separator.
    return toKeyName (keyName)
         + shareKeySeparator + productName
         + shareKeySeparator + numberToText (textToNumber (fields, base11Alphabet), base62Alphabet)
         + shareKeySeparator;
}

ShareKey Arrangement::refreshShareKey()
{
    // The slow encoding happens before infoLock is taken here; the copy returned is made before
    // the fresh key is moved into place.
    auto fresh = std::make_unique<ShareKey> (encodeShareKey (ownComment));
    ShareKey result (*fresh);

    const juce::ScopedLock sl (infoLock);
    key = std::move (fresh);
    return result;
}

int Arrangement::applyShareKey (const ShareKey& newKey)
{
    // Everything is decoded first: a key that fails leaves the record exactly as it was.
    DecodedShareKey decoded;

    // A nonzero decode result is returned as it is, and nothing has changed at that point.
    if (auto result = newKey.decode (decoded))
        return result;

    // The copy is made before any lock, so nothing is allocated while the audio thread may spin.
    auto newKeyCopy = std::make_unique<ShareKey> (newKey);

    {
        // Fields and lists change together, so a key encoded meanwhile is either arrangement.
        const juce::ScopedLock sl (infoLock);
        // After the swap the old key sits in newKeyCopy and is freed once both locks are released.
        key.swap (newKeyCopy);
        name = decoded.name;
        genre = decoded.genre;
        comment = decoded.comment;

        const juce::SpinLock::ScopedLockType spin (lock);
        // Swapping moves the decoded lists in without allocating under the spin lock; the old
        // lists leave with decoded.
        std::swap (blocks, decoded.blocks);
        std::swap (lengths, decoded.lengths);
    }

    // An applied key marks the arrangement as unedited.
    modified.store (false);
    return ShareKey::valid;
}

ShareKey Arrangement::getShareKey() const
{
    const juce::ScopedLock sl (infoLock);
    return *key;
}

//==============================================================================
juce::String Arrangement::getName() const
{
    const juce::ScopedLock sl (infoLock);
    return name;
}

void Arrangement::setName (const juce::String& newName)
{
    const juce::ScopedLock sl (infoLock);
    name = newName;
}

int Arrangement::getGenre() const
{
    const juce::ScopedLock sl (infoLock);
    return genre;
}

void Arrangement::setGenre (int newGenre)
{
    const juce::ScopedLock sl (infoLock);
    genre = newGenre;
}

juce::String Arrangement::getComment() const
{
    const juce::ScopedLock sl (infoLock);
    return comment;
}

void Arrangement::setComment (const juce::String& newComment)
{
    const juce::ScopedLock sl (infoLock);
    comment = newComment;
}

//==============================================================================
bool Arrangement::insertBlock (int blockType, int index)
{
    if (! isValidBlockType (blockType))
        return false;

    {
        const juce::SpinLock::ScopedLockType sl (lock);

        // An index equal to the size appends; a full list or an index outside 0 to size refuses
        // the insert.
        if ((int) blocks.size() >= maxBlocks || ! juce::isPositiveAndNotGreaterThan (index, (int) blocks.size()))
            return false;

        blocks.insert (blocks.begin() + index, blockType);
    }

    modified.store (true);
    return true;
}

bool Arrangement::removeBlock (int index)
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);

        // The list never shrinks below minBlocks.
        if ((int) blocks.size() <= minBlocks || ! juce::isPositiveAndBelow (index, (int) blocks.size()))
            return false;

        blocks.erase (blocks.begin() + index);
    }

    modified.store (true);
    return true;
}

bool Arrangement::setBlockType (int index, int blockType)
{
    if (! isValidBlockType (blockType))
        return false;

    {
        const juce::SpinLock::ScopedLockType sl (lock);

        // Setting the same type returns false, so modified is set only when something really
        // changes.
        if (! juce::isPositiveAndBelow (index, (int) blocks.size()) || blocks[(size_t) index] == blockType)
            return false;

        blocks[(size_t) index] = blockType;
    }

    modified.store (true);
    return true;
}

bool Arrangement::setLength (int blockType, int lengthIndex)
{
    if (! isValidLength (lengthIndex))
        return false;

    {
        const juce::SpinLock::ScopedLockType sl (lock);

        // The block type indexes the lengths list, one entry per type.
        if (! juce::isPositiveAndBelow (blockType, (int) lengths.size()) || lengths[(size_t) blockType] == lengthIndex)
            return false;

        lengths[(size_t) blockType] = lengthIndex;
    }

    modified.store (true);
    return true;
}
