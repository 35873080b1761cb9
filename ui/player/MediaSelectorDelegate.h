#pragma once

namespace orlavo
{

// What the media selector asks of the video player. Message thread only.
class MediaSelectorDelegate
{
public:
    virtual ~MediaSelectorDelegate() = default;

    // The file-name button was clicked: import another video.
    virtual void videoTabClicked() = 0;

    // The audio-universe button was clicked: choose another audio universe.
    virtual void audioTabClicked() = 0;
};

} // namespace orlavo
