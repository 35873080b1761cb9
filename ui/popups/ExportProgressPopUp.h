#pragma once

#include "ui/popups/PopUpBase.h"

#include <functional>

namespace orlavo
{

// Shows a running export: a title card ("Exporting audio" or "Exporting video") and a card with
// the progress bar and "Cancel". The player page shows it over its dimmed area, not in a call-out
// box, so that a click beside it cancels nothing. The share shown is read from progressSource at
// once and ten times a second; a negative share (not known) shows a segment that travels along
// the bar instead. "Cancel" calls onCancel; the pop-up never closes itself. Opened 300 x 104.
// Message thread only.
class ExportProgressPopUp final : public PopUpBase, private juce::Timer
{
public:
    ExportProgressPopUp (const juce::String& titleText, std::function<double()> progressSource);
    ~ExportProgressPopUp() override;

    std::function<void()> onCancel;

    // For a step that nothing stops once it runs: "Cancel" goes (and takes no click), and the bar
    // takes its place too.
    void hideCancel();
    bool offersCancel() const noexcept { return cancelButton.isVisible(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    // For tests.
    juce::Button& getCancelButton() noexcept { return cancelButton; }
    juce::String getTitleText() const { return title.getText(); }
    double getShownProgress() const noexcept { return shownProgress; }

private:
    void timerCallback() override;
    void paintBar (juce::Graphics&) const;

    std::function<double()> readProgress;
    double shownProgress = 0.0;
    int step = 0; // moves the segment of a share that is not known
    juce::Rectangle<int> barArea;
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportProgressPopUp)
};

} // namespace orlavo
