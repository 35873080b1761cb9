#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// Made-up audio-universe names for snapshots and benchmarks: two words each, of varied
// lengths, all different for up to 64 names.
inline juce::StringArray demoUniverseNames (int count)
{
    static const char* const firsts[] = { "Lofi", "Neon", "Golden", "Midnight", "Velvet", "Electric", "Quiet", "Brass" };
    static const char* const seconds[] = { "Dreams", "Skyline", "Hour", "Pulse", "Harbour", "Motion", "Garden", "Anthem" };
    juce::StringArray names;

    for (int i = 0; i < count; ++i)
        names.add (juce::String (firsts[i % 8]) + " " + seconds[(i / 8 + i) % 8]);

    return names;
}

} // namespace orlavo
