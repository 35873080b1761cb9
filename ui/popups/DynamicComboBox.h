#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The six section types with their icons, in type order; an item's id is its type + 1.
class DynamicComboBox final : public juce::ComboBox
{
public:
    DynamicComboBox();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicComboBox)
};

} // namespace orlavo
