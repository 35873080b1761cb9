/*
 * Gives each pop-up its centred title label, its destruction callback and its card background.
 * Subclasses call paintCards from paint with their row heights, and call resized here first before
 * moving the title into their first card.
 */
#include "ui/popups/PopUpBase.h"

#include "model/Palette.h"
#include "ui/popups/PopUpLayout.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

PopUpBase::PopUpBase (const juce::String& titleText)
    : title ({}, titleText)
{
    addAndMakeVisible ({ &title });
    // Style 3 of getCustomFont, SemiBold 18.
    title.setFont (getCustomFont (3));
    title.setJustificationType (juce::Justification::centred);
}

PopUpBase::~PopUpBase()
{
    if (onClose)
        onClose();
}

void PopUpBase::resized()
{
    title.setBounds (popUpTitleBounds (getWidth()));
}

juce::Colour PopUpBase::backgroundColour()
{
    // 0xe6 is 230 of 255, the 90 % opacity of the cards.
    return panelColour.withAlpha (static_cast<juce::uint8> (0xe6));
}

void PopUpBase::paintCards (juce::Graphics& g, const std::vector<int>& rowHeights) const
{
    g.setColour (backgroundColour());

    for (const auto& card : popUpCards (rowHeights, getWidth()))
    {
        const auto area = card.area.toFloat();

        // Only the first and last cards get corners; a single row is both and gets all four.
        if (card.roundTop || card.roundBottom)
        {
            juce::Path shape;
            shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                       card.cornerSize, card.cornerSize,
                                       card.roundTop, card.roundTop, card.roundBottom, card.roundBottom);
            g.fillPath (shape);
        }
        else
        {
            g.fillRect (area);
        }
    }
}

} // namespace orlavo
