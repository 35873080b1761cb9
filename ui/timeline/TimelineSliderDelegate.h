#pragma once

#include "model/ScoreTime.h"

namespace orlavo
{

class SectionView;

// What the timeline slider reports to the transport bar: the section actions of its score view.
// Message thread only.
class TimelineSliderDelegate
{
public:
    virtual ~TimelineSliderDelegate() = default;

    virtual void sectionsMoved() = 0;

    // A copy of a dragged boundary's snapped start; stillDragging is false at the release.
    virtual void dragPositionChanged (ScoreTime start, bool stillDragging) = 0;

    virtual void removeSectionClicked (SectionView* view) = 0;
    virtual void sectionClicked (SectionView* view) = 0;
    virtual void sectionDoubleClicked (SectionView* view) = 0;
};

} // namespace orlavo
