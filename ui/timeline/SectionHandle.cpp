/*
 * Draws one edge handle: a brightened rounded block in the section type's colour and, over it, a
 * vertical grip line that resized rebuilds for each new size and paint then strokes.
 */
#include "ui/timeline/SectionHandle.h"

#include "model/Palette.h"
#include "model/TimeMarker.h"

namespace orlavo
{

SectionHandle::SectionHandle (int kindToUse, const TimeMarker* markerToShow)
    : kind (kindToUse),
      marker (markerToShow)
{
    setInterceptsMouseClicks (false, false);
}

void SectionHandle::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // Only the corners on the section's outer side show: the rest lies outside the handle.
    g.setColour (sectionTypeColour (marker != nullptr ? marker->type : -1).brighter (0.22f));
    // With width w + 8, a right handle 24 pixels wide spans −9.5 to 22.5 and a left one spans 1.5
    // to 33.5.
    const auto x = kind == right ? -9.5f : 1.5f;
    g.fillRoundedRectangle (x, 1.5f, w + 8.0f, juce::jmax (0.0f, h - 3.0f), 8.0f);

    if (! grip.isEmpty() && ! g.getClipBounds().isEmpty())
    {
        g.setColour (textColour);
        g.strokePath (grip, juce::PathStrokeType (3.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
    }
}

void SectionHandle::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    grip.clear();
    // A centred line over the middle 40% of the height: for h = 40, from y 12 to 28.
    grip.addLineSegment ({ w / 2.0f, 0.3f * h, w / 2.0f, 0.7f * h }, 1.0f);
}

} // namespace orlavo
