#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

namespace orlavo
{

// Builds the largest projects a file may hold (sections spread to the bound or all at 0, one-off
// events piled on one beat, parts with full lists) and prints, for each, the time the player page
// takes to open it (the read within the limits, the layout and the render) and its first "+",
// beside the same for the default layout over the same clip. Only the projects whose names contain
// `only` are opened. Message thread.
int runCraftedProjects (const juce::File& universes, int runs, const juce::String& only);

// Prints the time of a click and release on a section body through the player page with the given
// numbers of sections all at 0, beside the same click over five sections. Message thread.
int runStackedClicks (const juce::File& universes, int runs, const std::vector<size_t>& counts);

} // namespace orlavo
