#pragma once

#include "ui/ComponentBase.h"
#include "ui/lookandfeel/MediaButtonLookAndFeel.h"
#include "ui/player/MediaSelectorDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace orlavo
{

class SectionSettingsManager;

// The file name a video URL's text shows: the part after its last "/" (the whole text when there
// is none), with its escapes decoded ("%xx" becomes that byte, "+" a space). A name whose escapes
// do not decode to valid UTF-8 is shown as it stands. An empty name gives the placeholder.
juce::String videoFileName (const juce::String& urlText, const juce::String& placeholder);

// The panel at the top left of the player that names what the piece is made of: a "Video" row
// whose button shows the project's video file name, and an "Audio" row whose button shows the
// current audio universe. Clicking either button asks the listener to change it.
// Message thread only.
class MediaSelector final : public ComponentBase
{
public:
    // Neither is owned; either may be null.
    MediaSelector (MediaSelectorDelegate* listener, SectionSettingsManager* manager);
    ~MediaSelector() override;

    // The file name of the current project's video, or "[video_file]" when it has none.
    juce::String getVideoFileName() const;

    // The file-name button shows the project's current video. Whoever changes the project's video
    // URL calls it, so the name is right without waiting for the panel to repaint.
    void showVideoFileName();

    // The audio-universe button shows the name ("Change" until the first call).
    void setPackageName (const std::string& name);

    juce::Label& getVideoLabel() noexcept { return *videoLabel; }
    juce::Label& getAudioLabel() noexcept { return *audioLabel; }
    juce::TextButton& getFileButton() noexcept { return *fileButton; }
    juce::TextButton& getAudioButton() noexcept { return *audioButton; }

    // Also shows the project's current file name on the file-name button, so the name follows
    // the project whenever the panel repaints.
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    SectionSettingsManager* manager = nullptr;
    MediaSelectorDelegate* listener = nullptr;
    std::unique_ptr<juce::Label> videoLabel;
    std::unique_ptr<juce::TextButton> fileButton;
    std::unique_ptr<juce::Label> audioLabel;
    std::unique_ptr<juce::TextButton> audioButton;
    MediaButtonLookAndFeel buttonLookAndFeel;
    juce::String placeholderText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaSelector)
};

} // namespace orlavo
