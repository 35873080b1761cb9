#pragma once

namespace orlavo
{

class SectionView;

// What the video player passes on to the page that owns it. Message thread only.
class VideoPlayerComponentDelegate
{
public:
    virtual ~VideoPlayerComponentDelegate() = default;

    // The placeholder's "Import new video" or the media selector's file-name button.
    virtual void importVideoClicked() = 0;
    // The media selector's audio-universe button.
    virtual void audioUniverseClicked() = 0;
    virtual void exportClicked() = 0;
    virtual void saveClicked() = 0;

    // The video started (true) or stopped (false) playing, the end of the video included; seconds
    // is its position then, 0 when none is open. The music follows.
    virtual void playStateChanged (bool playing, float seconds) = 0;

    virtual void removeSectionClicked (SectionView* view) = 0;
    virtual void sectionsMoved() = 0;
    // "+" was clicked with a video loaded.
    virtual void sectionAdded() = 0;
    // Never sent by the player; the page calls its own.
    virtual void stopPreview() = 0;
    virtual void sectionClicked (SectionView* view) = 0;
};

} // namespace orlavo
