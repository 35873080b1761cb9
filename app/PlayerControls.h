#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace orlavo
{

// What project open, save and new need of the player page. The root component passes these on
// to its player page; tests give a recording one. Message thread.
class PlayerControls
{
public:
    virtual ~PlayerControls() = default;

    // Whether the player page is the page on show.
    virtual bool isPlayerShowing() const = 0;
    virtual bool isVideoLoaded() const = 0;

    // Stops the main piece and pauses the video.
    virtual void pausePlayback() = 0;
    virtual void showCurrentPackageName() = 0;

    // Loads the project's video; keepSections keeps the markers (else the default layout is laid
    // out when the fresh-layout flag is set), snapshot makes the following render push an undo copy.
    virtual void loadVideo (bool keepSections, bool snapshot) = 0;

    // Whether the next video lays out the default sections (after New Project), or keeps the
    // project's own sections with their shares of the video (after an open).
    virtual void setFreshLayout (bool fresh) = 0;

    // An open that reads its file off the message thread: a card with the title, a bar whose
    // progress is not known and "Cancel", over the dimmed page, until hideOpenProgress. "Cancel"
    // calls cancel later, on the message thread. Shown again, the card takes the new title and
    // cancel. Without a cancel the card offers no "Cancel" and is on the screen when this
    // returns, as far as the window system allows: the open's last step, which follows, holds
    // the message thread and cannot be stopped.
    virtual void showOpenProgress (const juce::String& title, std::function<void()> cancel) = 0;
    virtual void hideOpenProgress() = 0;
};

} // namespace orlavo
