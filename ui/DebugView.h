#pragma once

#include "ui/ComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

class AudioKernel;
struct ScorePart;

// The most characters of one name the debug view lists. A text editor lays a long word out in
// time that grows with the square of its length, and project files and catalogues may hold names
// of millions of characters; a longer name is cut here and ends in "...".
constexpr int debugViewNameLength = 200;

// The text the debug view shows for one part: "Part : " and its name, "Theme : " and the theme
// sample's name (or "Theme : no theme found"), then the names of its loops and events, one per
// line, each line ended by "\n". Empty list entries are skipped. Each name is cut to its first
// debugViewNameLength characters.
juce::String describeScorePart (const ScorePart& part);

// A developer's read-only panel over the video listing what the main piece plays in its first
// section. Shows "Hello world" until the first update after a render. Owned by the video
// player; hidden until the player page toggles it. While hidden it lays nothing out: an update
// only notes that the text is stale, and the view reads the arrangement when it is shown again.
// Message thread only; update reads the main song's arrangement between renders.
class DebugView final : public ComponentBase
{
public:
    // The kernel is not owned and may be nullptr.
    explicit DebugView (AudioKernel* kernel);
    ~DebugView() override = default;

    // Rebuilds the text from the main song's part at partIndex, at once when the view is visible
    // and else when it is next made visible. With no kernel, main song, arranger or score, or no
    // such part, the text stays as it was.
    void update();

    juce::String getText() const { return textEditor.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void rebuildText();

    juce::TextEditor textEditor;
    AudioKernel* kernel = nullptr;
    int partIndex = 0;
    bool textIsStale = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugView)
};

} // namespace orlavo
