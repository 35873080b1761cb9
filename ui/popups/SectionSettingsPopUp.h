#pragma once

#include "model/SectionTemplate.h"
#include "model/TimeMarker.h"
#include "ui/lookandfeel/PresetComboBoxLookAndFeel.h"
#include "ui/popups/DynamicComboBox.h"
#include "ui/popups/PopUpBase.h"

#include <functional>

namespace orlavo
{

// The pop-up of one section: its type (with the type's icon), the "Add Brand Melody" toggle and
// a reshuffle button, in four cards. Opening it sends nothing; each change the user makes goes
// to the matching callable when it is set. Opened 300 x 248.
//
// The marker must stay alive and the marker list unchanged while the pop-up is open (the page
// closes it before any command). Message thread only.
class SectionSettingsPopUp final : public PopUpBase
{
public:
    explicit SectionSettingsPopUp (TimeMarker* marker);
    ~SectionSettingsPopUp() override;

    std::function<void()> onReshuffle;
    std::function<void (bool usesTheme)> onBrandMelodyChanged;
    std::function<void (ScorePartType)> onTypeChanged; // only types of the section table

    // Shows the marker's type and brand-melody flag without notifying anybody; without a marker
    // the box shows no type.
    void refreshFromMarker();

    // The toggle, the brand mark and the reshuffle button are enabled unless "Sonic Logo" is
    // selected.
    void updateEnabledState();

    void paint (juce::Graphics&) override;
    void resized() override;

    // For tests and the page's keyboard handling.
    juce::ComboBox& getTypeBox() noexcept { return typeBox; }
    juce::ToggleButton& getBrandMelodyToggle() noexcept { return brandMelodyToggle; }
    juce::ImageComponent& getBrandMark() noexcept { return brandMark; }
    juce::DrawableButton& getReshuffleButton() noexcept { return reshuffleButton; }

private:
    void typeChosen();

    PresetComboBoxLookAndFeel presetLookAndFeel;
    DynamicComboBox typeBox;
    juce::ToggleButton brandMelodyToggle { "Add Brand Melody" };
    juce::ImageComponent brandMark;
    juce::DrawableButton reshuffleButton { "Reshuffle", juce::DrawableButton::ImageFitted };
    TimeMarker* marker = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionSettingsPopUp)
};

} // namespace orlavo
