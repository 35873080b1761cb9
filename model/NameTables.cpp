/*
 * Keeps the catalogue's name tables as function-local statics, built on first use and returned by
 * reference. lookUpType reads any of them.
 */
#include "model/NameTables.h"

namespace orlavo
{

const NameTable& sampleTypes()
{
    static const NameTable table { { "loop", loopSample }, { "event", eventSample } };
    return table;
}

const NameTable& trackTypes()
{
    static const NameTable table {
        { "drums", drumsTrack },
        { "bassLine", bassLineTrack },
        { "chords", chordsTrack },
        { "melody", melodyTrack },
    };
    return table;
}

const NameTable& eventTypes()
{
    static const NameTable table {
        { "crash", crashEvent },
        { "riser", riserEvent },
        { "fill", fillEvent },
        { "phrase", phraseEvent },
        { "sonicSignature", sonicSignatureEvent },
    };
    return table;
}

const std::vector<std::string>& instrumentTypes()
{
    // Given the 1 to 19 numbering, inserting or reordering a name here changes the number of every
    // name after it.
    static const std::vector<std::string> names {
        "kick", "snare", "clap", "tom", "hat", "cymbal", "percussion", "drumKit", "drumMachine", "timpani",
        "bass", "guitar", "synth", "piano", "strings", "woodwinds", "fx", "oud", "ney"
    };
    return names;
}

// find leaves the table untouched. A miss gives 0, which no entry uses, so callers such as
// lookUpReportedType can tell a miss apart.
int32_t lookUpType (const NameTable& table, const std::string& key) noexcept
{
    const auto found = table.find (key);
    return found != table.end() ? found->second : 0;
}

} // namespace orlavo
