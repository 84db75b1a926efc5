/*
 * Builds the default and empty arrangements as function-local statics on first use. Both take the
 * same per-type lengths, so they differ only in their block lists.
 */
#include "DefaultArrangements.h"

namespace
{
    // Shared by both, so blocks added to an empty arrangement get the default lengths.
    std::vector<int> getDefaultLengths()
    {
        // There is one entry per block type, in BlockType order (Verse, Chorus, Break, Bridge,
        // PreChorus, Intro, Outro, Air). So Break gets Sixteen, PreChorus and Air get Four, and
        // the rest get Eight.
        return { Length::Eight, Length::Eight, Length::Sixteen, Length::Eight,
                 Length::Four, Length::Eight, Length::Eight, Length::Four };
    }
}

const Arrangement& getDefaultArrangement()
{
    // Thirteen blocks, from Intro to Outro. The static is constructed once and every call returns
    // the same object.
    static const Arrangement arrangement ("Default", Genre::PopRockDisco,
                                          { BlockType::Intro, BlockType::Verse, BlockType::Verse, BlockType::Bridge,
                                            BlockType::PreChorus, BlockType::Chorus, BlockType::Verse,
                                            BlockType::PreChorus, BlockType::Chorus, BlockType::Break,
                                            BlockType::Chorus, BlockType::Chorus, BlockType::Outro },
                                          getDefaultLengths());
    return arrangement;
}

const Arrangement& getEmptyArrangement()
{
    // A single Chorus block, the fewest that minBlocks permits.
    static const Arrangement arrangement ("Empty", Genre::PopRockDisco, { BlockType::Chorus }, getDefaultLengths());
    return arrangement;
}
