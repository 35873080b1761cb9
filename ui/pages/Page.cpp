/*
 * Builds what every page shares: the look-and-feel's text-button colours, a background stretched
 * over the whole page and a centred logo, with the system chooser as the default. The destructor
 * detaches the look-and-feel. Video requests go through whichever chooser is set, and the page is
 * checked through a SafePointer before the caller's callback runs.
 */
#include "ui/pages/Page.h"

#include "model/Palette.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

Page::Page (AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse)
    : assetManager (assetManagerToUse),
      audioKernel (audioKernelToUse),
      videoFileChooser (std::make_unique<SystemVideoFileChooser>())
{
    pageLookAndFeel.setColour (juce::TextButton::textColourOnId, textColour);
    pageLookAndFeel.setColour (juce::TextButton::textColourOffId, greyColour);
    setLookAndFeel (&pageLookAndFeel);

    backgroundImage.setImage (juce::ImageCache::getFromMemory (OrlavoResources::background_png, OrlavoResources::background_pngSize),
                              juce::RectanglePlacement::stretchToFit);
    // The images pass clicks on, so clicks on them reach the page's own mouse handlers and the
    // controls.
    backgroundImage.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (backgroundImage);

    logoImage.setImage (juce::ImageCache::getFromMemory (OrlavoResources::orlavo_logo_white_png, OrlavoResources::orlavo_logo_white_pngSize),
                        juce::RectanglePlacement::centred);
    logoImage.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (logoImage);
}

Page::~Page()
{
    // pageLookAndFeel is a member destroyed after this body, so the component must stop pointing
    // at it first.
    setLookAndFeel (nullptr);
}

void Page::paint (juce::Graphics& g)
{
    g.fillAll (pageBackgroundColour);
}

void Page::chooseVideoFile (std::function<void (const juce::File&)> done)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (videoFileChooser == nullptr)
        return;

    // The chooser answers through the message loop; the page may be gone by then.
    videoFileChooser->chooseVideo ([safeThis = juce::Component::SafePointer<Page> (this), done = std::move (done)] (const juce::File& chosen)
                                   {
                                       // The SafePointer was copied when the request was made; an
                                       // empty done is allowed and is skipped.
                                       if (safeThis != nullptr && done)
                                           done (chosen);
                                   });
}

void Page::setVideoFileChooser (std::unique_ptr<VideoFileChooser> chooser)
{
    // Destroys the previous chooser; under the chooser's rule, its pending request then never
    // calls back.
    videoFileChooser = std::move (chooser);
}

} // namespace orlavo
