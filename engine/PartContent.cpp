/*
 * Decides which samples a section's part may hold and fills its lists up to counts drawn per
 * section type. sampleFitsPart checks bassLine and melody doubling and the part name first, then
 * hands loops to loopFits and everything else to eventFits. tryAdd and trySetTheme apply that test
 * before changing the part. drawCounts writes each draw into the shared section-type record as
 * well as into the part.
 */
#include "engine/PartContent.h"

#include "engine/SampleKinds.h"
#include "model/Random.h"
#include "model/SectionTemplate.h"

#include <algorithm>

namespace orlavo
{

namespace
{
bool sharesInstrument (const Sample& a, const Sample& b)
{
    for (const auto& instrument : a.instruments)
        if (hasInstrument (b, instrument))
            return true;

    return false;
}

bool loopFits (const ScorePart& part, const Sample& sample)
{
    // The drums limit uses integer halving. With a loop count of 5 the limit is 2, so a third
    // drums loop is refused; with a count of 1 the limit is 0, so no drums loop fits.
    if (isLoopOf (sample, drumsTrack))
    {
        const auto isDrums = [] (const Sample* s)
        {
            return s != nullptr && isLoopOf (*s, drumsTrack);
        };
        const auto drums = std::count_if (part.loopList.begin(), part.loopList.end(), isDrums);

        if (drums >= part.loopCount / 2)
            return false;
    }

    for (const auto* loop : part.loopList)
        if (loop != nullptr && sharesInstrument (*loop, sample))
            return false;

    if (part.marker.type == buildDownType && (isLoopOf (sample, drumsTrack) || isLoopOf (sample, bassLineTrack)))
        return false;

    return true;
}

bool eventFits (const ScorePart& part, const Sample& sample)
{
    const auto type = part.marker.type;
    const auto subType = sample.eventSubType;

    if (type == sonicLogoType)
    {
        if (subType != crashEvent && subType != sonicSignatureEvent)
            return false;
    }
    else
    {
        if (subType == sonicSignatureEvent)
            return false;

        // A section at position 0 takes only risers and fills even when it is also the last
        // section, because the last-section rule is checked only otherwise.
        if (totalBeats (part.marker.scoreTime) == 0.0)
        {
            if (subType != riserEvent && subType != fillEvent)
                return false;
        }
        else if (part.isLastPart && subType != crashEvent)
        {
            return false;
        }
    }

    // One event per sub-kind: any listed event with the same sub-kind rejects the sample.
    for (const auto* event : part.eventList)
        if (event != nullptr && event->eventSubType == subType)
            return false;

    return true;
}
} // namespace

ScorePart makeScorePart (const TimeMarker& marker)
{
    ScorePart part;
    part.theme = nullptr;
    part.marker = marker;
    part.isLastPart = false;
    drawCounts (part);
    return part;
}

void drawCounts (ScorePart& part)
{
    // The loop count is drawn before the event count, so the two draws always take values from the
    // rand sequence in that order.
    auto& record = sectionTemplateAt (part.marker.type);
    record.loopCount = randomInRange (record.loopCountMin, record.loopCountMax);
    record.eventCount = randomInRange (record.eventCountMin, record.eventCountMax);
    part.loopCount = record.loopCount;
    part.eventCount = record.eventCount;
}

void resetPart (ScorePart& part)
{
    part.loopList.clear();
    part.eventList.clear();
    part.theme = nullptr;
    part.currentPartName.clear();
    // Counts are drawn after the lists are emptied, so a refill may aim at different counts than
    // the fill before it.
    drawCounts (part);
}

bool isFull (const ScorePart& part) noexcept
{
    return static_cast<int64_t> (part.loopList.size()) >= part.loopCount && static_cast<int64_t> (part.eventList.size()) >= part.eventCount;
}

bool sameContent (const ScorePart& a, const ScorePart& b)
{
    // Samples are compared by pointer and in order, so the same samples in a different order count
    // as different content.
    return a.theme == b.theme && a.loopList == b.loopList && a.eventList == b.eventList && a.currentPartName == b.currentPartName
           && a.loopCount == b.loopCount && a.eventCount == b.eventCount;
}

std::vector<Sample*> loopsWithTheme (const ScorePart& part)
{
    auto loops = part.loopList;

    if (part.theme != nullptr)
        loops.push_back (part.theme);

    return loops;
}

bool sampleFitsPart (const ScorePart& part, const Sample& sample)
{
    // Only bassLine and melody loops are checked for doubling, and the theme counts too, so a
    // theme of that sub-kind blocks the loop.
    if (isLoopOf (sample, bassLineTrack) || isLoopOf (sample, melodyTrack))
        for (const auto* loop : loopsWithTheme (part))
            if (loop != nullptr && loop->loopSubType == sample.loopSubType)
                return false;

    // A sample with no part names, or a part with no name yet, skips this check.
    if (! sample.parts.empty() && ! part.currentPartName.empty() && std::find (sample.parts.begin(), sample.parts.end(), part.currentPartName) == sample.parts.end())
        return false;

    return isLoop (sample) ? loopFits (part, sample) : eventFits (part, sample);
}

bool tryAdd (ScorePart& part, Sample* sample)
{
    // isFull is true only when both lists are full, so the per-list check below still decides
    // whether this kind has room.
    if (sample == nullptr || isFull (part) || ! sampleFitsPart (part, *sample))
        return false;

    if (isLoop (*sample))
    {
        if (static_cast<int64_t> (part.loopList.size()) >= part.loopCount)
            return false;

        part.loopList.push_back (sample);
        return true;
    }

    if (static_cast<int64_t> (part.eventList.size()) >= part.eventCount)
        return false;

    part.eventList.push_back (sample);
    return true;
}

bool trySetTheme (ScorePart& part, Sample* sample)
{
    if (sample == nullptr || part.theme != nullptr || ! sampleFitsPart (part, *sample))
        return false;

    part.theme = sample;
    return true;
}

} // namespace orlavo
