#pragma once

#include "ui/popups/PopUpBase.h"

#include <functional>

namespace orlavo
{

// Asks whether to export the piece as audio or under the video: a title card and a card with
// the two buttons. It never closes itself; the opener's callables do. Opened 300 x 104.
// Message thread only.
class ExportPopUp final : public PopUpBase
{
public:
    ExportPopUp();

    std::function<void()> onExportAudio;
    std::function<void()> onExportVideo;

    void paint (juce::Graphics&) override;
    void resized() override;

    // For tests.
    juce::Button& getAudioButton() noexcept { return audioButton; }
    juce::Button& getVideoButton() noexcept { return videoButton; }

private:
    juce::DrawableButton audioButton { "Audio", juce::DrawableButton::ImageFitted };
    juce::DrawableButton videoButton { "Video", juce::DrawableButton::ImageFitted };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportPopUp)
};

} // namespace orlavo
