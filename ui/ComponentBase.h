#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orlavo
{

// The plain component most of the editor's own components derive from. It draws nothing and
// adds one operation: making a list of children visible at once. Message thread.
class ComponentBase : public juce::Component
{
public:
    ComponentBase() = default;
    ~ComponentBase() override = default;

    // The framework's single-child forms stay usable beside the list form.
    using juce::Component::addAndMakeVisible;

    // Adds every non-null component of the list as a visible child on top of the existing
    // ones, in list order: the last one ends up on top.
    void addAndMakeVisible (std::vector<juce::Component*> children);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentBase)
};

} // namespace orlavo
