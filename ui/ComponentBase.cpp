/*
 * Adds listed children in order, each visible and on top, skipping nulls; painting draws nothing.
 */
#include "ui/ComponentBase.h"

namespace orlavo
{

void ComponentBase::addAndMakeVisible (std::vector<juce::Component*> children)
{
    for (auto* child : children)
        if (child != nullptr)
            juce::Component::addAndMakeVisible (child, -1);
}

void ComponentBase::paint (juce::Graphics&)
{
}

} // namespace orlavo
