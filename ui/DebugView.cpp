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
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

void appendNames (juce::String& text, const std::vector<Sample*>& samples)
{
    for (const auto* sample : samples)
        if (sample != nullptr)
            text << fromUtf8 (sample->name) << "\n";
}
} // namespace

juce::String describeScorePart (const ScorePart& part)
{
    juce::String text;
    text << "Part : " << fromUtf8 (part.currentPartName) << "\n";

    if (part.theme != nullptr)
        text << "Theme : " << fromUtf8 (part.theme->name) << "\n";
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
