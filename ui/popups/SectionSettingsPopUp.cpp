/*
 * Binds one section marker to the settings pop-up. refreshFromMarker copies the marker's type and
 * brand-melody flag into the controls silently. User edits leave through onTypeChanged,
 * onBrandMelodyChanged and onReshuffle, and the pop-up itself never writes the marker. Combo-box
 * ids are type + 1, since id 0 means nothing is selected.
 */
#include "ui/popups/SectionSettingsPopUp.h"

#include "model/Palette.h"
#include "ui/popups/PopUpLayout.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

namespace
{
// The combo-box id of the Sonic Logo type, following the id = type + 1 rule.
constexpr int sonicLogoId = sonicLogoType + 1;
} // namespace

SectionSettingsPopUp::SectionSettingsPopUp (TimeMarker* sectionMarker)
    : PopUpBase ("Customize section"),
      brandMark (juce::String()),
      marker (sectionMarker)
{
    addAndMakeVisible ({ &typeBox, &brandMelodyToggle, &brandMark, &reshuffleButton });

    brandMark.setImage (juce::ImageCache::getFromMemory (OrlavoResources::theme_png, OrlavoResources::theme_pngSize),
                        juce::RectanglePlacement::centred);

    reshuffleButton.setButtonText ("Re-shuffle");
    const auto reshuffleImage = juce::Drawable::createFromImageData (OrlavoResources::reshuffle_png, OrlavoResources::reshuffle_pngSize);
    reshuffleButton.setImages (reshuffleImage.get());

    brandMelodyToggle.onClick = [this]
    {
        if (onBrandMelodyChanged)
            onBrandMelodyChanged (brandMelodyToggle.getToggleState());
    };

    reshuffleButton.onClick = [this]
    {
        if (onReshuffle)
            onReshuffle();
    };

    typeBox.setLookAndFeel (&presetLookAndFeel);
    typeBox.setColour (juce::ComboBox::textColourId, greyColour);
    typeBox.onChange = [this]
    {
        typeChosen();
    };

    // Runs after the callbacks are set, but with dontSendNotification it triggers none of them, so
    // opening sends nothing.
    refreshFromMarker();
}

SectionSettingsPopUp::~SectionSettingsPopUp()
{
    // Detaches the member look-and-feel so the box keeps no pointer to it while members are
    // destroyed.
    typeBox.setLookAndFeel (nullptr);
}

void SectionSettingsPopUp::refreshFromMarker()
{
    if (marker != nullptr)
    {
        typeBox.setSelectedId (marker->type + 1, juce::dontSendNotification);
        brandMelodyToggle.setToggleState (marker->usesTheme, juce::dontSendNotification);
    }

    updateEnabledState();
}

void SectionSettingsPopUp::updateEnabledState()
{
    // Reads the box's id, not the marker, so a type just picked takes effect before any owner
    // updates the marker.
    const auto enabled = typeBox.getSelectedId() != sonicLogoId;
    brandMelodyToggle.setEnabled (enabled);
    brandMark.setEnabled (enabled);
    reshuffleButton.setEnabled (enabled);
}

void SectionSettingsPopUp::typeChosen()
{
    // Controls are enabled or disabled first, whether or not the id passes on; an id of 3 becomes
    // type 2.
    updateEnabledState();
    const auto id = typeBox.getSelectedId();

    // Id 0 means no selection; only the table's types may reach the page.
    if (id >= 1 && id <= numScorePartTypes && onTypeChanged)
        onTypeChanged (static_cast<ScorePartType> (id - 1));
}

void SectionSettingsPopUp::paint (juce::Graphics& g)
{
    paintCards (g, sectionSettingsRowHeights());
}

void SectionSettingsPopUp::resized()
{
    PopUpBase::resized();
    const auto layout = sectionSettingsLayout (getWidth());
    title.setBounds (layout.title);
    typeBox.setBounds (layout.typeBox);
    brandMelodyToggle.setBounds (layout.brandMelodyToggle);
    reshuffleButton.setBounds (layout.reshuffleButton);
    brandMark.setBounds (layout.brandMark);
    typeBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
}

} // namespace orlavo
