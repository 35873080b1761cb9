// The video player over real clips made by ffmpeg, driven without a display: loading, failures,
// playback notifications, seeking with the music, the timeline and the section views.
#include "VideoTestClips.h"

#include "backend/BackendConfig.h"
#include "engine/AudioKernel.h"
#include "media/VideoDecoder.h"
#include "model/AssetLibrary.h"
#include "model/SectionSettingsManager.h"
#include "model/TimeMarker.h"
#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TestCatalogue.h"
#include "ui/player/PlayerLayout.h"
#include "ui/player/VideoPlayerComponent.h"
#include "ui/timeline/SectionView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orlavo
{
namespace
{
using test::deliverPostedMessages;
using test::pumpUntil;
using test::RecordingAlertPresenter;
using test::TestMouse;
using test::VideoTestClips;

// Compares URLs by their string form with the GET parameters left out, because `toString (false)`
// drops them; the tests check which video is open by comparing these strings.
juce::String text (const juce::URL& url)
{
    return url.toString (false);
}

// Every request of the player, in order, as short texts ("state true 0.00", "save").
class RecordingPlayerListener final : public VideoPlayerComponentDelegate
{
public:
    // One entry for each delegate call, in the order the calls arrive. Tests clear it between
    // phases, then compare whole sequences or search it with `has`.
    std::vector<std::string> events;

    void importVideoClicked() override { events.push_back ("import"); }
    void audioUniverseClicked() override { events.push_back ("audio"); }
    void exportClicked() override { events.push_back ("export"); }
    void saveClicked() override { events.push_back ("save"); }
    void playStateChanged (bool playing, float seconds) override
    {
        // The seconds are formatted with two decimals, so 1.5f becomes "state true 1.50". Tests
        // match these texts exactly, or by the prefix "state false 1." when the position is only
        // known to lie somewhere in that second.
        events.push_back ("state " + std::string (playing ? "true " : "false ") + juce::String (seconds, 2).toStdString());
    }
    // Records the view's index, or "null" for a null view, which is how the relay test passes its
    // sections.
    void removeSectionClicked (SectionView* view) override { events.push_back ("remove " + indexOf (view)); }
    void sectionsMoved() override { events.push_back ("moved"); }
    void sectionAdded() override { events.push_back ("added"); }
    void stopPreview() override { events.push_back ("preview"); }
    void sectionClicked (SectionView* view) override { events.push_back ("click " + indexOf (view)); }

    // True when any recorded event equals the text exactly, wherever it sits in the list and
    // however often it occurs; `pumpUntil` polls this to wait for a notification that is delivered
    // later.
    bool has (const std::string& event) const { return std::find (events.begin(), events.end(), event) != events.end(); }

private:
    // A null view gives "null" instead of being dereferenced, since the relay tests call the
    // section actions with `nullptr`.
    static std::string indexOf (SectionView* view) { return view != nullptr ? std::to_string (view->getIndex()) : "null"; }
};

// Members are built in declaration order, so `player` comes last and receives the listener,
// manager, kernel and alert presenter after they already exist; it is also destroyed first, before
// any of them.
class VideoPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Fills the library from the standard test catalogue, which is what `makeMainSong`
        // arranges its piece from.
        testcatalogue::fillStandard (library);
        // The lambda holds its own copy of the shared pointer, so the video view reads the
        // fixture's clock for as long as it runs. Playback time then moves only when a test calls
        // `advanceClock`, not with the wall clock.
        player.getVideoView().setTimeSource ([now = now]
                                             {
                                                 return now->load();
                                             });
        // Same size as the `videoPlayerLayout (1440, 900)` that the layout test compares against,
        // and as the fixed rectangles it expects.
        player.setSize (1440, 900);
    }

    // Loads and waits until the completion runs or a box appears; returns whether it completed.
    bool loadAndWait (const juce::URL& url)
    {
        // Set by the completion only; it stays false when the load fails, is overtaken by a later
        // load, or the wait times out.
        bool completed = false;
        // Boxes from earlier steps are counted first, so only a new box ends the wait; otherwise
        // an old failure box would end it at once.
        const auto boxesBefore = alerts.boxes.size();
        player.loadVideo (url, [&completed]
                          {
                              completed = true;
                          });
        // The wait ends on either outcome: the completion has run, or a failure box has appeared.
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    return completed || alerts.boxes.size() > boxesBefore;
                                }));
        // Delivers messages posted after the deciding event, such as play-state notifications, so
        // later checks see the settled state.
        EXPECT_TRUE (deliverPostedMessages());
        return completed;
    }

    // File overload: wraps the file in a URL and waits the same way.
    bool loadAndWait (const juce::File& file) { return loadAndWait (juce::URL (file)); }

    // Moves the shared clock that the video view reads; from the starting 50.0, `advanceClock
    // (1.0)` gives 51.0, which the player sees as one second of playback.
    void advanceClock (double seconds) { now->store (now->load() + seconds); }

    // Each of these two checks needs one view shown and the other hidden, so both return false if
    // both views are visible or both are hidden.
    bool videoShown() { return player.getVideoView().isVisible() && ! player.getPlaceholder().isVisible(); }
    bool placeholderShown() { return ! player.getVideoView().isVisible() && player.getPlaceholder().isVisible(); }

    ScoreView& scoreView() { return player.getTransport().getSlider().getScoreView(); }

    // A main piece arranged from the test catalogue over the project's sections.
    void makeMainSong (double duration)
    {
        // Arranges the piece over the manager's current markers and score; a test that seeks the
        // music must call this before reading `getMainSong()`.
        kernel.createMainSong (library, duration, manager.getTimeMarkerValues(), manager.getScore(), false);
        ASSERT_NE (kernel.getMainSong(), nullptr);
    }

    // The clock starts at 50 seconds and is shared with the time source installed in `SetUp`.
    std::shared_ptr<std::atomic<double>> now = std::make_shared<std::atomic<double>> (50.0);
    AssetLibrary library;
    SectionSettingsManager manager { &library };
    AudioKernel kernel;
    RecordingAlertPresenter alerts;
    RecordingPlayerListener listener;
    // Built with pointers to the listener, manager and kernel; the orphan test shows that all
    // three may be null.
    VideoPlayerComponent player { &listener, &manager, &kernel, alerts };
};

TEST_F (VideoPlayerTest, StartsWithThePlaceholderAndItsChildrenInOrder)
{
    EXPECT_FALSE (player.isVideoLoaded());
    EXPECT_TRUE (placeholderShown());
    EXPECT_FALSE (player.getDebugView().isVisible());
    EXPECT_EQ (player.getDuration(), 0.0);
    EXPECT_FALSE (player.isPauseIconShown());

    // Bottom to top, as added.
    const std::vector<juce::Component*> expected { &player.getLogo(), &player.getMediaSelector(), &player.getSaveButton(),
                                                   &player.getExportButton(), &player.getTransport(), &player.getPlaceholder(),
                                                   &player.getVideoView(), &player.getPlayButton(), &player.getStopButton(),
                                                   &player.getDebugView() };
    // The count is asserted before the loop, so the loop never asks for a child index the player
    // doesn't have.
    ASSERT_EQ (player.getNumChildComponents(), static_cast<int> (expected.size()));

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (player.getChildComponent (static_cast<int> (i)), expected[i]) << i;

    EXPECT_EQ (player.getExportButton().getName(), "Export");
    EXPECT_EQ (player.getPlayButton().getName(), "Play/Pause");
    EXPECT_EQ (player.getStopButton().getName(), "Stop");
    EXPECT_EQ (player.getSaveButton().getButtonText(), "Save Project");
    EXPECT_NE (player.getExportButton().getNormalImage(), nullptr);
    EXPECT_TRUE (player.getLogo().getImage().isValid());

    // Computed for the same size as the player, so the placeholder and the debug view are expected
    // to fill exactly the layout's video area.
    const auto layout = videoPlayerLayout (1440, 900);
    EXPECT_EQ (player.getVideoView().getBounds(), (juce::Rectangle<int> { 356, 16, 1068, 642 }));
    EXPECT_EQ (player.getPlaceholder().getBounds(), layout.video);
    EXPECT_EQ (player.getDebugView().getBounds(), layout.video);
    EXPECT_EQ (player.getPlayButton().getBounds(), (juce::Rectangle<int> { 883, 674, 62, 44 }));
    EXPECT_EQ (player.getStopButton().getBounds(), (juce::Rectangle<int> { 822, 682, 49, 35 }));
    EXPECT_EQ (player.getTransport().getBounds(), (juce::Rectangle<int> { 0, 750, 1440, 150 }));
}

TEST_F (VideoPlayerTest, ButtonsAndRelayedSectionActionsReachTheListener)
{
    TestMouse mouse (player);
    // Child bounds are relative to their parent, so they are mapped through that parent into the
    // player's space. The 1000 ms step after each click keeps the next click from being read as
    // the second half of a double click.
    const auto clickOn = [&] (juce::Component& c)
    {
        mouse.click (player.getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat());
        mouse.advanceClock (1000);
    };

    clickOn (player.getSaveButton());
    clickOn (player.getExportButton());
    clickOn (player.getPlaceholder().getImportButton());
    clickOn (player.getMediaSelector().getFileButton());
    clickOn (player.getMediaSelector().getAudioButton());

    player.removeSectionClicked (nullptr);
    player.sectionsMoved();
    player.sectionAdded();
    player.sectionClicked (nullptr);

    // The placeholder's import button and the media selector's file button both produce "import".
    // The four relayed section actions follow in the order they were called.
    EXPECT_EQ (listener.events, (std::vector<std::string> { "save", "export", "import", "import", "audio", "remove null", "moved", "added", "click null" }));

    // Without a listener nothing is sent and nothing breaks.
    VideoPlayerComponent orphan (nullptr, nullptr, nullptr, alerts);
    orphan.setSize (1440, 900);
    TestMouse orphanMouse (orphan);
    orphanMouse.click (orphan.getSaveButton().getBounds().getCentre().toFloat());
    orphan.sectionClicked (nullptr);
    orphan.videoTabClicked();
    orphan.seekVideo (1.0f);
    orphan.togglePlayPause();
    orphan.stopVideo();
    EXPECT_TRUE (alerts.boxes.empty());
}

TEST_F (VideoPlayerTest, ALoadShowsTheVideoMutedAtTheStartAndCompletes)
{
    const auto& clips = VideoTestClips::get();
    bool completed = false;
    player.loadVideo (juce::URL (clips.mp4), [&completed]
                      {
                          completed = true;
                      });
    // Loading a file doesn't complete inside `loadVideo`, so the view still shows the state from
    // before the load.
    EXPECT_FALSE (completed);
    EXPECT_TRUE (placeholderShown()); // from the state before the load

    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return completed;
                            }));
    EXPECT_TRUE (player.isVideoLoaded());
    EXPECT_TRUE (videoShown());
    EXPECT_NEAR (player.getDuration(), 4.0, 0.05);
    // The slider's range ends at the video's duration, about 4 s for this clip.
    EXPECT_DOUBLE_EQ (player.getTransport().getSlider().getMaximum(), player.getDuration());
    // A loaded video plays muted.
    EXPECT_EQ (player.getVideoView().getAudioVolume(), 0.0f);
    EXPECT_EQ (player.getVideoView().getPlayPosition(), 0.0);
    EXPECT_EQ (text (player.getVideoView().getVideoURL()), text (juce::URL (clips.mp4)));
    EXPECT_TRUE (alerts.boxes.empty());
}

TEST_F (VideoPlayerTest, TheSameUrlCompletesAtOnceWithoutReloadingOrRewinding)
{
    const auto& clips = VideoTestClips::get();
    ASSERT_TRUE (loadAndWait (clips.mp4));
    player.seekVideo (2.0f);

    bool completed = false;
    player.loadVideo (juce::URL (clips.mp4), [&completed]
                      {
                          completed = true;
                      });
    // Reloading the URL that is already open calls the completion inside `loadVideo`. The position
    // stays at the 2 s set before.
    EXPECT_TRUE (completed);
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (player.isVideoLoaded());
    EXPECT_NEAR (player.getVideoView().getPlayPosition(), 2.0, 1.0e-6);
    EXPECT_TRUE (alerts.boxes.empty());
}

TEST_F (VideoPlayerTest, AnEmptyUrlClosesTheVideoAndShowsThePlaceholder)
{
    ASSERT_TRUE (loadAndWait (VideoTestClips::get().mp4));

    bool completed = false;
    player.loadVideo (juce::URL(), [&completed]
                      {
                          completed = true;
                      });
    // An empty URL also completes at once. The slider falls back to a 0 to 1 range, since there is
    // no duration.
    EXPECT_TRUE (completed);
    EXPECT_FALSE (player.isVideoLoaded());
    EXPECT_TRUE (placeholderShown());
    EXPECT_EQ (player.getDuration(), 0.0);
    EXPECT_DOUBLE_EQ (player.getTransport().getSlider().getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (player.getTransport().getSlider().getMaximum(), 1.0);
    EXPECT_TRUE (alerts.boxes.empty());
}

TEST_F (VideoPlayerTest, AFailedLoadIsReportedOnceAndKeepsTheVideoThatWasOpen)
{
    const auto& clips = VideoTestClips::get();
    // The unsupported-stream message is followed by this hint and then the codecs page address.
    const auto hint = juce::String ("\n\nYou may need to install the right codecs. You can find them at ");
    const struct
    {
        const char* name;
        juce::URL url;
        juce::String message;
        // Cases that give no rate load at 44100 Hz; only "too long" raises it so that the 4 s clip
        // exceeds what the engine can render.
        double rate = 44100.0;
    } cases[] = {
        { "missing", juce::URL (clips.missing), VideoErrors::fileNotFound },
        { "not a video", juce::URL (clips.text), VideoErrors::unknownFileType },
        { "damaged", juce::URL (clips.truncatedMp4), VideoErrors::damagedFile },
        { "sound only", juce::URL (clips.audioOnlyM4a), VideoErrors::unsupportedStream + hint + codecsPageUrl() },
        { "not local", juce::URL ("http://127.0.0.1:9/clip.mp4"), VideoErrors::notLocalFile },
        // At a rate where 4 s is more than the engine can render.
        { "too long", juce::URL (clips.mp4), VideoErrors::damagedFile, 1.0e9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The format is reset before the good load, so the avi still opens after the "too long"
        // case has set 1e9.
        kernel.setFormat (2, 44100.0);
        // Closing first means the avi load is a real load and not the same-URL shortcut, which
        // would complete at once with the old position.
        player.loadVideo (juce::URL(), {});
        ASSERT_TRUE (loadAndWait (clips.avi));
        player.seekVideo (1.5f);
        // Boxes are cleared so the check below counts only the box from this case's failure.
        alerts.boxes.clear();
        kernel.setFormat (2, c.rate);

        // `loadAndWait` returns false because a box ended the wait, not the completion.
        EXPECT_FALSE (loadAndWait (c.url));
        ASSERT_EQ (alerts.boxes.size(), 1u);
        EXPECT_EQ (alerts.boxes[0].title, "Couldn't load the file!");
        EXPECT_EQ (alerts.boxes[0].message, c.message);
        EXPECT_TRUE (alerts.boxes[0].onMessageThread);

        // The earlier video stays open as it was: on show, at its position, and it still plays.
        EXPECT_TRUE (player.isVideoLoaded());
        EXPECT_EQ (text (player.getVideoView().getVideoURL()), text (juce::URL (clips.avi)));
        EXPECT_NEAR (player.getVideoView().getPlayPosition(), 1.5, 1.0e-6);
        EXPECT_NEAR (player.getDuration(), 4.0, 0.05);
        EXPECT_TRUE (videoShown());

        listener.events.clear();
        player.togglePlayPause();
        EXPECT_TRUE (player.getVideoView().isPlaying());
        EXPECT_TRUE (player.isPauseIconShown());
        player.togglePlayPause();
        ASSERT_TRUE (deliverPostedMessages());
        // No clock advance happens between the two toggles, so both notifications carry the 1.5 s
        // seek position.
        EXPECT_EQ (listener.events, (std::vector<std::string> { "state true 1.50", "state false 1.50" }));
    }

    // From no video, a failure leaves the placeholder.
    kernel.setFormat (2, 44100.0);
    // With no video open first, the failing load has nothing to keep, so the placeholder stays.
    player.loadVideo (juce::URL(), {});
    EXPECT_FALSE (loadAndWait (clips.missing));
    EXPECT_TRUE (placeholderShown());
    EXPECT_EQ (player.getDuration(), 0.0);
}

TEST_F (VideoPlayerTest, OnlyTheLastOfOverlappingLoadsCompletesAndNoStaleBoxAppears)
{
    const auto& clips = VideoTestClips::get();
    std::vector<std::string> completions;
    player.loadVideo (juce::URL (clips.missing), [&]
                      {
                          completions.push_back ("missing");
                      });
    // Port 9 on the loopback address: a non-local URL, which fails as "not local" when it is
    // loaded on its own.
    player.loadVideo (juce::URL ("http://127.0.0.1:9/clip.mp4"), [&]
                      {
                          completions.push_back ("remote");
                      });
    player.loadVideo (juce::URL (clips.avi), [&]
                      {
                          completions.push_back ("avi");
                      });
    player.loadVideo (juce::URL (clips.mp4), [&]
                      {
                          completions.push_back ("mp4");
                      });

    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return ! completions.empty();
                            }));
    ASSERT_TRUE (deliverPostedMessages());
    // Each of the four loads replaces the one before it. Only the mp4's completion runs, and the
    // missing and remote loads raise no box, even though each would fail on its own.
    EXPECT_EQ (completions, (std::vector<std::string> { "mp4" }));
    EXPECT_TRUE (alerts.boxes.empty()) << alerts.text();
    EXPECT_EQ (text (player.getVideoView().getVideoURL()), text (juce::URL (clips.mp4)));

    // A load overtaken by an empty URL: only the empty one completes.
    completions.clear();
    player.loadVideo (juce::URL (clips.missing), [&]
                      {
                          completions.push_back ("missing");
                      });
    // The empty URL completes at once and overtakes the pending missing load; delivering messages
    // afterwards shows that the missing load's failure adds no late box.
    player.loadVideo (juce::URL(), [&]
                      {
                          completions.push_back ("none");
                      });
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (completions, (std::vector<std::string> { "none" }));
    EXPECT_TRUE (alerts.boxes.empty()) << alerts.text();
}

TEST_F (VideoPlayerTest, UndoToAProjectWhoseVideoIsGoneLeavesNoViewOnAFreedMarker)
{
    const auto& clips = VideoTestClips::get();
    // A copy of the mp4 under the temp folder, so the test can delete the project's video later
    // without touching the shared clips.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("undo-clips");
    ASSERT_TRUE (folder.createDirectory());
    const auto deleted = folder.getChildFile ("deleted.mp4");
    ASSERT_TRUE (clips.mp4.copyFileTo (deleted));

    // What the page does around each load: the completion rebuilds and shows the views.
    const auto pageLoad = [&]
    {
        bool completed = false;
        player.loadVideo (manager.getVideoUrl(), [&]
                          {
                              completed = true;
                              player.rebuildSections();
                              player.setTempo (120.0);
                          });
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    return completed || ! alerts.boxes.empty();
                                }));
        return completed;
    };

    manager.setTempo (120.0);
    manager.setDuration (4.0);
    manager.setVideoUrl (juce::URL (deleted));
    ASSERT_TRUE (pageLoad());
    // Records this state as an undo step; it is the state that the undo below goes back to.
    manager.snapshot();

    manager.setVideoUrl (juce::URL (clips.avi));
    manager.addSectionAt (1.0);
    ASSERT_TRUE (pageLoad());
    manager.snapshot();
    ASSERT_GT (scoreView().getNumSectionViews(), 0);

    // The video recorded in the first snapshot is deleted, so reloading it after the undo must
    // fail.
    ASSERT_TRUE (deleted.deleteFile());
    ASSERT_TRUE (manager.undo()); // every marker replaced
    // The failed load skips the completion, so the views are not rebuilt by `pageLoad` here.
    EXPECT_FALSE (pageLoad());
    ASSERT_EQ (alerts.boxes.size(), 1u);

    ASSERT_EQ (scoreView().getNumSectionViews(), manager.getSectionCount());

    // Each view's marker must be one the manager still holds; an index of -1 would mean a view is
    // left on a marker the undo replaced.
    for (int i = 0; i < scoreView().getNumSectionViews(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_GE (manager.indexOfSection (scoreView().getSectionView (i)->getMarker()), 0);
    }

    // Painting reads every view's marker.
    const auto image = test::renderComponent (player);
    EXPECT_TRUE (image.isValid());
}

TEST_F (VideoPlayerTest, StartsAndStopsReachTheListenerAndTheTransport)
{
    ASSERT_TRUE (loadAndWait (VideoTestClips::get().mp4));
    manager.setTempo (120.0);
    manager.setDuration (player.getDuration());

    // A start: the listener first hears it, then the transport knows the video plays, so "+"
    // pauses it before splitting the section under the playhead.
    player.togglePlayPause();
    EXPECT_TRUE (player.getVideoView().isPlaying());
    EXPECT_TRUE (player.isPauseIconShown());
    // The listener is notified later, so the test waits for the start, at position 0.00, before
    // going on.
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return listener.has ("state true 0.00");
                            }));

    // One second of playback, so the split below happens at about 1 s.
    advanceClock (1.0);
    // The "+" button's handler is run directly. It pauses the video, so the listener gets "added"
    // and then a stop somewhere between 1.00 and 1.99 s.
    player.getTransport().getAddButton().onClick();
    EXPECT_FALSE (player.getVideoView().isPlaying());
    EXPECT_FALSE (player.isPauseIconShown());
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return listener.events.size() == 3;
                            }));
    EXPECT_EQ (listener.events[1], "added");
    // `rfind` from position 0 is a prefix test; the exact hundredths depend on the clock.
    EXPECT_TRUE (listener.events[2].rfind ("state false 1.", 0) == 0) << listener.events[2];

    // "Stop" while playing: each notification carries the position read when it arrives, here
    // after the rewind.
    listener.events.clear();
    // Play, then half a second later stop. Both notifications arrive after the rewind and read its
    // position, so both say 0.00.
    player.togglePlayPause();
    advanceClock (0.5);
    player.stopVideo();
    EXPECT_EQ (player.getVideoView().getPlayPosition(), 0.0);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return listener.events.size() == 2;
                            }));
    EXPECT_EQ (listener.events, (std::vector<std::string> { "state true 0.00", "state false 0.00" }));

    // "Stop" while paused rewinds without a notification and without playing.
    listener.events.clear();
    // While paused, stop moves the position from 2 s back to 0 without posting any play-state
    // change.
    player.seekVideo (2.0f);
    player.stopVideo();
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (listener.events.empty());
    EXPECT_EQ (player.getVideoView().getPlayPosition(), 0.0);
    EXPECT_FALSE (player.getVideoView().isPlaying());
}

// Counts pixels that exactly equal opaque white; anti-aliased edge pixels of an icon don't count.
int countWhitePixels (const juce::Image& image)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test::pixelAt (image, x, y) == juce::Colours::white)
                ++count;

    return count;
}

TEST_F (VideoPlayerTest, ThePlayAndStopButtonsDrawTheirIcons)
{
    ASSERT_TRUE (loadAndWait (VideoTestClips::get().mp4));

    const auto play = test::renderComponent (player.getPlayButton());
    const auto stop = test::renderComponent (player.getStopButton());
    EXPECT_GT (countWhitePixels (play), 20);
    // The stop button is 49 × 35, so (24, 17) is its centre and must fall inside the white square.
    EXPECT_GT (countWhitePixels (stop), 100); // the 12 × 12 square
    EXPECT_EQ (test::pixelAt (stop, 24, 17), juce::Colours::white);

    // After the toggle the play button shows the pause icon; at least 20 pixels must differ from
    // the play icon's image.
    player.togglePlayPause();
    const auto pause = test::renderComponent (player.getPlayButton());
    EXPECT_GT (countWhitePixels (pause), 20);

    int differing = 0;

    for (int y = 0; y < play.getHeight(); ++y)
        for (int x = 0; x < play.getWidth(); ++x)
            if (test::pixelAt (play, x, y) != test::pixelAt (pause, x, y))
                ++differing;

    EXPECT_GT (differing, 20);
}

TEST_F (VideoPlayerTest, TheIconFollowsEveryReportedStopTheEndOfTheVideoAndThePagesPauseIncluded)
{
    ASSERT_TRUE (loadAndWait (VideoTestClips::get().mp4));
    TestMouse mouse (player.getPlayButton());
    const auto clickPlayButton = [&]
    {
        mouse.click (player.getPlayButton().getLocalBounds().getCentre().toFloat());
    };

    struct Case
    {
        const char* name;
        std::function<void()> stop;
    };

    // Two ways the video stops without the play button; in each, the icon must go back to "play".
    const Case cases[] {
        // The video stops by itself and rewinds: the report comes from the playback thread.
        { "the end of the video", [&]
          {
              // Five seconds past the 4-second clip, so playback runs off the end and rewinds.
              advanceClock (5.0);
          } },
        // The pause step before every edit pauses the video without the button.
        { "the page's pause", [&]
          {
              player.pauseVideo();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener.events.clear();
        clickPlayButton();
        EXPECT_TRUE (player.getVideoView().isPlaying());
        EXPECT_TRUE (player.isPauseIconShown());

        c.stop();
        // Both cases report 0.00: the end rewinds, and the page's pause comes before any clock
        // advance.
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    return listener.has ("state false 0.00");
                                }));
        EXPECT_FALSE (player.getVideoView().isPlaying());
        EXPECT_FALSE (player.isPauseIconShown());

        // The button offers to play, and a click on it plays.
        clickPlayButton();
        EXPECT_TRUE (player.getVideoView().isPlaying());
        EXPECT_TRUE (player.isPauseIconShown());
        player.stopVideo();
        EXPECT_FALSE (player.isPauseIconShown());
        // A notification delivered late must not bring the pause icon back after the stop.
        ASSERT_TRUE (deliverPostedMessages());
        EXPECT_FALSE (player.isPauseIconShown());
    }
}

TEST_F (VideoPlayerTest, ASeekMovesTheVideoAndTheMusic)
{
    makeMainSong (4.0);
    ASSERT_TRUE (loadAndWait (VideoTestClips::get().mp4));
    const auto rate = kernel.getMainSong()->getRate();

    for (const auto seconds : { 2.5f, 0.04f, 1.3f })
    {
        SCOPED_TRACE (seconds);
        player.seekVideo (seconds);
        EXPECT_NEAR (player.getVideoView().getPlayPosition(), seconds, 1.0e-6);
        // The expected sample position truncates seconds times rate, converting the float to
        // double just as the value passed in is converted. At 44100 Hz, 2.5 s gives 110250
        // samples.
        EXPECT_EQ (kernel.getMainSong()->getPosition(), static_cast<int64_t> (static_cast<double> (seconds) * rate));
    }

    // Without a video the music still moves.
    player.loadVideo (juce::URL(), {});
    player.seekVideo (0.5f);
    EXPECT_EQ (kernel.getMainSong()->getPosition(), static_cast<int64_t> (0.5 * rate));
}

TEST_F (VideoPlayerTest, ADoubleClickedSectionSeeksToItsStart)
{
    makeMainSong (8.0);
    ASSERT_TRUE (loadAndWait (VideoTestClips::get().mp4));
    const auto rate = kernel.getMainSong()->getRate();
    // Bar 2, beat 1; at four beats a bar that is 9 beats from the start, which at 0.5 s a beat is
    // 4.5 s.
    manager.getSection (1)->scoreTime = { 2, 1, 0.0 };
    player.rebuildSections();

    // Before the page sets a tempo the start is 0, never a division by 0.
    player.seekVideo (2.0f);
    // No tempo has been set yet, so the section's start comes out as 0 and both the video and the
    // music go to 0.
    player.sectionDoubleClicked (scoreView().getSectionView (1));
    EXPECT_EQ (player.getVideoView().getPlayPosition(), 0.0);
    EXPECT_EQ (kernel.getMainSong()->getPosition(), 0);

    // Bar 2, beat 1 at 120 BPM: 4.5 s; the 4-second video stops at its end.
    player.setTempo (120.0);
    player.sectionDoubleClicked (scoreView().getSectionView (1));
    EXPECT_EQ (kernel.getMainSong()->getPosition(), static_cast<int64_t> (4.5 * rate));
    // The music goes to 4.5 s, but the video holds at its 4 s end.
    EXPECT_NEAR (player.getVideoView().getPlayPosition(), 4.0, 0.05);

    // A view whose marker the project no longer holds seeks nowhere.
    player.seekVideo (1.0f);
    // View 1 still exists after the removal, but its marker is no longer in the project, so the
    // position stays at 1 s.
    ASSERT_TRUE (manager.removeSection (1));
    player.sectionDoubleClicked (scoreView().getSectionView (1));
    EXPECT_NEAR (player.getVideoView().getPlayPosition(), 1.0, 1.0e-6);
}

// A click waits out the double-click interval before it reaches the listener (which opens a modal
// pop-up), so the second click of a double click reaches the section: a double click only seeks.
TEST_F (VideoPlayerTest, ASectionClickWaitsOutTheDoubleClickIntervalAndADoubleClickOnlySeeks)
{
    int64_t clickNow = 5000;
    // The held click is timed by this injected millisecond clock, starting at 5000, instead of
    // real time.
    player.setClickClock ([&clickNow]
                          {
                              return clickNow;
                          });
    makeMainSong (8.0);
    ASSERT_TRUE (loadAndWait (VideoTestClips::get().mp4));
    // At 120 BPM over the 4-second clip: 0, 1.5, 2.5, 3 and 3.5 s.
    const ScoreTime starts[] { { 0, 0, 0.0 }, { 0, 3, 0.0 }, { 1, 1, 0.0 }, { 1, 2, 0.0 }, { 1, 3, 0.0 } };

    for (int i = 0; i < 5; ++i)
        manager.getSection (i)->scoreTime = starts[i];

    player.setTempo (120.0);
    player.rebuildSections();
    // The tempo is set again after the rebuild, in the order the page uses after a load: rebuild,
    // then tempo.
    player.setTempo (120.0);
    const auto rate = kernel.getMainSong()->getRate();
    listener.events.clear();

    const auto centreOf = [this] (int index)
    {
        auto* view = scoreView().getSectionView (index);
        return player.getLocalArea (view->getParentComponent(), view->getBounds()).getCentre().toFloat();
    };
    const auto clicks = [this]
    {
        return std::count_if (listener.events.begin(), listener.events.end(), [] (const std::string& e)
                              {
                                  return e.rfind ("click", 0) == 0;
                              });
    };
    // Advances the click clock and runs the timer directly, so a due click is checked at exact
    // times without waiting on a real timer.
    const auto waitOut = [&] (int64_t ms)
    {
        clickNow += ms;
        player.timerCallback();
    };
    // The section must be wider than its two edge zones together, so a click at its centre counts
    // as a click on the section.
    ASSERT_GT (scoreView().getSectionView (1)->getWidth(), 2 * SectionView::edgeZoneWidth);
    TestMouse mouse (player);

    // A single click: nothing until the interval has passed, then the click, once.
    mouse.click (centreOf (1));
    waitOut (0);
    // One millisecond short of the interval the click is still held; one more millisecond hands it
    // out as "click 1".
    waitOut (SectionView::doubleClickInterval - 1);
    EXPECT_EQ (clicks(), 0);
    EXPECT_TRUE (player.isHoldingSectionClick());
    waitOut (1);
    EXPECT_EQ (listener.events, std::vector<std::string> { "click 1" });
    // A later timer tick must not hand the same click out again.
    waitOut (1000);
    EXPECT_EQ (clicks(), 1);

    // A double click: a seek to the section's start and no click, neither now nor later.
    mouse.advanceClock (1000);
    player.seekVideo (3.0f);
    mouse.doubleClick (centreOf (1));
    EXPECT_FALSE (player.isHoldingSectionClick());
    waitOut (1000);
    EXPECT_EQ (clicks(), 1);
    EXPECT_EQ (kernel.getMainSong()->getPosition(), static_cast<int64_t> (1.5 * rate));
    EXPECT_NEAR (player.getVideoView().getPlayPosition(), 1.5, 0.05);

    // Another gesture, or a rebuild of the views, drops a held click.
    mouse.advanceClock (1000);
    mouse.click (centreOf (2));
    // `sectionAdded` stands for another gesture; it drops the held click before the interval
    // passes.
    player.sectionAdded();
    waitOut (1000);
    mouse.advanceClock (1000);
    mouse.click (centreOf (2));
    // Rebuilding the views also drops a held click, so neither of the two clicks here reaches the
    // listener.
    player.rebuildSections();
    waitOut (1000);
    EXPECT_EQ (clicks(), 1);
    EXPECT_FALSE (player.isHoldingSectionClick());
}

// The panel names the project's video as soon as a load starts or completes, without a paint:
// a load follows every change of the project's video, and an import adopts its URL on completion.
TEST_F (VideoPlayerTest, TheMediaSelectorNamesTheProjectsVideoAfterEveryLoadWithoutAPaint)
{
    const auto& clips = VideoTestClips::get();
    const auto shown = [this]
    {
        return player.getMediaSelector().getFileButton().getButtonText();
    };

    // Open, New, undo or redo: the project's URL changes, then the page loads it.
    manager.setVideoUrl (juce::URL (clips.mp4));
    // The name changes as soon as the load starts, before it completes and without any paint.
    player.loadVideo (manager.getVideoUrl(), {});
    EXPECT_EQ (shown(), "testsrc.mp4");
    ASSERT_TRUE (loadAndWait (manager.getVideoUrl()));
    EXPECT_EQ (shown(), "testsrc.mp4");

    // An import: the project takes the URL once the video plays.
    bool adopted = false;
    // An import: the completion sets the project's URL, which is when the selector's name changes
    // to the avi.
    player.loadVideo (juce::URL (clips.avi), [&]
                      {
                          manager.setVideoUrl (juce::URL (clips.avi));
                          adopted = true;
                      });
    ASSERT_TRUE (pumpUntil ([&adopted]
                            {
                                return adopted;
                            }));
    EXPECT_EQ (shown(), "testsrc.avi");

    // A failed import leaves the project's video, and its name.
    EXPECT_FALSE (loadAndWait (clips.text));
    EXPECT_EQ (shown(), "testsrc.avi");

    // New Project without a video.
    manager.setVideoUrl (juce::URL());
    player.loadVideo (manager.getVideoUrl(), {});
    // With no video, the file button shows "[video_file]".
    EXPECT_EQ (shown(), "[video_file]");
}

TEST_F (VideoPlayerTest, TheTimerLeavesTheSliderToADragWhileTheThumbFollowsTheDrag)
{
    ASSERT_TRUE (loadAndWait (VideoTestClips::get().mp4));
    auto& slider = player.getTransport().getSlider();
    auto& thumb = slider.getThumb();

    player.seekVideo (3.0f);
    player.timerCallback();
    // The timer sets the slider from the video's position.
    EXPECT_DOUBLE_EQ (slider.getValue(), 3.0f);

    // On the ruler above the sections the slider itself takes the press.
    TestMouse mouse (player);
    const auto atX = [] (float x)
    {
        // Points on the ruler at y = 760, inside the transport that starts at y = 750, offset by
        // 12 px in x.
        return juce::Point<float> { 12.0f + x, 760.0f };
    };
    mouse.press (atX (345.0f));
    mouse.drag (atX (691.0f));
    ASSERT_TRUE (slider.isDragging());
    const auto dragged = slider.getValue();
    const auto thumbAtDrag = thumb.getX();
    // Dragging from x = 345 to x = 691 on the ruler lands at about 2 s.
    EXPECT_NEAR (dragged, 2.0, 0.05);

    // The video moves on underneath; the timer's updates leave the slider and the thumb.
    player.getVideoView().setPlayPosition (0.5);
    player.timerCallback();
    // While a drag is under way, the timer leaves both the slider value and the thumb as the drag
    // set them, even though the video is at 0.5 s.
    EXPECT_DOUBLE_EQ (slider.getValue(), dragged);
    EXPECT_EQ (thumb.getX(), thumbAtDrag);

    // The thumb follows the drag itself.
    mouse.drag (atX (1036.0f));
    // A drag 345 px further moves the thumb by more than 300 px.
    EXPECT_GT (thumb.getX(), thumbAtDrag + 300);
    mouse.release (atX (1036.0f));

    // After the drag the timer moves both again.
    player.getVideoView().setPlayPosition (0.5);
    player.timerCallback();
    // Once released, the timer's update moves the slider to the video's 0.5 s, and the thumb left
    // of where the drag had put it.
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_LT (thumb.getX(), thumbAtDrag);

    // Without a video the timer shows 0.
    player.loadVideo (juce::URL(), {});
    player.timerCallback();
    // With no video the timer shows 0.
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
}

TEST_F (VideoPlayerTest, DebugViewTogglesAndFollowsTheWaveform)
{
    EXPECT_FALSE (player.getDebugView().isVisible());
    player.toggleDebugView();
    EXPECT_TRUE (player.getDebugView().isVisible());
    player.toggleDebugView();
    EXPECT_FALSE (player.getDebugView().isVisible());

    // A render while the view is hidden lays nothing out; showing it lists the piece.
    EXPECT_EQ (player.getDebugView().getText(), "Hello world");
    makeMainSong (8.0);
    const std::vector<float> samples (4096, 0.5f);
    // Data arriving while the view is hidden reaches the waveform's reducer, but the debug text is
    // only laid out once the view is shown.
    player.setWaveformData (samples.data(), samples.size());
    EXPECT_EQ (player.getDebugView().getText(), "Hello world");
    EXPECT_EQ (player.getTransport().getSlider().getScoreView().getWaveform().getReducer().getSampleCount(), samples.size());
    player.toggleDebugView();
    EXPECT_TRUE (player.getDebugView().getText().startsWith ("Part : ")) << player.getDebugView().getText();
}

TEST_F (VideoPlayerTest, RestoringTheWindowLaysTheChildrenOutAgain)
{
    const auto expected = player.getPlayButton().getBounds();
    player.getPlayButton().setBounds (0, 0, 1, 1);
    player.getTransport().setBounds (0, 0, 1, 1);

    // Minimising doesn't lay the children out; the deliberately wrong 1 × 1 bounds stay.
    player.minimisationStateChanged (true);
    EXPECT_EQ (player.getPlayButton().getBounds(), (juce::Rectangle<int> { 0, 0, 1, 1 }));

    // Restoring lays every child out again for 1440 × 900.
    player.minimisationStateChanged (false);
    EXPECT_EQ (player.getPlayButton().getBounds(), expected);
    EXPECT_EQ (player.getTransport().getBounds(), (juce::Rectangle<int> { 0, 750, 1440, 150 }));
}

TEST_F (VideoPlayerTest, TheMediaSelectorShowsTheProjectsVideoAndThePackage)
{
    manager.setVideoUrl (juce::URL (VideoTestClips::get().avi));
    player.setPackageName ("Calm");
    // The names are checked here after a render.
    test::renderComponent (player);
    EXPECT_EQ (player.getMediaSelector().getFileButton().getButtonText(), "testsrc.avi");
    EXPECT_EQ (player.getMediaSelector().getAudioButton().getButtonText(), "Calm");
}

} // namespace
} // namespace orlavo
