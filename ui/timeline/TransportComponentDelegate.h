#pragma once

namespace orlavo
{

class SectionView;

// What the transport bar asks of the video player that owns it. Message thread only.
class TransportComponentDelegate
{
public:
    virtual ~TransportComponentDelegate() = default;

    // "+" was clicked while the video played: pause it.
    virtual void togglePlayPause() = 0;

    // A slider drag ended and the video played when it began.
    virtual void playVideo() = 0;

    // A slider drag began.
    virtual void pauseVideo() = 0;

    // The user moved the slider to this time.
    virtual void seekVideo (float seconds) = 0;

    virtual void removeSectionClicked (SectionView* view) = 0;
    virtual void sectionsMoved() = 0;

    // "+" was clicked with a video loaded and split a section.
    virtual void sectionAdded() = 0;

    virtual void sectionClicked (SectionView* view) = 0;
    virtual void sectionDoubleClicked (SectionView* view) = 0;
};

} // namespace orlavo
