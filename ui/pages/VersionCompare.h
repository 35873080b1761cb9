#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace orlavo
{

// The number of one part of a version text, read the way the C library's atol reads it: leading
// blanks skipped, an optional sign, then the digits up to the first other character; 0 when there
// are none. A number beyond 64 bits gives the nearest bound instead of overflowing.
int64_t versionPartValue (const juce::String& part) noexcept;

// True when latest names a newer version than current. Both texts are split at every full stop
// (an empty text has no parts, two stops in a row make an empty part) and compared part by part
// as numbers, a missing part counting as 0: so against 1.1.11, 1.2 and 1.1.11.1 are newer and
// 1.1.11.0 is not. Any thread.
bool isNewerVersion (const juce::String& current, const juce::String& latest);

} // namespace orlavo
