#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// PNGs of components for review, all in one folder of the build tree.
namespace orlavo::test
{

// build/snapshots/ of the build tree; created on demand.
juce::File snapshotFolder();

// Paints the component (renderComponent) and writes <name>.png into the snapshot folder,
// replacing an older one only once the new file is complete. Returns whether it was written.
// Message thread only.
bool writeSnapshot (juce::Component& component, const juce::String& name);
bool writeSnapshot (const juce::Image& image, const juce::String& name);

} // namespace orlavo::test
