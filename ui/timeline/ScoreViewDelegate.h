#pragma once

#include "model/ScoreTime.h"

namespace orlavo
{

class SectionView;

// What the score view reports to the timeline slider. Message thread only.
class ScoreViewDelegate
{
public:
    virtual ~ScoreViewDelegate() = default;

    // The snapped start of a dragged section boundary, at each step (stillDragging true) and at
    // the release (false).
    virtual void dragPositionChanged (const ScoreTime& start, bool stillDragging) = 0;

    // An edge or body drag has written new starts into the markers.
    virtual void sectionsMoved() = 0;

    virtual void removeSectionClicked (SectionView* view) = 0;
    virtual void sectionClicked (SectionView* view) = 0;
    virtual void sectionDoubleClicked (SectionView* view) = 0;
};

} // namespace orlavo
