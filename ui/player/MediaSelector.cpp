/*
 * Builds the media panel: "Video" and "Audio" captions, a file button whose text comes from the
 * project's video URL and an audio button that setPackageName renames. Clicks on either button go
 * to the listener. Both buttons share one look-and-feel, which the destructor detaches. The file
 * name is recomputed from the manager on each request and on every paint.
 */
#include "ui/player/MediaSelector.h"

#include "model/FileAddress.h"
#include "model/Palette.h"
#include "model/SectionSettingsManager.h"
#include "ui/player/PlayerLayout.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

juce::String videoFileName (const juce::String& urlText, const juce::String& placeholder)
{
    const auto name = urlText.containsChar ('/') ? urlText.fromLastOccurrenceOf ("/", false, false) : urlText;
    // Bytes that do not form UTF-8 show as written (the framework would show a garbled name).
    const auto shown = unescapeAddressText (name, true).value_or (name);
    return shown.isNotEmpty() ? shown : placeholder;
}

MediaSelector::MediaSelector (MediaSelectorDelegate* listenerToUse, SectionSettingsManager* managerToUse)
    : manager (managerToUse),
      listener (listenerToUse),
      videoLabel (std::make_unique<juce::Label> (juce::String(), "Video")),
      audioLabel (std::make_unique<juce::Label> (juce::String(), "Audio")),
      placeholderText ("[video_file]")
{
    for (auto* label : { videoLabel.get(), audioLabel.get() })
    {
        addAndMakeVisible (label);
        label->setColour (juce::Label::textColourId, secondaryTextColour);
        label->setFont (getCustomFont (4));
    }

    fileButton = std::make_unique<juce::TextButton> (getVideoFileName());
    // The listener is checked at click time, so a null listener leaves both buttons inert.
    fileButton->onClick = [this]
    {
        if (listener != nullptr)
            listener->videoTabClicked();
    };
    addAndMakeVisible (*fileButton);

    audioButton = std::make_unique<juce::TextButton> ("Change");
    audioButton->onClick = [this]
    {
        if (listener != nullptr)
            listener->audioTabClicked();
    };

    fileButton->setLookAndFeel (&buttonLookAndFeel);
    audioButton->setLookAndFeel (&buttonLookAndFeel);
    addAndMakeVisible (*audioButton);
}

MediaSelector::~MediaSelector()
{
    // buttonLookAndFeel is declared after the buttons and so is destroyed before them; detaching
    // here keeps the buttons from pointing at it.
    fileButton->setLookAndFeel (nullptr);
    audioButton->setLookAndFeel (nullptr);
}

juce::String MediaSelector::getVideoFileName() const
{
    // toString(false) leaves out the URL's parameters; without a manager the empty text gives the
    // placeholder.
    const auto urlText = manager != nullptr ? manager->getVideoUrl().toString (false) : juce::String();
    return videoFileName (urlText, placeholderText);
}

void MediaSelector::showVideoFileName()
{
    fileButton->setButtonText (getVideoFileName());
}

void MediaSelector::setPackageName (const std::string& name)
{
    // Reads the name's bytes as UTF-8, using its byte count for the length.
    audioButton->setButtonText (juce::String::fromUTF8 (name.c_str(), static_cast<int> (name.size())));
}

void MediaSelector::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    g.setColour (controlColour);
    // A rounded rectangle in the control colour, with a second one inset by 1 pixel on top, leaves
    // a 1-pixel border; max keeps the inner size from going negative on a panel under 2 pixels.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    g.setColour (transportBackgroundColour);
    g.fillRoundedRectangle (1.0f, 1.0f, std::max (width - 2.0f, 0.0f), std::max (height - 2.0f, 0.0f), 8.0f);

    // Also follows a change of the project's video that nobody announced. The text only changes
    // when the name does, so this repaints the button once.
    showVideoFileName();
}

void MediaSelector::resized()
{
    // The layout depends only on the width.
    const auto layout = mediaSelectorLayout (getWidth());
    videoLabel->setBounds (layout.videoLabel);
    fileButton->setBounds (layout.fileButton);
    audioLabel->setBounds (layout.audioLabel);
    audioButton->setBounds (layout.audioButton);
}

} // namespace orlavo
