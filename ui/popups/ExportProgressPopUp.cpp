#include "ui/popups/ExportProgressPopUp.h"

#include "ui/popups/PopUpLayout.h"

namespace orlavo
{

namespace
{
constexpr int readsPerSecond = 10;
}

ExportProgressPopUp::ExportProgressPopUp (const juce::String& titleText, std::function<double()> progressSource)
    : PopUpBase (titleText),
      readProgress (std::move (progressSource))
{
    addAndMakeVisible ({ &progressBar, &cancelButton });

    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };

    timerCallback();
    startTimerHz (readsPerSecond);
}

ExportProgressPopUp::~ExportProgressPopUp()
{
    stopTimer();
}

void ExportProgressPopUp::paint (juce::Graphics& g)
{
    paintCards (g, twoButtonRowHeights());
}

void ExportProgressPopUp::resized()
{
    PopUpBase::resized();
    const auto layout = twoButtonLayout (getWidth());
    title.setBounds (layout.title);
    progressBar.setBounds (layout.left);
    cancelButton.setBounds (layout.right);
}

void ExportProgressPopUp::timerCallback()
{
    if (readProgress)
        shownProgress = readProgress();
}

} // namespace orlavo
