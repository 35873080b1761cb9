#pragma once

#include "model/NameTables.h"
#include "model/Sample.h"

#include <algorithm>
#include <string>

namespace orlavo
{

// How the arrangement reads a sample's kind: a loop when its type says so, an event otherwise
// (events and samples of unknown kind alike).
inline bool isLoop (const Sample& s) noexcept
{
    return s.type == loopSample;
}

inline bool isEvent (const Sample& s) noexcept
{
    return ! isLoop (s);
}

inline bool isLoopOf (const Sample& s, TrackType subType) noexcept
{
    return isLoop (s) && s.loopSubType == subType;
}

inline bool isEventOf (const Sample& s, EventType subType) noexcept
{
    return isEvent (s) && s.eventSubType == subType;
}

inline bool hasInstrument (const Sample& s, const std::string& instrument)
{
    return std::find (s.instruments.begin(), s.instruments.end(), instrument) != s.instruments.end();
}

} // namespace orlavo
