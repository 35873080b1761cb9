#include "engine/EventScheduling.h"

#include "engine/SampleKinds.h"
#include "model/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlavo
{

namespace
{
// The position a whole number of beats before t (t has no fraction here).
ScoreTime beatsBefore (const ScoreTime& t, double beats) noexcept
{
    return scoreTimeFromBeats (clampToInt32 (totalBeats (t) - beats));
}

int64_t wholeBeats (const ScoreTime& t) noexcept
{
    return static_cast<int64_t> (t.bar) * 4 + t.beat;
}

uint64_t saturatingAdd (uint64_t a, uint64_t b) noexcept
{
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// The neighbouring points of the cut: point k of the sequence is transient k mod T of
// repetition k / T, and the point after the last repetition's transients is the end of the
// next repetition.
class TransientPoints
{
public:
    TransientPoints (uint64_t spanFrames, uint64_t sampleLength, const std::vector<int64_t>& transients)
        : span (spanFrames),
          length (sampleLength),
          count (transients.size()),
          repetitions (spanFrames / sampleLength)
    {
        offsets.reserve (count);

        for (auto t : transients)
            offsets.push_back (static_cast<uint64_t> (std::max<int64_t> (t, 0)));
    }

    uint64_t repetitionCount() const noexcept
    {
        return repetitions;
    }
    uint64_t transientCount() const noexcept
    {
        return count;
    }
    uint64_t lastIndex() const noexcept
    {
        return (repetitions + 1) * count;
    }

    uint64_t point (uint64_t k) const noexcept
    {
        if (k >= lastIndex())
            return saturatingAdd (repetitions * length, length);

        return saturatingAdd ((k / count) * length, offsets[k % count]);
    }

    // Whether the pair ending at point k lies within the span at fraction f of its width,
    // computed in single precision.
    bool qualifies (uint64_t k, float f) const noexcept
    {
        const auto a = static_cast<float> (point (k - 1));
        const auto b = static_cast<float> (point (k));
        const float x = a + (b - a) * f;

        if (x < 0.0f)
            return true;

        if (! (x < 18446744073709551616.0f))
            return false;

        return static_cast<uint64_t> (x) <= span;
    }

private:
    uint64_t span, length, count, repetitions;
    std::vector<uint64_t> offsets;
};
} // namespace

bool canSchedule (const Sample& sample) noexcept
{
    return sample.length > 0 && std::isfinite (sample.fileRate) && sample.fileRate > 0.0;
}

int32_t sampleLengthInBeats (const Sample& sample, double secondsPerBeat) noexcept
{
    return roundToInt32 (static_cast<double> (sample.length) / sample.fileRate / secondsPerBeat);
}

ScoreTime eventStart (const Sample& sample, const ScoreTime& partStart, const ScoreTime& next, int32_t sampleBeats)
{
    if (totalBeats (sample.riserPoint) != 0.0)
        return beatsBefore (next, totalBeats (sample.riserPoint));

    if (isEventOf (sample, riserEvent) || isEventOf (sample, fillEvent))
        return beatsBefore (next, sampleBeats);

    if (isEventOf (sample, phraseEvent))
    {
        const auto hi = clampToInt32 (totalBeats (next) - sampleBeats);
        const auto lo = totalBeats (partStart);

        if (hi > lo)
            return scoreTimeFromBeats (randomInRange (clampToInt32 (lo), hi));
    }

    return partStart;
}

int32_t spanInFrames (double fileRate, int64_t spanBeats, double secondsPerBeat) noexcept
{
    return clampToInt32 (std::floor (fileRate * (static_cast<double> (spanBeats) * secondsPerBeat)));
}

std::optional<TransientCut> transientCut (int64_t spanFrames, uint64_t sampleLength, const std::vector<int64_t>& transients, float f)
{
    if (spanFrames <= 0 || sampleLength == 0 || transients.size() < 2)
        return std::nullopt;

    const auto span = static_cast<uint64_t> (spanFrames);

    if (span % sampleLength == 0)
        return std::nullopt;

    const TransientPoints points (span, sampleLength, transients);

    // Walking from the end, the first qualifying pair is the one with the highest index. The
    // last pair stands alone; every other pair belongs to a class (its index mod T) in which
    // one repetition further moves both points one sample length later, so within a class the
    // pairs qualify up to some repetition and no further, and bisection finds that repetition.
    const auto last = points.lastIndex();

    if (points.qualifies (last, f))
        return TransientCut { points.point (last), true };

    const auto count = points.transientCount();
    std::optional<uint64_t> best;

    for (uint64_t j = 0; j < count; ++j)
    {
        // Class 0 pairs the last transient of one repetition with the first of the next.
        uint64_t lo = j == 0 ? 1 : 0;
        uint64_t hi = points.repetitionCount();

        if (lo > hi || ! points.qualifies (lo * count + j, f))
            continue;

        while (lo < hi)
        {
            const auto mid = lo + (hi - lo + 1) / 2;

            if (points.qualifies (mid * count + j, f))
                lo = mid;
            else
                hi = mid - 1;
        }

        const auto k = lo * count + j;

        if (! best || k > *best)
            best = k;
    }

    if (! best)
        return TransientCut { span, false };

    return TransientCut { points.point (*best), true };
}

ScoreTime lengthFromFrames (uint64_t frames, int64_t framesPerBeat) noexcept
{
    const auto perBeat = static_cast<uint64_t> (std::max<int64_t> (framesPerBeat, 1));
    const auto whole = frames / perBeat;
    auto length = scoreTimeFromBeats (static_cast<int32_t> (std::min<uint64_t> (whole, std::numeric_limits<int32_t>::max())));
    length.fraction = static_cast<double> (frames - perBeat * whole) / static_cast<double> (perBeat);
    return length;
}

std::optional<ScoreEvent> scheduleSample (Sample& sample, const ScoreTime& partStart, const ScoreTime& next, double secondsPerBeat)
{
    if (! canSchedule (sample))
        return std::nullopt;

    const auto span = next - partStart;
    const auto sampleBeats = sampleLengthInBeats (sample, secondsPerBeat);
    const auto start = eventStart (sample, partStart, next, sampleBeats);

    if (totalBeats (start) < 0.0)
        return std::nullopt;

    auto length = span;
    double fade = 0.0;

    const auto spanFrames = spanInFrames (sample.fileRate, wholeBeats (span), secondsPerBeat);
    const auto framesPerBeat = static_cast<int64_t> (std::trunc (secondsPerBeat * sample.fileRate));
    const auto f = isLoopOf (sample, melodyTrack) ? 0.95f : 0.6f;

    // A file shorter than one frame per beat cannot be measured in beats: it keeps the span.
    if (framesPerBeat >= 1)
    {
        if (const auto cut = transientCut (spanFrames, sample.length, sample.transients, f))
        {
            if (cut->atTransient)
                fade = isLoopOf (sample, drumsTrack) ? 0.0625 : 0.125;

            length = lengthFromFrames (std::min (cut->frames, static_cast<uint64_t> (spanFrames)), framesPerBeat);
        }
    }

    if (! isLoop (sample))
        length = scoreTimeFromBeats (sampleBeats);

    ScoreEvent event;
    event.start = start;
    event.length = length;
    event.sample = &sample;
    event.fadeOutTime = ScoreTime { 0, 0, fade };
    return event;
}

std::vector<ScoreEvent> scheduleParts (const std::vector<ScorePart>& parts, double tempo, double duration)
{
    std::vector<ScoreEvent> events;

    if (! (std::isfinite (tempo) && tempo > 0.0))
        return events;

    const auto secondsPerBeat = 60.0 / tempo;
    const auto end = scoreTimeFromSeconds (tempo, duration);

    for (size_t i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        const auto& partStart = part.marker.scoreTime;
        const auto next = i + 1 < parts.size() ? parts[i + 1].marker.scoreTime : end;

        auto schedule = [&] (Sample* sample)
        {
            if (sample != nullptr)
                if (auto event = scheduleSample (*sample, partStart, next, secondsPerBeat))
                    events.push_back (*event);
        };

        for (auto* loop : part.loopList)
            schedule (loop);

        for (auto* event : part.eventList)
            schedule (event);

        if (part.marker.usesTheme && part.theme != nullptr)
            schedule (part.theme);
    }

    return events;
}

} // namespace orlavo
