#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

struct TimeMarker;

// The round "X" button in a section's top right corner that asks for the section's removal.
// It draws itself in the section's colour, a little brighter under the mouse.
class EraseSectionButton final : public juce::TextButton
{
public:
    // The marker is only read, for its type's colour; it may be null.
    explicit EraseSectionButton (const TimeMarker* marker);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;

private:
    const TimeMarker* marker = nullptr;
    juce::Image closeImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EraseSectionButton)
};

} // namespace orlavo
