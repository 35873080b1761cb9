#include "ui/timeline/SectionView.h"

#include "model/Palette.h"
#include "model/SectionTemplate.h"
#include "model/TimeMarker.h"
#include "ui/resources/EmbeddedResources.h"
#include "ui/timeline/SectionViewDelegate.h"

#include <algorithm>

namespace orlavo
{

SectionView::Parts::Parts (const TimeMarker* marker)
    : leftHandle (SectionHandle::left, marker),
      rightHandle (SectionHandle::right, marker),
      eraseButton (marker)
{
}

SectionView::SectionView (SectionViewDelegate* delegateToUse, int indexToUse, TimeMarker* markerToShow)
    : delegate (delegateToUse),
      marker (markerToShow),
      index (indexToUse)
{
}

SectionView::Parts& SectionView::getParts()
{
    if (parts != nullptr)
        return *parts;

    parts = std::make_unique<Parts> (marker);
    auto& p = *parts;

    // The name and the note are decoration: presses on them are presses on the section.
    p.typeLabel.setInterceptsMouseClicks (false, true);
    p.brandMark.setInterceptsMouseClicks (false, false);
    p.brandMark.setImage (juce::ImageCache::getFromMemory (OrlavoResources::theme_png, OrlavoResources::theme_pngSize),
                          juce::RectanglePlacement::centred);

    addAndMakeVisible ({ &p.leftHandle, &p.rightHandle, &p.brandMark, &p.typeLabel, &p.eraseButton });

    p.eraseButton.onClick = [this]
    {
        if (delegate != nullptr)
            delegate->removeSectionClicked (this);
    };

    p.leftHandle.setVisible (false);
    p.rightHandle.setVisible (false);
    return p;
}

void SectionView::setHandlesVisible (bool show)
{
    if (! show)
    {
        hideHandles();
        return;
    }

    auto& p = getParts();
    p.leftHandle.setVisible (! isFirstSection);
    p.rightHandle.setVisible (! isLastSection);
}

void SectionView::hideHandles() noexcept
{
    // Handles that were never made are not shown.
    if (parts == nullptr)
        return;

    parts->leftHandle.setVisible (false);
    parts->rightHandle.setVisible (false);
}

bool SectionView::isInEdgeZone (int x) const noexcept
{
    return (x < edgeZoneWidth && ! isFirstSection)
           || (x > getWidth() - edgeZoneWidth && ! isLastSection);
}

void SectionView::updateTypeName()
{
    // A type outside the table (a damaged project) shows no name rather than failing.
    juce::String name;

    if (marker != nullptr && marker->type >= 0 && marker->type < numScorePartTypes)
        name = juce::String::fromUTF8 (sectionTypeName (marker->type).c_str());

    getParts().typeLabel.setText (name, juce::dontSendNotification);
}

void SectionView::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto inset = bodyDragging ? 5.5f : 1.5f;
    const juce::Rectangle<float> block { inset, inset, std::max (w - 2.0f * inset, 0.0f), std::max (h - 2.0f * inset, 0.0f) };

    const auto colour = sectionTypeColour (marker != nullptr ? marker->type : -1);
    g.setColour (colour);
    g.fillRoundedRectangle (block, 8.0f);
    g.setColour (colour.brighter (0.22f));
    g.drawRoundedRectangle (block, 8.0f, 3.0f);
}

void SectionView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // A view that never had a width has no children to lay out.
    if (w <= 0 && parts == nullptr)
        return;

    auto& p = getParts();
    p.brandMark.setVisible (marker != nullptr && marker->usesTheme);

    const auto font = getCustomFont (5);
    p.typeLabel.setBounds (6, 6, w, 24);
    p.typeLabel.setFont (font);

    // A view with no width shows no name: its label is left as it is. Setting a label's text
    // posts a message, and a row of many thousand sections would fill the queue with one per
    // view, which takes time in the square of their number to drain. Views with a width share
    // the strip's pixels, so there are never more of them than pixels.
    if (w > 0)
        updateTypeName();

    p.brandMark.setBounds (16 + font.getStringWidth (p.typeLabel.getText()), 9, 19, 19);

    p.eraseButton.setBounds (w - 30, 6, 24, 24);
    p.leftHandle.setBounds (0, 0, edgeZoneWidth, h);
    p.rightHandle.setBounds (w - edgeZoneWidth, 0, edgeZoneWidth, h);
}

void SectionView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (isInEdgeZone (e.x) ? juce::MouseCursor::LeftRightResizeCursor
                                       : juce::MouseCursor::ParentCursor);
}

void SectionView::mouseEnter (const juce::MouseEvent&)
{
    setHandlesVisible (true);
}

void SectionView::mouseExit (const juce::MouseEvent&)
{
    hideHandles();
    edgeDragging = false;
}

void SectionView::mouseDown (const juce::MouseEvent& e)
{
    mouseDownX = e.x;
}

std::optional<float> SectionView::positionInParent (const juce::MouseEvent& e) const
{
    auto* parent = getParentComponent();

    if (parent == nullptr || parent->getWidth() <= 0)
        return std::nullopt;

    return e.getEventRelativeTo (parent).position.x / static_cast<float> (parent->getWidth());
}

std::optional<float> SectionView::offsetInParent (const juce::MouseEvent& e) const
{
    auto* parent = getParentComponent();

    if (parent == nullptr || parent->getWidth() <= 0)
        return std::nullopt;

    return static_cast<float> (e.x - mouseDownX) / static_cast<float> (parent->getWidth());
}

void SectionView::mouseDrag (const juce::MouseEvent& e)
{
    if (isInEdgeZone (e.x) && ! edgeDragging && ! bodyDragging)
    {
        draggingRightEdge = e.x >= getWidth() - edgeZoneWidth;
        edgeDragging = true;
    }
    else
    {
        // A running edge drag also shows the dragging look from its second step on.
        setBodyDragging (true);
        hideHandles();
    }

    if (edgeDragging)
    {
        if (const auto inParent = positionInParent (e); inParent.has_value() && delegate != nullptr)
            delegate->sectionEdgeDragged (this, draggingRightEdge, *inParent, false);
    }
    else
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);

        if (const auto offset = offsetInParent (e); offset.has_value() && delegate != nullptr)
            delegate->sectionBodyDragged (this, *offset, false);
    }
}

void SectionView::mouseUp (const juce::MouseEvent& e)
{
    // A report may lead the page to rebuild the sections, deleting this view.
    juce::Component::SafePointer<SectionView> self (this);

    if (edgeDragging)
    {
        if (const auto inParent = positionInParent (e); inParent.has_value() && delegate != nullptr)
            delegate->sectionEdgeDragged (this, draggingRightEdge, *inParent, true);
    }
    else if (bodyDragging)
    {
        if (const auto offset = offsetInParent (e); offset.has_value() && delegate != nullptr)
            delegate->sectionBodyDragged (this, *offset, true);
    }
    else
    {
        reportClick (e.eventTime.toMilliseconds());
    }

    if (self == nullptr)
        return;

    edgeDragging = false;
    setBodyDragging (false);
}

void SectionView::setBodyDragging (bool dragging)
{
    if (bodyDragging == dragging)
        return;

    bodyDragging = dragging;
    repaint();
}

void SectionView::reportClick (int64_t now)
{
    juce::Component::SafePointer<SectionView> self (this);
    repaint();

    if (delegate != nullptr)
        delegate->sectionClicked (this);

    if (self == nullptr)
        return;

    if (lastReleaseTime.has_value() && now - *lastReleaseTime < doubleClickInterval)
    {
        lastReleaseTime = now;

        if (delegate != nullptr)
            delegate->sectionDoubleClicked (this);

        return;
    }

    lastReleaseTime = now;
}

} // namespace orlavo
