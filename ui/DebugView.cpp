#include "ui/DebugView.h"

#include "engine/Arranger.h"
#include "engine/AudioKernel.h"
#include "engine/Song.h"
#include "model/Palette.h"
#include "model/ScorePart.h"

namespace orlavo
{

namespace
{
// The name's first debugViewNameLength characters, and "..." when there are more. Only the bytes
// of those characters are converted, so that a name of millions of characters costs no more than
// a short one; a run of stray continuation bytes is cut where no valid character could reach.
juce::String shownName (const std::string& name)
{
    constexpr auto longestCharacter = 4; // bytes of UTF-8
    const auto cut = [&name] (size_t bytes)
    {
        return juce::String::fromUTF8 (name.data(), static_cast<int> (bytes)) + "...";
    };

    size_t characters = 0;

    for (size_t i = 0; i < name.size(); ++i)
    {
        // Each character starts with a byte that does not continue another (10xxxxxx).
        const auto startsCharacter = (static_cast<unsigned char> (name[i]) & 0xc0) != 0x80;

        if (startsCharacter && characters == static_cast<size_t> (debugViewNameLength))
            return cut (i);

        if (! startsCharacter && i >= static_cast<size_t> (debugViewNameLength * longestCharacter))
            return cut (i);

        if (startsCharacter)
            ++characters;
    }

    return juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()));
}

void appendNames (juce::String& text, const std::vector<Sample*>& samples)
{
    for (const auto* sample : samples)
        if (sample != nullptr)
            text << shownName (sample->name) << "\n";
}
} // namespace

juce::String describeScorePart (const ScorePart& part)
{
    juce::String text;
    text << "Part : " << shownName (part.currentPartName) << "\n";

    if (part.theme != nullptr)
        text << "Theme : " << shownName (part.theme->name) << "\n";
    else
        text << "Theme : no theme found"
             << "\n";

    appendNames (text, part.loopList);
    appendNames (text, part.eventList);
    return text;
}

DebugView::DebugView (AudioKernel* kernelToUse)
    : kernel (kernelToUse)
{
    textEditor.setMultiLine (true, true);
    textEditor.setText ("Hello world", true);
    textEditor.setReadOnly (true);
    addAndMakeVisible (textEditor);
}

void DebugView::update()
{
    if (! isVisible())
    {
        textIsStale = true;
        return;
    }

    rebuildText();
}

void DebugView::visibilityChanged()
{
    if (isVisible() && textIsStale)
        rebuildText();
}

void DebugView::rebuildText()
{
    textIsStale = false;

    if (kernel == nullptr)
        return;

    auto* song = kernel->getMainSong();
    auto* arranger = song != nullptr ? song->getArranger() : nullptr;
    auto* score = arranger != nullptr ? arranger->getScore() : nullptr;

    if (score == nullptr || partIndex < 0 || static_cast<size_t> (partIndex) >= score->parts.size())
        return;

    textEditor.setText (describeScorePart (score->parts[static_cast<size_t> (partIndex)]), true);
}

void DebugView::paint (juce::Graphics& g)
{
    g.setColour (debugOutlineColour);
    g.drawRect (getLocalBounds(), 1);
}

void DebugView::resized()
{
    textEditor.setBounds (getLocalBounds());
}

} // namespace orlavo
