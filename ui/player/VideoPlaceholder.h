#pragma once

#include "ui/ComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orlavo
{

// Stands in the video's place while no video is loaded: a dark rounded panel with a crossed-out
// play icon above an "Import new video" button. The owner sets the button's click handler and
// shows or hides the placeholder. Message thread only.
class VideoPlaceholder final : public ComponentBase
{
public:
    VideoPlaceholder();
    ~VideoPlaceholder() override;

    juce::TextButton& getImportButton() noexcept { return *importButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<juce::TextButton> importButton;
    std::unique_ptr<juce::Drawable> icon; // made once; painting only places it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoPlaceholder)
};

} // namespace orlavo
