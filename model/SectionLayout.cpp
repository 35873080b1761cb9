#include "model/SectionLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orlavo
{

namespace
{
bool isPositive (double value) noexcept
{
    return std::isfinite (value) && value > 0.0;
}

// Over more than this many seconds the default layout keeps all five sections.
constexpr double shortVideoSeconds = 20.0;

// The default layout ends this many beats before the end of the video.
constexpr double closingBeats = 9.0;

std::vector<double> defaultFractions (TimeMarkerList& markers, double duration, double secondsPerBeat,
                                      bool& removedFourthSection)
{
    const auto g = 1.0 - (secondsPerBeat * closingBeats) / duration;

    if (duration > shortVideoSeconds)
        return { 0.0, 0.2 * g, 0.48 * g, 0.84 * g, g };

    if (markers.size() > 3)
    {
        markers.erase (markers.begin() + 3);
        removedFourthSection = true;
    }

    return { 0.0, 0.2 * g, 0.58 * g, g };
}

std::vector<double> keptFractions (const TimeMarkerList& markers, double previousSecondsPerBeat, double previousDuration)
{
    std::vector<double> fractions;
    fractions.reserve (markers.size());

    for (const auto& marker : markers)
        fractions.push_back (totalBeats (marker->scoreTime) * previousSecondsPerBeat / previousDuration);

    return fractions;
}

// Rounding to the nearest bar or even beat can put a section that starts in the video's last
// half bar on the end of the video or past it, where it can be neither seen nor reached. Such a
// section takes the last step (of stepBeats beats) that starts before the end instead.
int32_t stepsBeforeEnd (int32_t steps, double stepBeats, double endBeats)
{
    if (static_cast<double> (steps) * stepBeats < endBeats)
        return steps;

    return clampToInt32 (std::max (0.0, std::ceil (endBeats / stepBeats) - 1.0));
}

ScoreTime wholeBarNear (double fraction, double duration, double secondsPerBeat)
{
    const auto beats = roundToInt32 (duration * fraction / secondsPerBeat);
    const auto bars = std::max (0, roundToInt32 (beats / 4.0));
    return { stepsBeforeEnd (bars, 4.0, duration / secondsPerBeat), 0, 0.0 };
}

ScoreTime evenBeatNear (const ScoreTime& position, double duration, double secondsPerBeat, double previousSecondsPerBeat)
{
    const auto seconds = static_cast<double> (static_cast<float> (totalBeats (position) * previousSecondsPerBeat));
    const auto beats = roundToInt32 (seconds / duration * duration / secondsPerBeat);
    const auto halves = std::max (0, roundToInt32 (beats / 2.0));
    return scoreTimeFromBeats (std::max (0, clampToInt32 (2.0 * stepsBeforeEnd (halves, 2.0, duration / secondsPerBeat))));
}

// Rounding to bars or even beats can put several sections on one start, where all but the last
// would have no length: they are moved apart on whole beats. Only markers whose start changes are
// written, so a marker that is left alone keeps its exact position.
void separateMarkers (TimeMarkerList& markers, int64_t lastBeat)
{
    std::vector<int64_t> beats;
    beats.reserve (markers.size());

    for (const auto& marker : markers)
        beats.push_back (static_cast<int64_t> (std::floor (totalBeats (marker->scoreTime))));

    auto separated = beats;
    keepSectionStartsApart (separated, lastBeat);

    for (size_t i = 0; i < markers.size(); ++i)
        if (separated[i] != beats[i])
            markers[i]->scoreTime = scoreTimeFromBeats (clampToInt32 (static_cast<double> (separated[i])));
}
} // namespace

int64_t lastBeatBeforeEnd (double duration, double tempo) noexcept
{
    if (! isPositive (duration) || ! isPositive (tempo))
        return 0;

    const auto endBeats = duration / (60.0 / tempo);
    return clampToInt32 (std::max (0.0, std::ceil (endBeats) - 1.0));
}

void keepSectionStartsApart (std::vector<int64_t>& beats, int64_t lastBeat) noexcept
{
    lastBeat = std::max<int64_t> (lastBeat, 0);

    for (auto& b : beats)
        b = std::clamp<int64_t> (b, 0, lastBeat);

    if (beats.empty() || static_cast<uint64_t> (beats.size()) > static_cast<uint64_t> (lastBeat) + 1)
        return;

    for (size_t i = 1; i < beats.size(); ++i)
        beats[i] = std::max (beats[i], beats[i - 1] + 1);

    beats.back() = std::min (beats.back(), lastBeat);

    for (auto i = beats.size() - 1; i-- > 0;)
        beats[i] = std::min (beats[i], beats[i + 1] - 1);
}

SectionLayoutResult layoutSectionMarkers (TimeMarkerList& markers, const SectionLayoutInput& input)
{
    SectionLayoutResult result { input.previousTempo, input.previousDuration, input.freshLayout, false };

    if (! isPositive (input.duration) || ! isPositive (input.tempo))
        return result;

    const auto duration = input.duration;
    const auto secondsPerBeat = 60.0 / input.tempo;
    const auto previousDuration = isPositive (input.previousDuration) ? input.previousDuration : duration;
    const auto previousSecondsPerBeat = isPositive (input.previousTempo) ? 60.0 / input.previousTempo : secondsPerBeat;

    result.tempo = input.tempo;
    result.duration = duration;

    if (input.reset)
    {
        std::vector<double> fractions;

        if (input.freshLayout)
        {
            fractions = defaultFractions (markers, duration, secondsPerBeat, result.removedFourthSection);

            if (markers.size() > 2)
                markers[2]->usesTheme = true;
        }
        else
        {
            fractions = keptFractions (markers, previousSecondsPerBeat, previousDuration);
        }

        for (size_t i = 0; i < markers.size() && i < fractions.size(); ++i)
            markers[i]->scoreTime = wholeBarNear (fractions[i], duration, secondsPerBeat);
    }
    else if (input.rescale)
    {
        for (auto& marker : markers)
            marker->scoreTime = evenBeatNear (marker->scoreTime, duration, secondsPerBeat, previousSecondsPerBeat);
    }

    sortTimeMarkers (markers);

    if (input.reset || input.rescale)
        separateMarkers (markers, lastBeatBeforeEnd (duration, input.tempo));

    result.freshLayout = false;
    return result;
}

} // namespace orlavo
