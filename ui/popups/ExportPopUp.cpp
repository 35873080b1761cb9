/*
 * Two-button pop-up: each button forwards its click to its callable, and an empty callable leaves
 * the click without effect. Cards and bounds come from the shared two-button layout helpers.
 */
#include "ui/popups/ExportPopUp.h"

#include "ui/popups/PopUpLayout.h"

namespace orlavo
{

ExportPopUp::ExportPopUp()
    : PopUpBase ("Export")
{
    addAndMakeVisible ({ &audioButton, &videoButton });

    audioButton.onClick = [this]
    {
        if (onExportAudio)
            onExportAudio();
    };

    videoButton.onClick = [this]
    {
        if (onExportVideo)
            onExportVideo();
    };
}

void ExportPopUp::paint (juce::Graphics& g)
{
    paintCards (g, twoButtonRowHeights());
}

void ExportPopUp::resized()
{
    PopUpBase::resized();
    const auto layout = twoButtonLayout (getWidth());
    title.setBounds (layout.title);
    audioButton.setBounds (layout.left);
    videoButton.setBounds (layout.right);
}

} // namespace orlavo
