#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The audio-universe search field: a dark pill with a thin rim and a magnifier at its left
// end. The magnifier image comes from the image cache, shared by every instance.
class SearchBarLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    SearchBarLookAndFeel();
    ~SearchBarLookAndFeel() override = default;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

private:
    juce::Image searchImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchBarLookAndFeel)
};

} // namespace orlavo
