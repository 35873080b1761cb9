#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orlavo::test
{

// Holds open, while it lives, descriptors as an application holds them without close-on-exec: a
// file of its own (as a stream of the framework opens one) and both ends of a socket pair (as
// the framework's message queue has). For checks that a child inherits none of them.
class HeldDescriptors final
{
public:
    HeldDescriptors();
    ~HeldDescriptors();

    // The held numbers; empty when one could not be opened.
    const std::vector<int>& numbers() const { return held; }

private:
    juce::TemporaryFile file;
    std::vector<int> held;

    JUCE_DECLARE_NON_COPYABLE (HeldDescriptors)
};

} // namespace orlavo::test
