/*
 * Draws the popup menus that drop down from the menu bar. Item size is fixed no matter what the
 * text is. Each row first gets an inset rectangle, and from there it becomes either a separator
 * line or an optional highlight, a submenu chevron and left-aligned text in the font for the
 * enabled state.
 */
#include "ui/lookandfeel/MenuBarLookAndFeel.h"

#include "model/Palette.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

void MenuBarLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool isSeparator, int, int& idealWidth, int& idealHeight)
{
    idealWidth = 200;
    // The text and the standard item height passed in are ignored, so every menu is 200 pixels
    // wide.
    idealHeight = isSeparator ? 6 : 30;
}

void MenuBarLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Alpha 0xf2 makes the panel slightly see-through. The 2-pixel inset leaves a margin that is
    // not painted.
    g.setColour (controlColour.withAlpha (juce::uint8 { 0xf2 }));
    g.fillRoundedRectangle (2.0f, 2.0f, static_cast<float> (juce::jmax (0, width - 4)),
                            static_cast<float> (juce::jmax (0, height - 4)), 8.0f);
}

void MenuBarLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&)
{
    // Each row is inset 3 pixels on every side: a 200 x 30 item becomes 194 x 24 at (3,3). jmax
    // keeps tiny rows from going negative.
    const juce::Rectangle<float> r (static_cast<float> (area.getX()) + 3.0f, static_cast<float> (area.getY()) + 3.0f,
                                    static_cast<float> (juce::jmax (0, area.getWidth() - 6)),
                                    static_cast<float> (juce::jmax (0, area.getHeight() - 6)));

    if (item.isSeparator)
    {
        g.setColour (backgroundDarkColour);
        // In a 6-pixel separator row r has zero height, so the line runs through y + 3, the middle
        // of the row.
        g.drawLine (r.getX() + 3.0f, r.getCentreY(), r.getRight() - 3.0f, r.getCentreY(), 1.0f);
        return;
    }

    // A disabled item is never highlighted, even when the mouse is over it.
    if (isHighlighted && item.isEnabled)
    {
        g.setColour (accentColour);
        g.fillRoundedRectangle (r, 8.0f);
    }

    g.setColour (item.isEnabled ? textColour : secondaryTextColour);

    if (item.subMenu != nullptr)
    {
        juce::Path chevron;
        chevron.startNewSubPath (r.getRight() - 12.0f, r.getCentreY() - 4.0f);
        chevron.lineTo (r.getRight() - 8.0f, r.getCentreY());
        chevron.lineTo (r.getRight() - 12.0f, r.getCentreY() + 4.0f);
        // The chevron is 8 to 12 pixels from r's right edge. It is stroked in the same colour as
        // the text, set just above.
        g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setFont (getCustomFont (6));
    // The text starts 6 pixels inside r's left edge and is cut to one line.
    g.drawFittedText (item.text, { static_cast<int> (r.getX() + 6.0f), static_cast<int> (r.getY()), static_cast<int> (r.getWidth()), static_cast<int> (r.getHeight()) },
                      juce::Justification::left, 1);
}

} // namespace orlavo
