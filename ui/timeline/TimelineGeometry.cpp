#include "ui/timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orlavo
{

namespace
{
double secondsPerBeat (double tempo) noexcept
{
    return 60.0 / tempo;
}

// Whole beats nearest to a position, in 64 bits so that the bounds' ± 2 cannot overflow.
int64_t beatsAt (double position, double tempo, double duration) noexcept
{
    return roundToInt32 (position * duration / secondsPerBeat (tempo));
}

ScoreTime scoreTimeFromWideBeats (int64_t beats) noexcept
{
    const auto clamped = std::clamp<int64_t> (beats, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return scoreTimeFromBeats (static_cast<int32_t> (clamped));
}

float clampToUnit (float value) noexcept
{
    if (std::isnan (value))
        return 0.0f;

    return std::clamp (value, 0.0f, 1.0f);
}

int floorToInt (double value) noexcept
{
    return clampToInt32 (std::floor (value));
}

int ceilToInt (double value) noexcept
{
    return clampToInt32 (std::ceil (value));
}

// A 64-bit result brought back into an int, at the nearest bound when it lies outside.
int saturateToInt (int64_t value) noexcept
{
    return static_cast<int> (std::clamp<int64_t> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

bool hasUsableTiming (double tempo, double duration) noexcept
{
    return std::isfinite (tempo) && std::isfinite (duration) && tempo > 0.0 && duration > 0.0;
}

float positionOfSectionStart (const ScoreTime& start, double tempo, double duration) noexcept
{
    if (! hasUsableTiming (tempo, duration))
        return 0.0f;

    const auto position = static_cast<float> (totalBeats (start) * secondsPerBeat (tempo) / duration);
    return std::isfinite (position) ? position : 0.0f;
}

ScoreTime wholeBeatStartAt (float position, double tempo, double duration) noexcept
{
    if (! hasUsableTiming (tempo, duration))
        return {};

    return scoreTimeFromSeconds (tempo, static_cast<double> (position) * duration);
}

ScoreTime releasedSectionStartAt (float position, double tempo, double duration) noexcept
{
    if (! hasUsableTiming (tempo, duration))
        return {};

    const auto endBeats = duration / secondsPerBeat (tempo);
    const auto beats = static_cast<double> (position) * endBeats;

    if (! std::isfinite (beats))
        return {};

    // A float position on a whole beat reads up to a few units of its last place off, that is
    // a few parts in ten million of the piece: far less than this.
    const auto tolerance = 1.0e-5 * std::max (1.0, endBeats);
    const auto lastBeforeEnd = std::max (0.0, std::ceil (endBeats - tolerance) - 1.0);
    const auto whole = std::clamp (std::floor (beats + tolerance), 0.0, lastBeforeEnd);
    return scoreTimeFromBeats (clampToInt32 (whole));
}

HorizontalSpan sectionViewSpan (int stripWidth, float position, float nextPosition) noexcept
{
    // Products in single precision, like the positions themselves: 1000 × 0.3f is 300 there.
    const auto w = static_cast<float> (stripWidth);
    const auto x = ceilToInt (w * position);
    const auto right = floorToInt (w * nextPosition);
    return { x, saturateToInt (std::max<int64_t> (0, static_cast<int64_t> (right) - x)) };
}

std::vector<HorizontalSpan> sectionViewSpans (int stripWidth, const std::vector<float>& positions, int minimumWidth)
{
    std::vector<HorizontalSpan> spans;
    const auto n = positions.size();

    if (n == 0)
        return spans;

    // In 64 bits: a position far past the end puts its single span at the largest int.
    const int64_t width = std::max (0, stripWidth);
    const auto m = std::max<int64_t> (0, std::min<int64_t> (minimumWidth, width / static_cast<int64_t> (n)));

    // The spans each view would have on its own.
    std::vector<int64_t> left (n), right (n);

    for (size_t i = 0; i < n; ++i)
    {
        const auto span = sectionViewSpan (static_cast<int> (width), positions[i], i + 1 < n ? positions[i + 1] : 1.0f);
        left[i] = span.x;
        right[i] = static_cast<int64_t> (span.x) + span.width;
    }

    // Starts at least m apart: forward from the strip's start, then backward from its end. With
    // n × m ≤ W both passes leave every start between 0 and W − m.
    std::vector<int64_t> x (n);

    for (size_t i = 0; i < n; ++i)
        x[i] = std::max (left[i], i > 0 ? x[i - 1] + m : int64_t { 0 });

    x[n - 1] = std::min (x[n - 1], width - m);

    for (auto i = n - 1; i-- > 0;)
        x[i] = std::min (x[i], x[i + 1] - m);

    spans.reserve (n);

    for (size_t i = 0; i < n; ++i)
    {
        const auto end = i + 1 < n ? x[i + 1] : width;
        const auto r = std::min (std::max (right[i], x[i] + m), end);
        spans.push_back ({ static_cast<int> (x[i]), static_cast<int> (std::max<int64_t> (0, r - x[i])) });
    }

    return spans;
}

std::optional<SnappedEdge> snapSectionEdge (float pointer,
                                            std::optional<float> previousStart,
                                            std::optional<float> nextStart,
                                            double tempo,
                                            double duration) noexcept
{
    if (! hasUsableTiming (tempo, duration))
        return std::nullopt;

    const auto p = clampToUnit (pointer);
    auto beats = beatsAt (p, tempo, duration);

    std::optional<int64_t> previousBeats;

    if (previousStart.has_value())
        previousBeats = static_cast<int64_t> (totalBeats (scoreTimeFromSeconds (tempo, static_cast<double> (*previousStart) * duration)));

    // A section keeps at least 2 beats after the previous start...
    if (previousBeats.has_value() && beats - *previousBeats < 2)
        beats = *previousBeats + 2;

    // ...and ends at least 2 beats before the next one, or before the video's end, which need not
    // fall on a beat (rounded up, it would leave the last section less than 2 beats); this bound
    // wins over the other.
    const auto next = nextStart.has_value() ? beatsAt (*nextStart, tempo, duration)
                                            : static_cast<int64_t> (clampToInt32 (std::floor (duration / secondsPerBeat (tempo))));

    if (next - beats < 2)
        beats = next - 2;

    // Never before the video's start.
    beats = std::max<int64_t> (beats, 0);

    // Neighbours closer than 4 beats cannot both keep 2: the boundary then stays strictly between
    // them while a whole beat lies there, and between or on them otherwise, so that no section is
    // stacked on another's start by the drag and none passes another.
    const auto lowest = previousBeats.value_or (-1) + 1;
    const auto highest = next - 1;

    if (lowest <= highest)
    {
        beats = std::clamp (beats, lowest, highest);
    }
    else if (previousBeats.has_value())
    {
        const auto onOrAfterPrevious = std::max<int64_t> (*previousBeats, 0);
        beats = std::clamp (beats, onOrAfterPrevious, std::max (onOrAfterPrevious, next));
    }

    // Never before the video's start, whatever the neighbours: a project's starts are never
    // before it, so only neighbours that are wrong already could ask for that.
    beats = std::max<int64_t> (beats, 0);

    SnappedEdge snapped;
    snapped.start = scoreTimeFromWideBeats (beats);
    snapped.position = static_cast<float> (totalBeats (snapped.start) * secondsPerBeat (tempo) / duration);
    return snapped;
}

BodyDragSwap swapForBodyDrag (std::vector<float>& positions, size_t index, float offset) noexcept
{
    if (index >= positions.size())
        return BodyDragSwap::none;

    const auto start = positions[index];
    const auto target = start + offset;
    const auto endAfter = [&positions] (size_t i)
    {
        return i + 1 < positions.size() ? positions[i + 1] : 1.0f;
    };

    if (index + 1 < positions.size() && target > positions[index + 1])
    {
        const auto nextStart = positions[index + 1];
        const auto nextEnd = endAfter (index + 1);
        positions[index + 1] = start;
        positions[index] = nextEnd - (nextStart - start);
        return BodyDragSwap::withNext;
    }

    if (index > 0 && target < positions[index - 1])
    {
        const auto previousStart = positions[index - 1];
        const auto end = endAfter (index);
        positions[index] = previousStart;
        positions[index - 1] = end - (start - previousStart);
        return BodyDragSwap::withPrevious;
    }

    return BodyDragSwap::none;
}

std::vector<RulerTick> rulerTicks (float width, double tempo, double duration)
{
    std::vector<RulerTick> ticks;

    if (! hasUsableTiming (tempo, duration) || ! std::isfinite (width))
        return ticks;

    const auto beats = duration / secondsPerBeat (tempo);

    if (! std::isfinite (beats))
        return ticks;

    const auto lastBeat = std::floor (beats);
    const auto spacing = static_cast<float> (width / beats);
    const auto limit = width - 1.0f;

    // Bars closer than half a pixel draw a solid band, whatever their number: the band is listed
    // as bars half a pixel apart, which draws the same band and keeps the list short for any
    // video length.
    if (4.0 * static_cast<double> (width) / beats < 0.5)
    {
        for (auto x = 0.0f; x < limit; x += 0.5f)
            ticks.push_back ({ x + 1.0f, true });

        return ticks;
    }

    for (double i = 0.0; i <= lastBeat; i += 1.0)
    {
        const auto x = static_cast<float> (i) * spacing;

        if (! (x < limit))
            break;

        ticks.push_back ({ x + 1.0f, std::fmod (i, 4.0) == 0.0 });
    }

    return ticks;
}

int thumbX (double pixelPosition, int width) noexcept
{
    const auto half = thumbWidth / 2;

    if (std::isnan (pixelPosition))
        return -half;

    return clampToInt32 (std::min (std::max (pixelPosition - half, static_cast<double> (-half)), static_cast<double> (width)));
}

juce::Rectangle<int> timeLabelBounds (juce::Rectangle<int> sliderBounds,
                                      double seconds,
                                      double maximum,
                                      int labelWidth) noexcept
{
    const auto fraction = maximum > 0.0 ? static_cast<float> (seconds / maximum) : 0.0f;
    const auto offset = clampToInt32 (static_cast<float> (sliderBounds.getWidth()) * fraction);

    // In 64 bits, and kept where the label's right edge is still an int: a position far past the
    // end (or before the start) puts the label at the edge of the range, not past it.
    const auto width = std::max (0, labelWidth);
    const auto x = std::clamp<int64_t> (static_cast<int64_t> (sliderBounds.getX()) + offset - width / 2,
                                        std::numeric_limits<int>::min(),
                                        static_cast<int64_t> (std::numeric_limits<int>::max()) - width);

    // Six pixels below the foot of the thumb, which ends one pixel above the slider's lower header.
    const auto y = saturateToInt (static_cast<int64_t> (sliderBounds.getHeight()) - timelineHeaderHeight - 1 + 6);
    return { static_cast<int> (x), y, width, 14 };
}

} // namespace orlavo
