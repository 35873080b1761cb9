#pragma once

#include "ui/ComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

struct TimeMarker;

// The grip drawn on a section's edge while the mouse is over the section. It takes no clicks:
// the section view handles the mouse over it.
class SectionHandle final : public ComponentBase
{
public:
    enum Kind
    {
        right = 0,
        left = 1
    };

    // The marker is the section's and is only read, for its type's colour; it may be null.
    SectionHandle (int kind, const TimeMarker* marker);

    int getKind() const noexcept { return kind; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int kind = right;
    const TimeMarker* marker = nullptr;
    juce::Path grip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHandle)
};

} // namespace orlavo
