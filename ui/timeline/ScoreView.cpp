#include "ui/timeline/ScoreView.h"

#include "model/SectionLayout.h"
#include "model/SectionSettingsManager.h"
#include "ui/timeline/TimelineGeometry.h"

#include <algorithm>
#include <utility>

namespace orlavo
{

ScoreView::ScoreView (ScoreViewDelegate* delegateToUse, SectionSettingsManager* managerToUse)
    : delegate (delegateToUse),
      waveform (std::make_unique<SampleWaveform>()),
      manager (managerToUse)
{
    addAndMakeVisible (*waveform);
}

ScoreView::~ScoreView()
{
    removeSectionViews();
    waveform.reset();
}

void ScoreView::removeSectionViews()
{
    // From the last child back, so that no removal moves the children after it.
    for (auto i = getNumChildComponents(); --i >= 0;)
        if (getChildComponent (i) != waveform.get())
            removeChildComponent (i);

    sectionViews.clear();

    // A drag of a view that is gone ends with it.
    bodyDragSwapped = false;
}

SectionView* ScoreView::getSectionView (int index) const noexcept
{
    return index >= 0 && index < getNumSectionViews() ? sectionViews[static_cast<size_t> (index)].get() : nullptr;
}

int ScoreView::indexOfView (const SectionView* view) const noexcept
{
    for (size_t i = 0; i < sectionViews.size(); ++i)
        if (sectionViews[i].get() == view)
            return static_cast<int> (i);

    return -1;
}

void ScoreView::rebuildSections()
{
    JUCE_ASSERT_MESSAGE_THREAD

    removeSectionViews();

    if (manager != nullptr)
    {
        const auto count = manager->getSectionCount();

        for (int32_t i = 0; i < count; ++i)
        {
            sectionViews.push_back (std::make_unique<SectionView> (this, i, manager->getSection (i)));
        }
    }

    resized();
}

void ScoreView::setTempoAndDuration (double newTempo, double newDuration)
{
    JUCE_ASSERT_MESSAGE_THREAD

    tempo = newTempo;
    duration = newDuration;
    const auto live = liveMarkerIndices();

    for (auto& view : sectionViews)
    {
        if (view->getParentComponent() != this)
            addChildComponent (view.get());

        const auto* marker = liveMarker (*view, live);
        view->position = marker != nullptr ? positionOfSectionStart (marker->scoreTime, tempo, duration) : 0.0f;
    }

    if (waveform->getReducer().getSampleCount() > 0)
        waveform->toFront (false);

    resized();
}

void ScoreView::placeSectionView (SectionView* view, float position)
{
    if (view == nullptr)
        return;

    // A view's place depends on its neighbours' (a short section takes room from them), so the
    // whole row is laid out again.
    view->position = position;
    layoutSectionViews();
}

void ScoreView::layoutSectionViews()
{
    std::vector<float> positions;
    positions.reserve (sectionViews.size());

    for (const auto& view : sectionViews)
        positions.push_back (view->position);

    // Without a video (or a tempo) a section has no place on the strip: no view shows or takes
    // a click, and the minimum width, which is there to keep sections within reach over a video,
    // does not apply.
    const auto overVideo = hasUsableTiming (tempo, duration);
    const auto spans = sectionViewSpans (overVideo ? getWidth() : 0, positions, minimumSectionViewWidth);

    for (size_t i = 0; i < sectionViews.size(); ++i)
    {
        auto& view = *sectionViews[i];
        view.isFirstSection = i == 0;
        view.isLastSection = i + 1 == sectionViews.size();
        view.setBounds (spans[i].x, 0, spans[i].width, getHeight());
        view.setVisible (overVideo);
    }
}

void ScoreView::sortSectionViews()
{
    std::stable_sort (sectionViews.begin(), sectionViews.end(), [] (const auto& a, const auto& b)
                      {
                          return a->position < b->position;
                      });
    layoutSectionViews();
}

void ScoreView::refreshSectionView (const TimeMarker* marker)
{
    for (auto& view : sectionViews)
        if (view->getMarker() == marker)
            view->resized();
}

void ScoreView::refreshAllSectionViews()
{
    for (auto& view : sectionViews)
    {
        view->resized();
        view->repaint();
    }
}

void ScoreView::setWaveformData (const float* samples, size_t count)
{
    JUCE_ASSERT_MESSAGE_THREAD

    waveform->setSamples (samples, count);
}

void ScoreView::resized()
{
    layoutSectionViews();
    waveform->setBounds (0, 24, getWidth(), std::max (0, getHeight() - 24));
}

void ScoreView::removeSectionClicked (SectionView* view)
{
    if (delegate != nullptr)
        delegate->removeSectionClicked (view);
}

void ScoreView::sectionClicked (SectionView* view)
{
    if (delegate != nullptr)
        delegate->sectionClicked (view);
}

void ScoreView::sectionDoubleClicked (SectionView* view)
{
    if (delegate != nullptr)
        delegate->sectionDoubleClicked (view);
}

TimeMarker* ScoreView::liveMarker (const SectionView& view) const noexcept
{
    auto* marker = view.getMarker();

    if (marker == nullptr || manager == nullptr || manager->indexOfSection (marker) < 0)
        return nullptr;

    return marker;
}

ScoreView::MarkerIndices ScoreView::liveMarkerIndices() const
{
    MarkerIndices live;

    if (manager == nullptr)
        return live;

    const auto count = manager->getSectionCount();
    live.reserve (static_cast<size_t> (count));

    for (int32_t i = 0; i < count; ++i)
        live.emplace (manager->getSection (i), i);

    return live;
}

TimeMarker* ScoreView::liveMarker (const SectionView& view, const MarkerIndices& live) noexcept
{
    auto* marker = view.getMarker();
    return marker != nullptr && live.count (marker) > 0 ? marker : nullptr;
}

void ScoreView::sectionEdgeDragged (SectionView* view, bool rightEdge, float position, bool released)
{
    if (view == nullptr || delegate == nullptr || ! hasUsableTiming (tempo, duration))
        return;

    // A view that is not in the list has no neighbours.
    auto i = indexOfView (view);

    // The right edge is the start of the next section.
    if (rightEdge)
    {
        if (i < 0 || i + 1 >= getNumSectionViews())
            return;

        ++i;
        view = sectionViews[static_cast<size_t> (i)].get();
    }

    std::optional<float> previous, next;

    if (i > 0)
        previous = sectionViews[static_cast<size_t> (i - 1)]->position;

    if (i >= 0 && i + 1 < getNumSectionViews())
        next = sectionViews[static_cast<size_t> (i + 1)]->position;

    const auto snapped = snapSectionEdge (position, previous, next, tempo, duration);

    if (! snapped.has_value())
        return;

    delegate->dragPositionChanged (snapped->start, ! released);

    // The listener may have rebuilt the views.
    if (indexOfView (view) < 0)
        return;

    placeSectionView (view, snapped->position);

    if (! released)
        return;

    // Compared with the start before the drag, which the marker still holds: a release exactly on
    // a beat is a move like any other.
    if (auto* marker = liveMarker (*view); marker != nullptr && marker->scoreTime != snapped->start)
    {
        marker->scoreTime = snapped->start;
        delegate->sectionsMoved();
    }

    placeViewsFromMarkers();
}

void ScoreView::sectionBodyDragged (SectionView* view, float offset, bool released)
{
    if (view == nullptr || delegate == nullptr || ! hasUsableTiming (tempo, duration))
        return;

    const auto i = indexOfView (view);

    if (i >= 0)
    {
        std::vector<float> positions;
        positions.reserve (sectionViews.size());

        for (auto& v : sectionViews)
            positions.push_back (v->position);

        if (swapForBodyDrag (positions, static_cast<size_t> (i), offset) != BodyDragSwap::none)
        {
            bodyDragSwapped = true;

            for (size_t k = 0; k < sectionViews.size(); ++k)
                sectionViews[k]->position = positions[k];

            sortSectionViews();
        }
    }

    if (! released)
        return;

    // A release without a swap moved nothing: the row and the markers stay as they are.
    const auto swapped = std::exchange (bodyDragSwapped, false);

    if (! swapped)
        return;

    // A release after a swap commits the row as it stands, in whole beats, and kept apart: a
    // section that ends the video with less than a beat would otherwise share its start with the
    // one it swapped with.
    sortSectionViews();

    const auto live = liveMarkerIndices();
    std::vector<TimeMarker*> markers;
    std::vector<int64_t> beats;

    for (auto& v : sectionViews)
    {
        if (auto* marker = liveMarker (*v, live))
        {
            markers.push_back (marker);
            beats.push_back (static_cast<int64_t> (totalBeats (releasedSectionStartAt (v->position, tempo, duration))));
        }
    }

    keepSectionStartsApart (beats, lastBeatBeforeEnd (duration, tempo));

    // Swaps that undid each other leave every start as it was: nothing to render again.
    auto moved = false;

    for (size_t k = 0; k < markers.size(); ++k)
    {
        const auto start = scoreTimeFromBeats (clampToInt32 (static_cast<double> (beats[k])));
        moved = moved || markers[k]->scoreTime != start;
        markers[k]->scoreTime = start;
    }

    if (moved)
        delegate->sectionsMoved();

    placeViewsFromMarkers();
}

void ScoreView::placeViewsFromMarkers()
{
    const auto live = liveMarkerIndices();

    for (auto& view : sectionViews)
        if (const auto* marker = liveMarker (*view, live))
            view->position = positionOfSectionStart (marker->scoreTime, tempo, duration);

    // Sections that start together keep the order of their markers, which the owner sorts when
    // it hears of the move; a view whose marker is gone counts as index −1.
    const auto markerIndex = [&live] (const SectionView& view)
    {
        const auto found = live.find (view.getMarker());
        return found != live.end() ? found->second : -1;
    };

    std::stable_sort (sectionViews.begin(), sectionViews.end(), [&markerIndex] (const auto& a, const auto& b)
                      {
                          if (a->position != b->position)
                              return a->position < b->position;

                          return markerIndex (*a) < markerIndex (*b);
                      });
    layoutSectionViews();
}

} // namespace orlavo
