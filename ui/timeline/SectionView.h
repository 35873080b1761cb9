#pragma once

#include "ui/ComponentBase.h"
#include "ui/timeline/EraseSectionButton.h"
#include "ui/timeline/SectionHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace orlavo
{

struct TimeMarker;
class SectionViewDelegate;

// One section on the score view: a rounded block in its type's colour with the type's name, a
// note when it carries the brand melody, an erase button and two edge handles. It turns the
// mouse into section gestures and reports them to its delegate; it never changes a marker.
//
// A drag that starts within 24 pixels of an inner edge moves that boundary; any other drag moves
// the body. While a drag runs (from the second step of an edge drag on) the section is drawn
// inset, without handles; the view repaints itself whenever that look starts or ends, so that
// after any release it is drawn at rest whatever the drag moved. A press and release without a drag step is a click; a click less than 400 ms after
// the previous one also reports a double click. Clicks are timed by the mouse events' own times,
// so whoever sends the events sets the clock.
//
// The name, the note, the button and the handles are made with the view's first width (or when
// they are first asked for): a row of many thousand sections shares the strip's pixels, so most
// of its views never get a width and stay a bare component. Message thread only.
class SectionView final : public ComponentBase
{
public:
    // The marker is the section's start in the current project; it stays valid until the score
    // view rebuilds its views. delegate and marker may be null.
    SectionView (SectionViewDelegate* delegate, int index, TimeMarker* marker);

    TimeMarker* getMarker() const noexcept { return marker; }
    int getIndex() const noexcept { return index; }

    // The start as a fraction of the duration; written by the score view.
    float position = 0.0f;

    // Set by the score view whenever it lays its row out.
    bool isFirstSection = false;
    bool isLastSection = false;

    // The outer edges of the first and last sections have no handle and no edge zone.
    void setHandlesVisible (bool show);
    bool isInEdgeZone (int x) const noexcept;

    void updateTypeName();

    bool isEdgeDragging() const noexcept { return edgeDragging; }
    bool isBodyDragging() const noexcept { return bodyDragging; }

    // Each makes the view's children if it has none yet.
    const juce::Label& getTypeLabel() { return getParts().typeLabel; }
    const juce::ImageComponent& getBrandMark() { return getParts().brandMark; }
    EraseSectionButton& getEraseButton() { return getParts().eraseButton; }
    const SectionHandle& getLeftHandle() { return getParts().leftHandle; }
    const SectionHandle& getRightHandle() { return getParts().rightHandle; }

    static constexpr int edgeZoneWidth = 24;
    static constexpr int64_t doubleClickInterval = 400;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    // The children, in the order they are stacked (the last on top).
    struct Parts
    {
        explicit Parts (const TimeMarker* marker);

        SectionHandle leftHandle;
        SectionHandle rightHandle;
        juce::ImageComponent brandMark;
        juce::Label typeLabel;
        EraseSectionButton eraseButton;
    };

    // Makes the children on first use.
    Parts& getParts();
    void hideHandles() noexcept;

    // Sets the drawn dragging state, repainting when it changes.
    void setBodyDragging (bool dragging);

    // The event's x as a fraction of the score view's width; nothing without a sized parent.
    std::optional<float> positionInParent (const juce::MouseEvent& e) const;
    std::optional<float> offsetInParent (const juce::MouseEvent& e) const;
    void reportClick (int64_t releaseTime);

    SectionViewDelegate* delegate = nullptr;
    TimeMarker* marker = nullptr;
    bool edgeDragging = false;
    bool bodyDragging = false;
    std::unique_ptr<Parts> parts; // none until the first width or the first request
    int index = 0;
    std::optional<int64_t> lastReleaseTime; // none before the first click
    bool draggingRightEdge = false;
    int mouseDownX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionView)
};

} // namespace orlavo
