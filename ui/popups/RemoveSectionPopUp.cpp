/*
 * Wires the remove-section confirmation: its two buttons forward to onCancel and onRemove, and
 * twoButtonLayout places them.
 */
#include "ui/popups/RemoveSectionPopUp.h"

#include "model/Palette.h"
#include "ui/popups/PopUpLayout.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

RemoveSectionPopUp::RemoveSectionPopUp()
    : PopUpBase ("Remove section ?")
{
    const auto cross = juce::Drawable::createFromImageData (OrlavoResources::close_png, OrlavoResources::close_pngSize);
    removeButton.setImages (cross.get());
    removeButton.setColour (juce::DrawableButton::backgroundColourId, removeButtonColour);

    addAndMakeVisible ({ &cancelButton, &removeButton });

    // An unset callable makes the click do nothing.
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };

    removeButton.onClick = [this]
    {
        if (onRemove)
            onRemove();
    };
}

void RemoveSectionPopUp::paint (juce::Graphics& g)
{
    paintCards (g, twoButtonRowHeights());
}

void RemoveSectionPopUp::resized()
{
    // The base puts the title at its default spot first; the two-button layout then moves it into
    // the first card.
    PopUpBase::resized();
    const auto layout = twoButtonLayout (getWidth());
    title.setBounds (layout.title);
    cancelButton.setBounds (layout.left);
    removeButton.setBounds (layout.right);
}

} // namespace orlavo
