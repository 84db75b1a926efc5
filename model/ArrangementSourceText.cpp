#include "Arrangement.h"

juce::String Arrangement::toSourceText() const
{
    const auto snapshot = getSnapshot();

    // Values outside the tables (only from hand-made data) give empty code names: StringArray's
    // index operator returns an empty string there rather than reading past the table.
    juce::String text;
    text << "Arrangement(\"" << getName() << "\", " << getGenreCodeName (getGenre()) << ",\n{\n";

    for (const auto type : snapshot.blocks)
        text << "\t" << blockTypeCodeNames[type] << ",\n";

    text << "},\n{ ";

    for (int type = 0; type < BlockType::count; ++type)
    {
        const auto length = type < (int) snapshot.lengths.size() ? snapshot.lengths[(size_t) type] : -1;
        text << lengthCodeNames[length] << ", ";
    }

    text << "}),\n";
    return text;
}
