#include "ui/player/MediaSelector.h"

#include "model/Palette.h"
#include "model/SectionSettingsManager.h"
#include "ui/player/PlayerLayout.h"
#include "ui/resources/EmbeddedResources.h"

#include <optional>
#include <vector>

namespace orlavo
{

namespace
{
// The framework's URL unescaping, except that bytes which do not form valid UTF-8 give no
// text (the framework asserts on them and would show a garbled name).
std::optional<juce::String> unescape (const juce::String& text)
{
    const auto spaced = text.replaceCharacter ('+', ' ');
    std::vector<char> bytes (spaced.toRawUTF8(), spaced.toRawUTF8() + spaced.getNumBytesAsUTF8());
    std::vector<char> decoded;
    decoded.reserve (bytes.size());

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '%' && i + 2 < bytes.size())
        {
            const auto high = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<juce::uint8> (bytes[i + 1])));
            const auto low = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<juce::uint8> (bytes[i + 2])));

            if (high >= 0 && low >= 0)
            {
                decoded.push_back (static_cast<char> ((high << 4) + low));
                i += 2;
                continue;
            }
        }

        decoded.push_back (bytes[i]);
    }

    if (decoded.empty())
        return juce::String();

    if (! juce::CharPointer_UTF8::isValidString (decoded.data(), static_cast<int> (decoded.size())))
        return std::nullopt;

    return juce::String::fromUTF8 (decoded.data(), static_cast<int> (decoded.size()));
}
} // namespace

juce::String videoFileName (const juce::String& urlText, const juce::String& placeholder)
{
    const auto name = urlText.containsChar ('/') ? urlText.fromLastOccurrenceOf ("/", false, false) : urlText;
    const auto shown = unescape (name).value_or (name);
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
    fileButton->setLookAndFeel (nullptr);
    audioButton->setLookAndFeel (nullptr);
}

juce::String MediaSelector::getVideoFileName() const
{
    const auto urlText = manager != nullptr ? manager->getVideoUrl().toString (false) : juce::String();
    return videoFileName (urlText, placeholderText);
}

void MediaSelector::showVideoFileName()
{
    fileButton->setButtonText (getVideoFileName());
}

void MediaSelector::setPackageName (const std::string& name)
{
    audioButton->setButtonText (juce::String::fromUTF8 (name.c_str(), static_cast<int> (name.size())));
}

void MediaSelector::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    g.setColour (controlColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    g.setColour (transportBackgroundColour);
    g.fillRoundedRectangle (1.0f, 1.0f, std::max (width - 2.0f, 0.0f), std::max (height - 2.0f, 0.0f), 8.0f);

    // Also follows a change of the project's video that nobody announced. The text only changes
    // when the name does, so this repaints the button once.
    showVideoFileName();
}

void MediaSelector::resized()
{
    const auto layout = mediaSelectorLayout (getWidth());
    videoLabel->setBounds (layout.videoLabel);
    fileButton->setBounds (layout.fileButton);
    audioLabel->setBounds (layout.audioLabel);
    audioButton->setBounds (layout.audioButton);
}

} // namespace orlavo
