#pragma once

namespace orlavo
{

class SectionView;

// What a section view reports: the gestures on one section. Implemented by the score view.
// Message thread only.
class SectionViewDelegate
{
public:
    virtual ~SectionViewDelegate() = default;

    // The erase button was clicked.
    virtual void removeSectionClicked (SectionView* view) = 0;

    // A plain click (press and release without a drag step).
    virtual void sectionClicked (SectionView* view) = 0;

    // The second of two plain clicks less than 400 ms apart; it follows that click's report.
    virtual void sectionDoubleClicked (SectionView* view) = 0;

    // A step (released false) or the end (released true) of an edge drag. position is the
    // pointer's x as a fraction of the score view's width; rightEdge tells which edge moves.
    virtual void sectionEdgeDragged (SectionView* view, bool rightEdge, float position, bool released) = 0;

    // A step or the end of a body drag. offset is the pointer's travel since the press as a
    // fraction of the score view's width, measured in the view's own coordinates.
    virtual void sectionBodyDragged (SectionView* view, float offset, bool released) = 0;
};

} // namespace orlavo
