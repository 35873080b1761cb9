#include "engine/SectionArrangement.h"

#include "engine/SampleKinds.h"
#include "model/Random.h"
#include "model/SectionTemplate.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace orlavo
{

namespace
{
constexpr int maxFillAttempts = 10;
constexpr int maxNameTries = 5;

bool isBassLineLoop (const Sample* s) noexcept
{
    return s != nullptr && isLoopOf (*s, bassLineTrack);
}

bool hasKick (const Sample* s)
{
    return s != nullptr && hasInstrument (*s, "kick");
}

bool sameMarkerValues (const TimeMarker& a, const TimeMarker& b)
{
    return a.type == b.type && a.scoreTime == b.scoreTime && a.usesTheme == b.usesTheme && a.id == b.id
           && a.candidatePartNames == b.candidatePartNames;
}

// A Climax is built on bass and kick: bassLine loops first, then, in a second pass that
// need not keep the first one's order, samples with a kick first.
void orderForClimax (SamplePool& pool)
{
    const auto bassLineFirst = [] (const Sample* a, const Sample* b)
    {
        return isBassLineLoop (a) && ! isBassLineLoop (b);
    };
    const auto kickFirst = [] (const Sample* a, const Sample* b)
    {
        return hasKick (a) && ! hasKick (b);
    };

    std::sort (pool.begin(), pool.end(), bassLineFirst);
    std::sort (pool.begin(), pool.end(), kickFirst);
}

void pickPartName (ScorePart& part, const std::vector<std::string>& names, const ScorePart* previous, const ScorePart* next)
{
    if (names.empty())
        return;

    for (int attempt = 0; attempt < maxNameTries; ++attempt)
    {
        part.currentPartName = names[pickPartNameIndex (names.size())];

        const auto differsFromPrevious = previous == nullptr || previous->currentPartName != part.currentPartName;
        const auto differsFromNext = next == nullptr || next->currentPartName != part.currentPartName;

        if (differsFromPrevious && differsFromNext)
            return;
    }
}

// Takes every sample that matches out of the pool; the first of them that fits becomes the
// theme. Returns whether one did.
template <typename Matches>
bool takeThemeFrom (ScorePart& part, SamplePool& pool, Matches matches)
{
    Sample* theme = nullptr;
    SamplePool kept;
    kept.reserve (pool.size());

    for (auto* sample : pool)
    {
        if (sample != nullptr && matches (*sample))
        {
            if (theme == nullptr && sampleFitsPart (part, *sample))
                theme = sample;
        }
        else
        {
            kept.push_back (sample);
        }
    }

    pool = std::move (kept);

    if (theme == nullptr)
        return false;

    part.theme = theme;
    return true;
}

void pickTheme (ScorePart& part, SamplePool& pool)
{
    const auto isTheme = [] (const Sample& s)
    {
        return s.isTheme;
    };
    const auto isMelody = [] (const Sample& s)
    {
        return isLoopOf (s, melodyTrack);
    };

    // Melody loops stand in for a theme only when the package offers no theme that fits.
    if (! takeThemeFrom (part, pool, isTheme))
        takeThemeFrom (part, pool, isMelody);
}

void fillFromPool (ScorePart& part, const SamplePool& pool)
{
    for (auto* sample : pool)
    {
        const auto loopsWanted = static_cast<int64_t> (part.loopList.size()) < part.loopCount;
        const auto eventsWanted = static_cast<int64_t> (part.eventList.size()) < part.eventCount;

        if (sample != nullptr && (loopsWanted || eventsWanted) && sampleFitsPart (part, *sample))
        {
            if (isLoop (*sample))
            {
                if (loopsWanted)
                    part.loopList.push_back (sample);
            }
            else if (eventsWanted)
            {
                part.eventList.push_back (sample);
            }
        }

        if (isFull (part))
            return;
    }
}

bool contains (const std::vector<Sample*>& list, const Sample* sample)
{
    return std::find (list.begin(), list.end(), sample) != list.end();
}
} // namespace

void fillScorePart (Arranger& arranger, ScorePart& part, const SamplePool& pool)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto previousLoops = part.loopList;
    const auto names = part.marker.candidatePartNames;

    const ScorePart* previous = nullptr;
    const ScorePart* next = nullptr;

    if (auto* score = arranger.getScore())
    {
        auto& parts = score->parts;

        // Whether the part is one of the score's, found from its address rather than by a search,
        // so that arranging every part again costs no more than the parts themselves.
        const std::less<const ScorePart*> before;
        const auto inScore = ! parts.empty() && ! before (&part, parts.data()) && before (&part, parts.data() + parts.size());

        if (inScore)
        {
            const auto index = static_cast<size_t> (&part - parts.data());
            part.isLastPart = index + 1 == parts.size();
            previous = index > 0 ? &parts[index - 1] : nullptr;
            next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
        }
        else if (! parts.empty())
        {
            // A part being created follows the parts that are already there.
            previous = &parts.back();
        }
    }

    for (int attempt = 1;; ++attempt)
    {
        auto candidates = pool;
        resetPart (part);
        shuffleVector (candidates);

        if (part.marker.type == climaxType)
            orderForClimax (candidates);

        pickPartName (part, names, previous, next);

        if (part.marker.type != sonicLogoType)
            pickTheme (part, candidates);

        fillFromPool (part, candidates);

        // A refill that starts with a loop the part already had, and holds as many loops as
        // before, sounds the same: try again.
        const auto soundsTheSame = part.loopList.size() == previousLoops.size() && ! part.loopList.empty() && contains (previousLoops, part.loopList.front());

        if (! soundsTheSame || attempt >= maxFillAttempts)
            return;
    }
}

bool buildScoreParts (Arranger& arranger, const SamplePool& pool, const std::vector<TimeMarker>& markers)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* score = arranger.getScore();

    if (score == nullptr)
        return false;

    auto changed = false;

    auto& parts = score->parts;

    // Parts and markers are matched by id through maps, so that a project of many sections is
    // arranged in n log n. A part takes the last marker with its id; a marker whose id no part
    // has gets one new part (a later marker with that id then updates it).
    std::unordered_map<int32_t, std::vector<size_t>> partsWithId;

    for (size_t i = 0; i < parts.size(); ++i)
        partsWithId[parts[i].marker.id].push_back (i);

    for (const auto& marker : markers)
    {
        if (const auto found = partsWithId.find (marker.id); found != partsWithId.end())
        {
            for (const auto i : found->second)
            {
                changed = changed || ! sameMarkerValues (parts[i].marker, marker);
                parts[i].marker = marker;
            }

            continue;
        }

        auto part = makeScorePart (marker);
        fillScorePart (arranger, part, pool);
        parts.push_back (std::move (part));
        partsWithId[marker.id].push_back (parts.size() - 1);
        changed = true;
    }

    // The index of a part's marker in the list: the part's place among parts at one position,
    // so that part i stays the part of marker i however the sections moved.
    std::unordered_map<int32_t, size_t> firstMarkerWithId;

    for (size_t i = 0; i < markers.size(); ++i)
        firstMarkerWithId.emplace (markers[i].id, i);

    const auto markerIndex = [&firstMarkerWithId, &markers] (const ScorePart& part)
    {
        const auto found = firstMarkerWithId.find (part.marker.id);
        return found == firstMarkerWithId.end() ? markers.size() : found->second;
    };

    const auto markerIsGone = [&] (const ScorePart& p)
    {
        return markerIndex (p) == markers.size();
    };
    const auto partsBefore = parts.size();
    parts.erase (std::remove_if (parts.begin(), parts.end(), markerIsGone), parts.end());
    changed = changed || parts.size() != partsBefore;

    const auto comesBefore = [&] (const ScorePart& a, const ScorePart& b)
    {
        const auto aBeats = totalBeats (a.marker.scoreTime);
        const auto bBeats = totalBeats (b.marker.scoreTime);

        if (aBeats != bBeats)
            return aBeats < bBeats;

        return markerIndex (a) < markerIndex (b);
    };

    if (! std::is_sorted (parts.begin(), parts.end(), comesBefore))
    {
        std::stable_sort (parts.begin(), parts.end(), comesBefore);
        changed = true;
    }

    for (auto& part : parts)
        part.isLastPart = false;

    if (! parts.empty())
        parts.back().isLastPart = true;

    return changed;
}

void rebuildScoreParts (Arranger& arranger, const SamplePool& pool, const std::vector<TimeMarker>& markers, bool generate)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* score = arranger.getScore();

    if (! generate || score == nullptr)
        return;

    score->parts.clear();

    for (const auto& marker : markers)
        score->parts.push_back (makeScorePart (marker));

    for (auto& part : score->parts)
        fillScorePart (arranger, part, pool);

    arranger.scheduleEvents();
}

} // namespace orlavo
