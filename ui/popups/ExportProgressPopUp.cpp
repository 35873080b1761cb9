/*
 * Polls a progress source ten times a second on a timer from construction to destruction and
 * repaints only the bar. A negative reading draws a segment sweeping across the bar; any other
 * reading fills its share and prints a percentage. hideCancel lets the bar take over the cancel
 * button's slot.
 */
#include "ui/popups/ExportProgressPopUp.h"

#include "model/Palette.h"
#include "ui/popups/PopUpLayout.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

namespace
{
constexpr int readsPerSecond = 10;
constexpr float cornerSize = 8.0f;
constexpr int segmentSteps = 20; // reads for the segment to cross the bar
constexpr float segmentShare = 0.3f; // of the bar's width
} // namespace

ExportProgressPopUp::ExportProgressPopUp (const juce::String& titleText, std::function<double()> progressSource)
    : PopUpBase (titleText),
      readProgress (std::move (progressSource))
{
    addAndMakeVisible ({ &cancelButton });

    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };

    // Reads once at once, so the first paint shows the current value rather than waiting a tenth
    // of a second.
    if (readProgress)
        shownProgress = readProgress();

    startTimerHz (readsPerSecond);
}

ExportProgressPopUp::~ExportProgressPopUp()
{
    // Stops polling before the members the callback uses are destroyed.
    stopTimer();
}

void ExportProgressPopUp::hideCancel()
{
    cancelButton.setVisible (false);
    cancelButton.setEnabled (false);
    // barArea depends on the button's visibility, so the layout is redone.
    resized();
    repaint();
}

void ExportProgressPopUp::paint (juce::Graphics& g)
{
    paintCards (g, twoButtonRowHeights());
    paintBar (g);
}

void ExportProgressPopUp::paintBar (juce::Graphics& g) const
{
    const auto area = barArea.toFloat();
    g.setColour (controlDarkColour);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (accentColour);

    if (shownProgress < 0.0)
    {
        // Not known: a segment that runs from the left end to the right end, again and again.
        const auto width = area.getWidth() * segmentShare;
        // A 200-wide bar gives a 60-wide segment; step 10 puts it 70 px in, and step 20 aligns it
        // with the right end.
        const auto left = area.getX() + (area.getWidth() - width) * static_cast<float> (step) / segmentSteps;
        const auto segment = area.withX (left).withWidth (width);
        g.fillRoundedRectangle (segment, cornerSize);
        return;
    }

    // Readings above 1 are clamped, so 1.3 draws a full bar and "100%".
    const auto share = static_cast<float> (juce::jlimit (0.0, 1.0, shownProgress));
    g.fillRoundedRectangle (area.withWidth (area.getWidth() * share), cornerSize);
    g.setColour (textColour);
    g.setFont (getCustomFont (5));
    // E.g. 0.456 gives "46%".
    g.drawText (juce::String (juce::roundToInt (share * 100.0f)) + "%", barArea, juce::Justification::centred);
}

void ExportProgressPopUp::resized()
{
    PopUpBase::resized();
    const auto layout = twoButtonLayout (getWidth());
    title.setBounds (layout.title);
    barArea = cancelButton.isVisible() ? layout.left : layout.left.getUnion (layout.right);
    cancelButton.setBounds (layout.right);
}

void ExportProgressPopUp::timerCallback()
{
    if (readProgress)
        shownProgress = readProgress();

    // Cycles through 0 to 20, 21 steps, so the segment rests at both ends; it advances even when
    // progress is known.
    step = (step + 1) % (segmentSteps + 1);
    repaint (barArea);
}

} // namespace orlavo
