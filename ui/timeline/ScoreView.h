#pragma once

#include "ui/timeline/SampleWaveform.h"
#include "ui/timeline/ScoreViewDelegate.h"
#include "ui/timeline/SectionView.h"
#include "ui/timeline/SectionViewDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orlavo
{

class SectionSettingsManager;
struct TimeMarker;

// The strip inside the timeline slider that shows the piece's sections side by side along the
// video, with the rendered piece's waveform over them. It turns drags of a section's edge or body
// into whole-beat section starts, writes them into the markers, and passes clicks, double clicks
// and removal requests on to its delegate.
//
// The views point into the manager's current project; whenever its marker list changes, the owner
// calls rebuildSections and then setTempoAndDuration, which shows them over a video. During a drag the views
// follow the pointer; once it is released they are placed from the markers again. A release that
// moved no section (a click on a body) writes nothing, lays nothing out and reports no move. A marker is written only
// while the manager still holds it. Without a positive tempo and duration (no video loaded) every
// view sits at 0, hidden and without width, so that nothing can be clicked, and drags do nothing.
// Message thread only.
class ScoreView final : public juce::Component,
                        public SectionViewDelegate
{
public:
    // Neither is owned; either may be null.
    ScoreView (ScoreViewDelegate* delegate, SectionSettingsManager* manager);
    ~ScoreView() override;

    // Replaces the views by one per marker of the current project, not yet shown.
    void rebuildSections();

    // Stores both, places every view (shown only when both are usable), and brings the waveform
    // to the front when it has samples.
    void setTempoAndDuration (double tempo, double duration);

    // Sets the view's position (a fraction of the duration) and lays the row out again.
    void placeSectionView (SectionView* view, float position);

    // Gives every view its span (sectionViewSpans): a section too short to show keeps the
    // minimum width, taken from its neighbours, so that it can still be seen, clicked and removed.
    void layoutSectionViews();

    // Stable: views at the same position keep their order.
    void sortSectionViews();

    void refreshSectionView (const TimeMarker* marker);
    void refreshAllSectionViews();
    void setWaveformData (const float* samples, size_t count);

    int getNumSectionViews() const noexcept { return static_cast<int> (sectionViews.size()); }
    SectionView* getSectionView (int index) const noexcept;
    SampleWaveform& getWaveform() noexcept { return *waveform; }

    void resized() override;

    void removeSectionClicked (SectionView* view) override;
    void sectionClicked (SectionView* view) override;
    void sectionDoubleClicked (SectionView* view) override;
    void sectionEdgeDragged (SectionView* view, bool rightEdge, float position, bool released) override;
    void sectionBodyDragged (SectionView* view, float offset, bool released) override;

private:
    int indexOfView (const SectionView* view) const noexcept;

    // Takes every view out of the strip and deletes it, in time proportional to their number.
    void removeSectionViews();

    // The view's marker while the manager still holds it, else null: a marker kept from before an
    // undo, a load or a reset is neither read nor written.
    TimeMarker* liveMarker (const SectionView& view) const noexcept;

    // Each marker the manager holds now, with its index in the list: made once for a pass over
    // the whole row, so that the row costs n look-ups rather than n searches of the list.
    using MarkerIndices = std::unordered_map<const TimeMarker*, int32_t>;
    MarkerIndices liveMarkerIndices() const;

    // As liveMarker, with the indices of liveMarkerIndices.
    static TimeMarker* liveMarker (const SectionView& view, const MarkerIndices& live) noexcept;

    // After a release: every view sits where its marker starts, in the markers' order, so that
    // what is seen is what is saved and heard.
    void placeViewsFromMarkers();

    ScoreViewDelegate* delegate = nullptr;
    std::unique_ptr<SampleWaveform> waveform;
    std::vector<std::unique_ptr<SectionView>> sectionViews; // sorted by position
    SectionSettingsManager* manager = nullptr;
    double tempo = 0.0;
    double duration = 0.0;
    bool bodyDragSwapped = false; // since the body drag began

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScoreView)
};

} // namespace orlavo
