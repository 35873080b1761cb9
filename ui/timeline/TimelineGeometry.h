#pragma once

#include "model/ScoreTime.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace orlavo
{

// The arithmetic of the timeline: where sections, ticks, the thumb and the time label sit, and
// how a dragged section edge or body turns into whole-beat starts. Free functions, so that every
// number can be checked without a window.
//
// Positions are fractions 0 to 1 of the video's duration. Every function here gives a neutral
// answer (position 0, no tick, no snapped edge) when the tempo or the duration cannot place
// anything, so that nothing divides by them and no non-finite value becomes an integer.

// True when the tempo (beats per minute) and the duration (seconds) are both finite and above 0.
bool hasUsableTiming (double tempo, double duration) noexcept;

// A section start as a fraction of the duration; 0 without usable timing.
float positionOfSectionStart (const ScoreTime& start, double tempo, double duration) noexcept;

// The whole-beat start nearest to a position (halves away from zero, fraction 0); position 0
// without usable timing.
ScoreTime wholeBeatStartAt (float position, double tempo, double duration) noexcept;

// Where a section starts once a body drag is released: the whole beat at or before its position,
// and never at or after the video's end. A swap moves sections by whole sections, so every section
// keeps its length in beats, and the section that now ends the video keeps at least the length it
// had (the fraction of a beat at the end goes to it); a section can neither land where it could be
// neither seen nor reached. Allows for the rounding of single-precision positions; position 0
// without usable timing.
ScoreTime releasedSectionStartAt (float position, double tempo, double duration) noexcept;

// A section view's horizontal extent on a strip of the given width: from ceil (W × position) to
// floor (W × nextPosition). Views at the same position get width 0, never a negative one.
struct HorizontalSpan
{
    int x = 0;
    int width = 0;
};

HorizontalSpan sectionViewSpan (int stripWidth, float position, float nextPosition) noexcept;

// The narrowest a section view is drawn: room for its erase button (24 pixels, 6 from its right
// edge) and a sliver to click beside it, so that a section can be seen, clicked and removed
// however short it is.
constexpr int minimumSectionViewWidth = 30;

// The extents of a whole row of section views, from their positions in list order (ascending).
// Each view spans as sectionViewSpan gives it, except where that would leave a view narrower than
// m = min (minimumWidth, stripWidth ÷ n), n views on the strip: then, going forward, each view
// starts at least m pixels after the one before; going backward, each starts at least m pixels
// before the one after, the last no later than stripWidth − m; and each view ends no earlier than
// m pixels after its start and no later than the next one's start (the last at stripWidth). Views
// that have room keep their spans exactly; every view is at least m wide and inside the strip.
std::vector<HorizontalSpan> sectionViewSpans (int stripWidth, const std::vector<float>& positions, int minimumWidth);

// Where a dragged section boundary lands: the pointer's position snapped to a whole beat that
// keeps 2 beats to the previous section's start and 2 beats to the next start, or to the video's
// end for the last section (the upper bound wins when both cannot hold), never before the video's
// start. Whatever the bounds, the boundary stays strictly between its neighbours' starts when a
// whole beat lies between them, and never passes either of them otherwise, so that a drag neither
// stacks two sections on one start nor changes their order; only neighbours before the video's
// start, which no project holds, give way to that start. The arithmetic is in 64 bits, so that any
// start a project holds gives a whole-beat answer.
struct SnappedEdge
{
    ScoreTime start;
    float position = 0.0f; // start as a fraction of the duration
};

// pointer: the pointer's x as a fraction of the strip (clamped to 0 to 1); previousStart and
// nextStart: the neighbours' positions (none for the first or the last section). Nothing without
// usable timing.
std::optional<SnappedEdge> snapSectionEdge (float pointer,
                                            std::optional<float> previousStart,
                                            std::optional<float> nextStart,
                                            double tempo,
                                            double duration) noexcept;

// A body drag swaps the dragged section with the neighbour whose start it passes; both keep their
// lengths. positions are the sections' starts in list order; the dragged one is at index and
// would start at its position + offset if it followed the pointer. The positions are changed in
// place and left unsorted.
enum class BodyDragSwap
{
    none,
    withNext,
    withPrevious
};

BodyDragSwap swapForBodyDrag (std::vector<float>& positions, size_t index, float offset) noexcept;

// One tick of the beat ruler: x is where its line is drawn, isBar for every fourth beat.
struct RulerTick
{
    float x = 0.0f;
    bool isBar = false;
};

// The ticks of a ruler of the given width: one per beat, spaced so that they line up with the
// beats' times, up to the first one at or past width − 1. None without usable timing. Where bars
// would lie closer than half a pixel the ruler is already a solid band, so only every so many
// bars are listed (the band looks the same and the list stays short for any video length).
std::vector<RulerTick> rulerTicks (float width, double tempo, double duration);

// The playhead thumb's x for a value drawn at pixelPosition on a slider of the given width: the
// 14-pixel thumb is centred on the value and sticks out by half its width at either end.
int thumbX (double pixelPosition, int width) noexcept;

constexpr int thumbWidth = 14;

// The height of the strip at the top of the timeline slider that holds the tick ruler: a 6-pixel
// margin, the 16-pixel bar ticks, another 6-pixel margin.
constexpr int timelineHeaderHeight = 28;

// The bounds of the time label that follows a position: centred under it, just below the
// thumb, inside the transport bar whose slider has the given bounds.
juce::Rectangle<int> timeLabelBounds (juce::Rectangle<int> sliderBounds,
                                      double seconds,
                                      double maximum,
                                      int labelWidth) noexcept;

} // namespace orlavo
