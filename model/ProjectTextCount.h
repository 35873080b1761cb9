#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orlavo
{

struct ProjectLimits;

// A project file's text measured against the project limits before any tree of it is built, so
// that a file listing more than the editor makes is refused in one pass over its bytes, with
// memory that does not grow with the file, and before any sample is looked up.
//
// The lists counted are those the reader walks: "sections", the score's "events" and "parts",
// and each part's "loopList" and "eventList". A list written as an object counts its members,
// as the reader takes an object's values as a list; a single other value counts as one element
// and null as none. A key that occurs twice in one object counts as the reader sees it: the later
// value replaces the earlier, except that a list found beyond a bound while it is counted refuses
// the text at once.
//
// Nesting is bounded too: an array or object deeper than deepestProjectNesting refuses the text
// where it opens, so that the pass keeps a few levels whatever the text's depth.
//
// The failure names the bound passed ("more sections than the editor makes", "more events than
// its sections hold", "a part lists more samples than a section takes", "more parts than
// sections", "nests deeper than the editor writes") or says that the text is not JSON. With a stop
// flag, the pass looks at it as it goes (StoppableText) and, once it is set, ends within moments
// with the failure "stopped"; the flag may be set on any thread. Pure; any thread.
juce::Result countProjectText (std::string_view text, const ProjectLimits& limits, const std::atomic<bool>* stop = nullptr);

// The deepest the project writer nests: the top object, its "score", the score's "parts", a part
// and the part's "loopList" (or "eventList"). The sections nest one level less.
constexpr size_t deepestProjectNesting = 5;

// The reason a text nested past deepestProjectNesting is refused with.
constexpr const char* tooDeepProjectNesting = "nests deeper than the editor writes";

// The longest text the project writer gives for a project within the limits: as many sections
// as they allow, each with as many events and as full a part as they allow, every number at its
// widest (32-bit values at their longest, fractions of a beat in their longest written form),
// part names of up to projectNameAllowance bytes each on average, and a video address of up to
// projectAddressAllowance bytes. A project file of at most this size is read; whatever the
// editor writes within the limits fits. Pure; any thread.
int64_t largestProjectTextBytes (const ProjectLimits& limits);

// Room for what the limits do not bound: the written part names, on average per part, and the
// video address with the top level's keys.
constexpr int64_t projectNameAllowance = 256;
constexpr int64_t projectAddressAllowance = 64 * 1024;

} // namespace orlavo
