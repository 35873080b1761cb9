/*
 * Lays out and paints the captioned grid of cells that SnapshotSheet describes, and sends every
 * snapshot write through one reporting step that prints the written file's path or counts a
 * failure. A sheet recomputes its size whenever a row is added, so it can be captured at any time.
 * failures() returns the count that the write calls add to.
 */
#include "SnapshotSheet.h"

#include "model/Palette.h"
#include "support/Snapshots.h"
#include "ui/resources/EmbeddedResources.h"

#include <iostream>

namespace orlavo::snapshots
{

namespace
{
// Shared by every write call in the run, and nothing resets it.
int failureCount = 0;

void report (bool written, const juce::String& name)
{
    if (written)
    {
        std::cout << test::snapshotFolder().getChildFile (name + ".png").getFullPathName() << std::endl;
        return;
    }

    ++failureCount;
    std::cerr << "could not write the snapshot " << name << std::endl;
}
} // namespace

SnapshotSheet::SnapshotSheet (juce::String titleToUse, juce::StringArray columnCaptions, int cellWidthToUse, int cellHeightToUse)
    : title (std::move (titleToUse)),
      columns (std::move (columnCaptions)),
      cellWidth (cellWidthToUse),
      cellHeight (cellHeightToUse)
{
    updateSize();
}

void SnapshotSheet::addRow (juce::String caption, std::vector<CellPainter> cells)
{
    rows.push_back ({ std::move (caption), std::move (cells) });
    updateSize();
}

void SnapshotSheet::updateSize()
{
    // The width takes the larger of the column-caption count and the longest row, so a row with
    // more cells than captions still fits.
    int numColumns = columns.size();

    for (const auto& row : rows)
        numColumns = juce::jmax (numColumns, static_cast<int> (row.cells.size()));

    // Example: three 260-wide columns and one 86-high row give 190 + 3 × 272 + 12 = 1018 by 64 +
    // 98 + 12 = 174.
    setSize (captionWidth + numColumns * (cellWidth + gap) + gap,
             headerHeight + static_cast<int> (rows.size()) * (cellHeight + gap) + gap);
}

void SnapshotSheet::paint (juce::Graphics& g)
{
    g.fillAll (pageBackgroundColour);

    g.setColour (textColour);
    g.setFont (getCustomFont (3));
    g.drawText (title, gap, 8, getWidth() - 2 * gap, 26, juce::Justification::left);

    g.setColour (secondaryTextColour);
    g.setFont (getCustomFont (6));

    for (int column = 0; column < columns.size(); ++column)
        g.drawText (columns[column], captionWidth + column * (cellWidth + gap), 38, cellWidth, 20, juce::Justification::left);

    for (size_t index = 0; index < rows.size(); ++index)
    {
        const auto& row = rows[index];
        const auto top = headerHeight + static_cast<int> (index) * (cellHeight + gap);

        g.setColour (secondaryTextColour);
        g.setFont (getCustomFont (6));
        g.drawFittedText (row.caption, gap, top, captionWidth - 2 * gap, cellHeight, juce::Justification::centredLeft, 3);

        for (size_t column = 0; column < row.cells.size(); ++column)
        {
            // An empty painter leaves its cell blank but keeps the later cells in their columns.
            if (! row.cells[column])
                continue;

            const juce::Rectangle<int> cell (captionWidth + static_cast<int> (column) * (cellWidth + gap), top, cellWidth, cellHeight);
            // The saved state restores the clip and origin after each cell, so one painter's
            // changes never reach the next.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cell);
            g.setOrigin (cell.getPosition());
            row.cells[column](g, cell.withZeroOrigin());
        }
    }
}

void write (juce::Component& component, const juce::String& name)
{
    report (test::writeSnapshot (component, name), name);
}

void write (const juce::Image& image, const juce::String& name)
{
    report (test::writeSnapshot (image, name), name);
}

int failures()
{
    return failureCount;
}

} // namespace orlavo::snapshots
