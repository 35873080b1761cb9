/*
 * Draws the playhead as a downward-pointing head, rebuilt on each resize, plus a 2-pixel line
 * centred down the full height.
 */
#include "ui/timeline/Thumb.h"

#include "model/Palette.h"
#include "ui/timeline/TimelineGeometry.h"

namespace orlavo
{

Thumb::Thumb()
{
    setInterceptsMouseClicks (false, false);
}

void Thumb::paint (juce::Graphics& g)
{
    g.setColour (playheadColour);
    g.fillPath (shape);
    g.fillRect (static_cast<int> (static_cast<float> (getWidth()) * 0.5f - 1.0f), 0, 2, getHeight());
}

void Thumb::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto head = static_cast<float> (thumbWidth);

    shape.clear();
    shape.startNewSubPath (0.0f, 0.0f);
    shape.lineTo (w, 0.0f);
    shape.lineTo (w, shoulder * head);
    // The tip sits at thumbWidth whatever the component's height; the sides end at shoulder times
    // that height.
    shape.lineTo (w / 2.0f, head);
    shape.lineTo (0.0f, shoulder * head);
    shape.closeSubPath();
}

} // namespace orlavo
