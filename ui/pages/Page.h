#pragma once

#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/pages/VideoFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orlavo
{

class AssetManager;
class AudioKernel;

// The base of the full-window pages: the page background, the embedded background and logo
// images, the page's own look-and-feel (every page's text buttons are white when on and grey
// when off), and the chooser that asks for a video to import.
//
// Neither the asset manager nor the kernel is owned; both must outlive the page. Message thread.
class Page : public juce::Component
{
public:
    Page (AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse);
    ~Page() override;

    void paint (juce::Graphics& g) override;

    // Each page places the images itself.
    void resized() override {}

    // Asks the page's chooser for a video; done runs later on the message thread with the chosen
    // file (juce::File() when the user cancels), and not at all once the page is gone.
    void chooseVideoFile (std::function<void (const juce::File&)> done);

    // Replaces the chooser, e.g. with one that tests answer.
    void setVideoFileChooser (std::unique_ptr<VideoFileChooser> chooser);

protected:
    AssetManager* assetManager = nullptr;
    AudioKernel* audioKernel = nullptr;
    CustomLookAndFeel pageLookAndFeel;
    juce::ImageComponent logoImage;
    std::unique_ptr<VideoFileChooser> videoFileChooser;
    juce::ImageComponent backgroundImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};

} // namespace orlavo
