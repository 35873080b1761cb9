#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orlavo
{

// Asks the user for a video file to import. A page holds one; tests hand the page a chooser of
// their own that answers without a dialog.
class VideoFileChooser
{
public:
    using Completion = std::function<void (const juce::File& chosen)>;

    virtual ~VideoFileChooser() = default;

    // Message thread. Asks for a file and calls done later, on the message thread, with the
    // chosen file, or with juce::File() when the user cancels. A request while the previous one
    // is still open is ignored. done is never called once the chooser is destroyed.
    virtual void chooseVideo (Completion done) = 0;
};

// The folder a video chooser opens in: the user's desktop folder when it exists, otherwise the
// home folder (a Linux desktop folder is often missing). Message thread.
juce::File videoChooserStartFolder();

// The framework's file chooser, titled "Open video file...", opening in videoChooserStartFolder()
// and showing "*.avi, *.mp4" files. Without a desktop's own dialog (zenity, kdialog), or when asked
// not to use it, the framework shows its own.
class SystemVideoFileChooser final : public VideoFileChooser
{
public:
    explicit SystemVideoFileChooser (bool useDesktopDialog = true);

    void chooseVideo (Completion done) override;

    static constexpr const char* title = "Open video file...";
    static constexpr const char* filter = "*.avi, *.mp4";

private:
    std::unique_ptr<juce::FileChooser> chooser;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemVideoFileChooser)
};

} // namespace orlavo
