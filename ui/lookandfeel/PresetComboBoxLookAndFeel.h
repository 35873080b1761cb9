#pragma once

#include "ui/lookandfeel/CustomLookAndFeel.h"

namespace orlavo
{

// The section-type combo box: CustomLookAndFeel's box with the selected type's icon in the
// square at its left (none for Silence or no selection, nor in a box 12 pixels high or less).
class PresetComboBoxLookAndFeel final : public CustomLookAndFeel
{
public:
    PresetComboBoxLookAndFeel() = default;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBoxLookAndFeel)
};

} // namespace orlavo
