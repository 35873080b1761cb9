/*
 * Finds the track spans where renders of two event lists can differ. It trims the equal head and
 * tail of the lists, fills a longest-common-subsequence table over the middle parts, and walks
 * that table; each event that only one list keeps adds its own span. The spans are clamped to the
 * track, sorted, and merged where they overlap or touch.
 */
#include "engine/ChangedSpans.h"

#include <algorithm>

namespace orlavo
{

namespace
{
// The middle part is capped at this size, so no table entry exceeds 2048 and every entry fits in
// uint16_t.
constexpr size_t largestCompared = 2048;

void addSpan (std::vector<TrackSpan>& spans, const EventFootprint& event, int64_t trackLength)
{
    // For example, startPos 90 and count 20 on a track of 100 give [90, 100). An event wholly past
    // the end clamps to first == last and adds nothing.
    const auto first = std::clamp<int64_t> (event.startPos, 0, trackLength);
    const auto last = std::clamp<int64_t> (event.startPos + event.count, 0, trackLength);

    if (last > first)
        spans.emplace_back (first, last);
}
} // namespace

bool EventFootprint::operator== (const EventFootprint& other) const noexcept
{
    return isLoop == other.isLoop && startPos == other.startPos && lengthPos == other.lengthPos && loopInPos == other.loopInPos
           && loopOutPos == other.loopOutPos && fadePos == other.fadePos && count == other.count && sample == other.sample;
}

std::vector<TrackSpan> changedSpans (const std::vector<EventFootprint>& before, const std::vector<EventFootprint>& after,
                                     int64_t trackLength)
{
    // The common start and end need no table.
    size_t head = 0;

    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;

    size_t tail = 0;

    // The tail is bounded by what the head left over, so head and tail never count the same
    // element. With before [A, B] and after [A, B, B], the head is 2 and the tail stays 0.
    while (tail < before.size() - head && tail < after.size() - head
           && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;

    const auto n = before.size() - head - tail;
    const auto m = after.size() - head - tail;

    // With a track length of 0 this returns no spans at all.
    if (n > largestCompared || m > largestCompared)
        return trackLength > 0 ? std::vector<TrackSpan> { { 0, trackLength } } : std::vector<TrackSpan> {};

    // Longest common subsequence of the middle parts: kept[i][j] is its length for the lists
    // from i and from j on.
    std::vector<uint16_t> kept ((n + 1) * (m + 1), 0);
    auto at = [&] (size_t i, size_t j) -> uint16_t&
    {
        return kept[i * (m + 1) + j];
    };

    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at (i, j) = before[head + i] == after[head + j] ? (uint16_t) (at (i + 1, j + 1) + 1)
                                                            : std::max (at (i + 1, j), at (i, j + 1));

    std::vector<TrackSpan> spans;
    size_t i = 0, j = 0;

    // Equal elements are kept. Otherwise the step drops the element whose removal keeps the longer
    // subsequence, taking the before side on ties; once one list is used up, the rest of the other
    // is dropped.
    while (i < n || j < m)
    {
        if (i < n && j < m && before[head + i] == after[head + j])
        {
            ++i;
            ++j;
        }
        else if (j == m || (i < n && at (i + 1, j) >= at (i, j + 1)))
        {
            addSpan (spans, before[head + i++], trackLength);
        }
        else
        {
            addSpan (spans, after[head + j++], trackLength);
        }
    }

    std::sort (spans.begin(), spans.end());
    std::vector<TrackSpan> merged;

    for (const auto& span : spans)
    {
        // Because the test is <=, touching spans such as [0, 10) and [10, 20) merge into [0, 20).
        if (! merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max (merged.back().second, span.second);
        else
            merged.push_back (span);
    }

    return merged;
}

} // namespace orlavo
