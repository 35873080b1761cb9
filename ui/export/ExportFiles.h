#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace orlavo
{

// The files an export works with before its result takes the target's place.

// Creates an empty file in folder under a name that nameFor gives for a random number, only where
// nothing exists yet (never through a link, never over another file), trying a few numbers.
// juce::File() when none could be made. Any thread.
juce::File createExclusiveFile (const juce::File& folder, const std::function<juce::String (uint32_t)>& nameFor);

// Puts the complete temporary file in the target's place in one step: a file at the target is
// replaced, a folder (even an empty one) is refused and stays. False when refused or when the
// rename fails; the temporary file is then still there for the caller to remove. Any thread.
bool replaceTarget (const juce::File& temporary, const juce::File& target);

} // namespace orlavo
