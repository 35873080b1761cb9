#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orlavo::snapshots
{

// A review sheet: a title, then rows of captioned cells on the page's dark background, each
// cell painted by a function. Column captions head the cells. The sheet sizes itself to its
// rows, ready for writeSnapshot.
class SnapshotSheet final : public juce::Component
{
public:
    // Paints one cell; the graphics' origin is the cell's top-left corner and drawing is
    // clipped to the cell, whose size is given.
    using CellPainter = std::function<void (juce::Graphics&, juce::Rectangle<int> cell)>;

    SnapshotSheet (juce::String title, juce::StringArray columnCaptions, int cellWidth, int cellHeight);

    void addRow (juce::String caption, std::vector<CellPainter> cells);

    void paint (juce::Graphics&) override;

private:
    struct Row
    {
        juce::String caption;
        std::vector<CellPainter> cells;
    };

    void updateSize();

    juce::String title;
    juce::StringArray columns;
    int cellWidth;
    int cellHeight;
    std::vector<Row> rows;

    static constexpr int captionWidth = 190;
    static constexpr int headerHeight = 64;
    static constexpr int gap = 12;
};

// Writes the component or image as <name>.png into the snapshot folder and prints its path;
// a failure is printed and counted for the tool's exit status.
void write (juce::Component& component, const juce::String& name);
void write (const juce::Image& image, const juce::String& name);
int failures();

} // namespace orlavo::snapshots
