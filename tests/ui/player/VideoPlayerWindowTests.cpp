// The video player in a real window, playing a clip made by ffmpeg with the real clock.
#include "VideoTestClips.h"

#include "engine/AudioKernel.h"
#include "model/AssetLibrary.h"
#include "model/SectionSettingsManager.h"
#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "support/Snapshots.h"
#include "ui/player/VideoPlayerComponent.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
TEST (VideoPlayerInAWindow, PlaysAClipAndShowsItsFrames)
{
    AssetLibrary library;
    SectionSettingsManager manager { &library };
    AudioKernel kernel;
    test::RecordingAlertPresenter alerts;
    // The alert presenter keeps its boxes in a list instead of showing them, so the load wait
    // below can stop on a failure and print its text.
    VideoPlayerComponent player (nullptr, &manager, &kernel, alerts);
    player.setSize (1440, 900);
    // Gives the player a real desktop window; loading starts only once pumpUntil sees it showing.
    player.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    player.setVisible (true);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.isShowing();
                                  }));

    bool loaded = false;
    // The flag is captured by reference and set only by the completion callback, never by a
    // failure.
    player.loadVideo (juce::URL (test::VideoTestClips::get().mp4), [&]
                      {
                          loaded = true;
                      });
    // Stops waiting on either the load callback or the first alert box, so a failed load ends the
    // wait early and the next assertion prints the alert text.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return loaded || ! alerts.boxes.empty();
                                  }));
    ASSERT_TRUE (loaded) << alerts.text();

    player.togglePlayPause();
    // Playback is checked through the frame the view is showing: its time must reach 1.0 after the
    // toggle.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.getVideoView().getCurrentFrame().time >= 1.0;
                                  }));
    EXPECT_TRUE (player.getVideoView().isPlaying());

    // The timer has moved the timeline with the video.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.getTransport().getSlider().getValue() > 0.5;
                                  }));

    // Pausing first keeps the frame from changing while the snapshot is taken.
    player.pauseVideo();
    const auto shot = player.createComponentSnapshot (player.getLocalBounds());
    EXPECT_TRUE (test::writeSnapshot (shot, "ui3-player-window"));

    // The clip's colour bars fill the middle of the video area: not the page's dark colours.
    const auto video = player.getVideoView().getBounds();
    // Samples the view's centre column an eighth of the way down; on a 720-high view that is 90
    // pixels below its top edge.
    const auto middle = test::pixelAt (shot, video.getCentreX(), video.getY() + video.getHeight() / 8);
    EXPECT_GT (middle.getBrightness(), 0.3f) << middle.toDisplayString (true);

    // Takes the window off the desktop before the stack objects are destroyed.
    player.removeFromDesktop();
}

} // namespace
} // namespace orlavo
