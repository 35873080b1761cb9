#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orlavo
{

// Tables that turn the catalogue's kind names into numbers. 0 is never a value: it stands for
// a name that is not in the table. Immutable after start-up, so any thread may read them.
using NameTable = std::map<std::string, int32_t>;

enum SampleType : int32_t
{
    unknownSampleType = 0,
    loopSample = 1,
    eventSample = 2
};

enum TrackType : int32_t
{
    unknownTrackType = 0,
    drumsTrack = 1,
    bassLineTrack = 2,
    chordsTrack = 3,
    melodyTrack = 4
};

enum EventType : int32_t
{
    unknownEventType = 0,
    crashEvent = 1,
    riserEvent = 2,
    fillEvent = 3,
    phraseEvent = 4,
    sonicSignatureEvent = 5
};

const NameTable& sampleTypes();
const NameTable& trackTypes();
const NameTable& eventTypes();

// Instrument names numbered 1 to 19; samples keep their instruments as text.
const std::vector<std::string>& instrumentTypes();

// The key's value, or 0 for a name not in the table. Never inserts.
int32_t lookUpType (const NameTable& table, const std::string& key) noexcept;

} // namespace orlavo
