/*
 * Tests VideoView, the video player view. It loads in the background and completes on the message
 * thread. A failed, cancelled or overtaken load never disturbs the open video. Play position
 * follows an injected clock, start and stop notifications are posted once per change, and playback
 * rewinds at the end. It paints a fitted, centred frame and scales it anew on resize. The fixture
 * replaces the clock with a shared atomic that only advanceClock moves, so positions are exact.
 * Each load records its callback into a shared LoadOutcome, and the notifications append "started"
 * or "stopped" strings with the position. pumpUntil and deliverPostedMessages run the message loop
 * until a condition holds or the queue is empty. The free functions fitVideoFrame and
 * fitVideoFramePixels are tested apart from any view.
 */
#include "VideoTestClips.h"
#include "support/MessageLoop.h"
#include "ui/video/VideoView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace orlavo
{
namespace
{
using test::deliverPostedMessages;
using test::pumpUntil;
using test::VideoTestClips;

// URLs are compared as text: juce::URL's operator== compares empty memory blocks through null.
juce::String text (const juce::URL& url)
{
    // With true, query parameters are part of the text, so two URLs match only if those match too.
    return url.toString (true);
}

// True only when every pixel has zero alpha. Used to show that paint drew nothing.
bool isFullyTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// Held by shared_ptr and captured by the load callback, so the callback can write into it however
// late it runs.
struct LoadOutcome
{
    bool called = false;
    bool onMessageThread = false;
    juce::URL url;
    juce::String error;
};

class VideoViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda holds its own copy of the shared pointer. The clock starts at 100, and a play
        // position of 0 right after loading shows that positions count from the clock's reading,
        // not from its zero.
        view.setTimeSource ([now = now]
                            {
                                return now->load();
                            });
        view.setSize (400, 100);
        // The position is read when the notification is delivered, not when it is posted. This is
        // why a replaced video's stop reads the new video's position.
        view.onPlaybackStarted = [this]
        {
            events.push_back ("started " + juce::String (view.getPlayPosition()));
        };
        view.onPlaybackStopped = [this]
        {
            events.push_back ("stopped " + juce::String (view.getPlayPosition()));
        };
    }

    std::shared_ptr<LoadOutcome> load (const juce::File& file)
    {
        return load (juce::URL (file));
    }

    std::shared_ptr<LoadOutcome> load (const juce::URL& url)
    {
        auto outcome = std::make_shared<LoadOutcome>();
        view.loadAsync (url, [outcome] (const juce::URL& loaded, juce::Result result)
                        {
                            outcome->called = true;
                            // Recorded so that a test can check the completion ran on the message
                            // thread.
                            outcome->onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                            outcome->url = juce::URL (loaded);
                            outcome->error = result.getErrorMessage();
                        });
        return outcome;
    }

    void loadAndWait (const juce::File& file)
    {
        const auto outcome = load (file);
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    return outcome->called;
                                }));
        // An empty error message means the load succeeded.
        ASSERT_EQ (outcome->error, "");
    }

    bool waitForFrameAt (double seconds)
    {
        return pumpUntil ([&]
                          {
                              // A frame counts as shown when its time is within 1 ms of the one
                              // asked for.
                              return std::abs (view.getCurrentFrame().time - seconds) < 1.0e-3;
                          });
    }

    void advanceClock (double seconds)
    {
        // The view's clock moves only here, so a play position changes only by what a test adds.
        now->store (now->load() + seconds);
    }

    std::shared_ptr<std::atomic<double>> now = std::make_shared<std::atomic<double>> (100.0);
    std::vector<juce::String> events;
    VideoView view;
};

TEST_F (VideoViewTest, LoadsInTheBackgroundAndCompletesOnTheMessageThread)
{
    const juce::URL url (VideoTestClips::get().mp4);
    const auto outcome = load (url);
    // The callback never runs inside loadAsync, and the view stays closed until the loop is
    // pumped.
    EXPECT_FALSE (outcome->called);
    EXPECT_FALSE (view.isVideoOpen());

    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return outcome->called;
                            }));
    EXPECT_TRUE (outcome->onMessageThread);
    EXPECT_EQ (text (outcome->url), text (url));
    EXPECT_EQ (outcome->error, "");
    EXPECT_TRUE (view.isVideoOpen());
    EXPECT_EQ (text (view.getVideoURL()), text (url));
    EXPECT_NEAR (view.getVideoDuration(), 4.0, 0.05);
    // A fresh load opens paused at 0, with frame 0 shown.
    EXPECT_EQ (view.getPlayPosition(), 0.0);
    EXPECT_FALSE (view.isPlaying());
    EXPECT_EQ (view.getCurrentFrame().time, 0.0);

    view.setAudioVolume (0.0f);
    EXPECT_EQ (view.getAudioVolume(), 0.0f);
}

TEST_F (VideoViewTest, AFailedLoadKeepsTheOpenVideoAsItWasAndReportsWhy)
{
    const auto& clips = VideoTestClips::get();
    const struct
    {
        juce::URL url;
        const char* error;
        // Only the mp4 case fails through the check passed to loadAsync, not through opening the
        // file.
        bool refusedByTheCheck = false;
    } cases[] = {
        { juce::URL (clips.text), VideoErrors::unknownFileType },
        { juce::URL (clips.missing), VideoErrors::fileNotFound },
        { juce::URL (clips.audioOnlyM4a), VideoErrors::unsupportedStream },
        { juce::URL (clips.truncatedMp4), VideoErrors::damagedFile },
        { juce::URL ("http://127.0.0.1:9/clip.mp4"), VideoErrors::notLocalFile },
        { juce::URL (clips.mp4), "too long", true },
    };
    // An AVI is opened first, so that every failing load has an open video to leave alone.
    loadAndWait (clips.avi);

    for (const auto playing : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.url.toString (false) + (playing ? " while playing" : " while paused"));
            view.setPlayPosition (1.0);
            // Each case starts from 1 s with that frame shown.
            ASSERT_TRUE (waitForFrameAt (1.0));

            if (playing)
                view.play();

            events.clear();
            auto outcome = std::make_shared<LoadOutcome>();
            view.loadAsync (
                c.url, [outcome] (const juce::URL& loaded, juce::Result result)
                {
                    outcome->called = true;
                    outcome->url = juce::URL (loaded);
                    outcome->error = result.getErrorMessage();
                },
                [refused = c.refusedByTheCheck] (double seconds)
                {
                    // The check receives the duration of the video being loaded, and refuses only
                    // a flagged case with a duration above 0.
                    return refused && seconds > 0.0 ? juce::Result::fail ("too long") : juce::Result::ok();
                });

            // Nothing changes while the load runs, nor after it has failed.
            for (const auto loaded : { false, true })
            {
                SCOPED_TRACE (loaded ? "failed" : "loading");

                if (loaded)
                {
                    ASSERT_TRUE (pumpUntil ([&]
                                            {
                                                return outcome->called;
                                            }));
                }

                EXPECT_TRUE (view.isVideoOpen());
                EXPECT_EQ (text (view.getVideoURL()), text (juce::URL (clips.avi)));
                EXPECT_NEAR (view.getVideoDuration(), 4.0, 0.05);
                EXPECT_EQ (view.isPlaying(), playing);
                // The clock is not advanced here, so even while playing the position stays at 1.0.
                EXPECT_NEAR (view.getPlayPosition(), 1.0, 1.0e-6);
            }

            EXPECT_EQ (outcome->error, juce::String (c.error));
            EXPECT_EQ (text (outcome->url), text (c.url));
            ASSERT_TRUE (deliverPostedMessages());
            // When playing, the only event is the "started 1" from play. The failed load posts no
            // stop.
            EXPECT_EQ (events, (std::vector<juce::String> (playing ? 1 : 0, "started 1")));

            // The video that stayed still plays, pauses and shows its frames. Its stop is
            // reported later, from the playback thread: wait for it, so that it is not taken
            // for an event of the next case.
            view.stop();
            if (playing)
            {
                ASSERT_TRUE (pumpUntil ([&]
                                        {
                                            return std::any_of (events.begin(), events.end(), [] (const juce::String& event)
                                                                {
                                                                    return event.startsWith ("stopped");
                                                                });
                                        }));
            }
            // The old video still seeks and shows the frame at 2 s after all of this.
            view.setPlayPosition (2.0);
            EXPECT_TRUE (waitForFrameAt (2.0));
        }
    }
}

TEST_F (VideoViewTest, ALoadReplacesTheOpenVideoOnlyOnceItHasOpened)
{
    const auto& clips = VideoTestClips::get();
    loadAndWait (clips.avi);
    view.setPlayPosition (1.0);
    view.play();
    ASSERT_TRUE (deliverPostedMessages());
    events.clear();

    const auto outcome = load (clips.mp4);
    EXPECT_EQ (text (view.getVideoURL()), text (juce::URL (clips.avi)));
    // The old video keeps playing while the new one loads: 0.5 s on the clock moves it from 1.0 to
    // 1.5.
    EXPECT_TRUE (view.isPlaying());
    advanceClock (0.5);
    EXPECT_NEAR (view.getPlayPosition(), 1.5, 1.0e-6);

    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return outcome->called;
                            }));
    EXPECT_EQ (outcome->error, "");
    EXPECT_EQ (text (view.getVideoURL()), text (juce::URL (clips.mp4)));
    // Once open, the new video replaces the old one, paused at 0.
    EXPECT_FALSE (view.isPlaying());
    EXPECT_EQ (view.getPlayPosition(), 0.0);

    // The replaced video was playing: its stop is reported, at the new video's position.
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (events, (std::vector<juce::String> { "stopped 0" }));

    // A cancelled load never completes and leaves the open video.
    const auto cancelled = load (clips.avi);
    // Cancelled right after the call. Posted messages are then flushed, so that any completion
    // would have run.
    view.cancelLoad();
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (cancelled->called);
    EXPECT_EQ (text (view.getVideoURL()), text (juce::URL (clips.mp4)));
}

TEST_F (VideoViewTest, ALaterLoadOvertakesAnEarlierOne)
{
    const auto& clips = VideoTestClips::get();
    const auto first = load (clips.avi);
    const auto second = load (clips.mp4);

    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return second->called;
                            }));
    ASSERT_TRUE (deliverPostedMessages());
    // The earlier load's callback is never called, even after the queue is drained.
    EXPECT_FALSE (first->called);
    EXPECT_EQ (text (view.getVideoURL()), text (juce::URL (clips.mp4)));

    const auto closed = load (clips.avi);
    // Closing also cancels a pending load, and its callback is never called.
    view.closeVideo();
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (closed->called);
    EXPECT_FALSE (view.isVideoOpen());

    // A failure known at once is overtaken the same way: no stale error after a later load or a close.
    const juce::URL remote ("http://127.0.0.1:9/clip.mp4");
    const auto remoteThenLoad = load (remote);
    const auto later = load (clips.mp4);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return later->called;
                            }));
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (remoteThenLoad->called);
    EXPECT_EQ (later->error, "");
    EXPECT_TRUE (view.isVideoOpen());

    const auto remoteThenClose = load (remote);
    view.closeVideo();
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (remoteThenClose->called);
}

TEST_F (VideoViewTest, SettingThePositionWhilePausedShowsThatFrame)
{
    view.setSize (VideoTestClips::width, VideoTestClips::height); // frames at the pattern's size
    loadAndWait (VideoTestClips::get().mp4);

    const struct
    {
        double requested, position;
        int frame;
    } cases[] = { { 2.5, 2.5, 62 }, { 1.0, 1.0, 25 }, { -3.0, 0.0, 0 }, { 1.98, 1.98, 49 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        view.setPlayPosition (c.requested);
        EXPECT_DOUBLE_EQ (view.getPlayPosition(), c.position);
        ASSERT_TRUE (waitForFrameAt (c.frame / 25.0)) << "frame shown at " << view.getCurrentFrame().time;
        EXPECT_EQ (VideoTestClips::get().closestPatternFrame (view.getCurrentFrame().image), c.frame);
        EXPECT_FALSE (view.isPlaying());
    }

    // A position past the end clamps to the duration, and the frame shown is the one at 99 / 25 =
    // 3.96 s.
    view.setPlayPosition (99.0);
    EXPECT_DOUBLE_EQ (view.getPlayPosition(), view.getVideoDuration());
    EXPECT_TRUE (waitForFrameAt (99 / 25.0));
    // Seeking while paused posts no notification.
    EXPECT_TRUE (events.empty());
}

TEST_F (VideoViewTest, PlaybackFollowsItsClock)
{
    view.setSize (VideoTestClips::width, VideoTestClips::height); // frames at the pattern's size
    loadAndWait (VideoTestClips::get().avi);

    view.play();
    EXPECT_TRUE (view.isPlaying());
    advanceClock (1.0);
    // The position advances by exactly what the clock moved.
    EXPECT_DOUBLE_EQ (view.getPlayPosition(), 1.0);
    EXPECT_TRUE (waitForFrameAt (1.0));
    EXPECT_EQ (VideoTestClips::get().closestPatternFrame (view.getCurrentFrame().image), 25);

    view.stop();
    EXPECT_FALSE (view.isPlaying());
    advanceClock (1.0);
    // Once stopped, the clock no longer moves the position.
    EXPECT_DOUBLE_EQ (view.getPlayPosition(), 1.0);

    // A new position while playing restarts the clock from there.
    view.play();
    view.setPlayPosition (3.0);
    advanceClock (0.5);
    // The position counts from 3.0, so it reads 3.5. The frame at 3.48 s is the last one starting
    // at or before that.
    EXPECT_DOUBLE_EQ (view.getPlayPosition(), 3.5);
    EXPECT_TRUE (waitForFrameAt (3.48));
    EXPECT_TRUE (view.isPlaying());
}

TEST_F (VideoViewTest, PostsOneNotificationPerChangeOfState)
{
    loadAndWait (VideoTestClips::get().mp4);

    view.play();
    // The second play and the second stop find the state unchanged and post nothing.
    EXPECT_TRUE (events.empty()); // posted, not called from inside play
    ASSERT_TRUE (deliverPostedMessages());
    view.play();
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (events, (std::vector<juce::String> { "started 0" }));

    advanceClock (0.5);
    view.stop();
    view.stop();
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (events, (std::vector<juce::String> { "started 0", "stopped 0.5" }));

    view.play();
    view.closeVideo(); // closing a playing video is a stop too
    ASSERT_TRUE (deliverPostedMessages());
    // Closing while playing posts a stop, read at the closed view's position of 0.
    EXPECT_EQ (events, (std::vector<juce::String> { "started 0", "stopped 0.5", "started 0", "stopped 0" }));

    view.play(); // nothing open: nothing happens
    EXPECT_FALSE (view.isPlaying());
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (events.size(), 4u);
}

TEST_F (VideoViewTest, AtTheEndPlaybackPausesRewindsAndNotifiesAStop)
{
    const auto& clips = VideoTestClips::get();

    // The cut-off clip ends where its pictures end, before the length its index claims.
    for (const auto& file : { clips.mp4, clips.truncatedStreamableMp4, clips.truncatedAvi })
    {
        SCOPED_TRACE (file.getFileName());
        events.clear();
        loadAndWait (file);
        view.setPlayPosition (3.0);
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    return view.getCurrentFrame().time > 0.0;
                                }));

        // Taken after seeking, since the cut-off AVI clamps 3 s to its shorter length.
        const auto start = view.getPlayPosition(); // the cut-off AVI is shorter than 3 s
        view.play();
        // Waits for "started" before moving the clock, because the notification reads the position
        // when it is delivered.
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    return ! events.empty();
                                }));
        // 5 s past any start runs past each clip's end.
        advanceClock (5.0);
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    return events.size() == 2;
                                }));
        // At the end the view stops, rewinds to 0 and reports the stop at 0.
        EXPECT_EQ (events, (std::vector<juce::String> { "started " + juce::String (start), "stopped 0" }));
        EXPECT_FALSE (view.isPlaying());
        EXPECT_EQ (view.getPlayPosition(), 0.0);
        EXPECT_TRUE (waitForFrameAt (0.0));
    }
}

TEST_F (VideoViewTest, DrawsTheFrameFittedAndCentredAndNothingWhenClosed)
{
    // The canvas starts fully transparent, so any pixel with alpha must have been painted.
    juce::Image canvas (juce::Image::ARGB, 400, 100, true);
    {
        juce::Graphics g (canvas);
        view.paint (g);
    }
    EXPECT_TRUE (isFullyTransparent (canvas));

    loadAndWait (VideoTestClips::get().mp4);
    {
        juce::Graphics g (canvas);
        view.paint (g);
    }

    // 320 × 240 fitted into 400 × 100 spans x 133.3 to 266.7.
    EXPECT_EQ (canvas.getPixelAt (130, 50).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (270, 50).getAlpha(), 0);
    const auto yellowBar = canvas.getPixelAt (208, 8);
    EXPECT_GT (yellowBar.getRed(), 200);
    EXPECT_GT (yellowBar.getGreen(), 200);
    EXPECT_LT (yellowBar.getBlue(), 60);
    // The bottom row inside the frame is fully opaque: the frame fills the whole height.
    EXPECT_EQ (canvas.getPixelAt (200, 99).getAlpha(), 255);
}

// Frames come scaled to the view's area (so that paint only copies them); a resize, or a paint at
// another device scale, has the frame on show scaled anew, without decoding it again.
TEST_F (VideoViewTest, FramesArriveScaledToTheViewAndAreScaledAnewOnResize)
{
    auto frameSizeIs = [this] (int w, int h)
    {
        return pumpUntil ([&]
                          {
                              const auto image = view.getCurrentFrame().image;
                              return image.getWidth() == w && image.getHeight() == h;
                          });
    };

    loadAndWait (VideoTestClips::get().mp4);
    view.setPlayPosition (1.0);
    ASSERT_TRUE (waitForFrameAt (1.0));

    // 320 × 240 in 400 × 100: 133.3 pixels wide, from x 133.3, whole pixels 133 to 267.
    EXPECT_TRUE (frameSizeIs (134, 100));
    // In whole pixels the frame starts at x 133 and is 134 wide.
    EXPECT_EQ (view.getFrameBounds(), (juce::Rectangle<int> { 133, 0, 134, 100 }));

    view.setSize (VideoTestClips::width, VideoTestClips::height);
    ASSERT_TRUE (frameSizeIs (VideoTestClips::width, VideoTestClips::height));
    // The frame is rescaled at the same time of 1.0 rather than replaced by a later one.
    EXPECT_DOUBLE_EQ (view.getCurrentFrame().time, 1.0);
    EXPECT_EQ (VideoTestClips::get().closestPatternFrame (view.getCurrentFrame().image), 25);

    // Painting copies the frame: every pixel as it came from the decoding thread.
    juce::Image canvas (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (canvas);
        view.paint (g);
    }
    const auto frame = view.getCurrentFrame().image;
    int differing = 0;

    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            differing += canvas.getPixelAt (x, y) != frame.getPixelAt (x, y) ? 1 : 0;

    // At the view's own size, paint copies the frame pixel for pixel.
    EXPECT_EQ (differing, 0);

    // Painted at twice the scale (a high-density display), the frame is first drawn scaled, then
    // comes at the device size.
    juce::Image dense (juce::Image::ARGB, view.getWidth() * 2, view.getHeight() * 2, true);
    {
        juce::Graphics g (dense);
        // A 2× transform stands for a high-density display: the frame is first drawn scaled up,
        // then delivered at 640 × 480.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        view.paint (g);
    }
    EXPECT_GT (dense.getPixelAt (dense.getWidth() / 2, 8).getAlpha(), 0);
    EXPECT_TRUE (frameSizeIs (VideoTestClips::width * 2, VideoTestClips::height * 2));
    EXPECT_DOUBLE_EQ (view.getCurrentFrame().time, 1.0);
    // Resizing and repainting post no playback notification.
    EXPECT_TRUE (events.empty());
}

TEST (VideoFrameFit, KeepsTheRatioAndCentres)
{
    using R = juce::Rectangle<float>;
    const struct
    {
        double ratio;
        R bounds, expected;
    } cases[] = {
        { 4.0 / 3.0, { 0, 0, 400, 100 }, { 400.0f / 3.0f, 0, 400.0f / 3.0f, 100 } },
        { 4.0 / 3.0, { 10, 20, 100, 400 }, { 10, 182.5f, 100, 75 } },
        { 16.0 / 9.0, { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 } },
        { 0.0, { 0, 0, 50, 60 }, { 0, 0, 50, 60 } },
    };

    for (const auto& c : cases)
    {
        const auto fitted = fitVideoFrame (c.ratio, c.bounds);
        EXPECT_NEAR (fitted.getX(), c.expected.getX(), 1.0e-3);
        EXPECT_NEAR (fitted.getY(), c.expected.getY(), 1.0e-3);
        EXPECT_NEAR (fitted.getWidth(), c.expected.getWidth(), 1.0e-3);
        EXPECT_NEAR (fitted.getHeight(), c.expected.getHeight(), 1.0e-3);
    }
}

TEST (VideoFrameFit, InWholePixelsRoundsTheEdgesAndKeepsAtLeastOnePixel)
{
    using R = juce::Rectangle<int>;
    const struct
    {
        double ratio;
        R area, expected;
    } cases[] = {
        { 16.0 / 9.0, { 0, 0, 1068, 642 }, { 0, 21, 1068, 600 } }, // 600.75 high from y 20.6
        { 4.0 / 3.0, { 0, 0, 400, 100 }, { 133, 0, 134, 100 } },
        { 16.0 / 9.0, { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 } },
        { 1000.0, { 0, 0, 10, 1000 }, { 0, 500, 10, 1 } },
        { 16.0 / 9.0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fitVideoFramePixels (c.ratio, c.area), c.expected) << c.ratio << " in " << c.area.toString();
}

TEST (VideoViewLifetime, GoingAwayWhileLoadingOrPlayingIsSafe)
{
    const auto& clips = VideoTestClips::get();
    bool called = false;
    {
        // Destroyed while its load is still running.
        auto view = std::make_unique<VideoView>();
        view->loadAsync (juce::URL (clips.mp4), [&] (const juce::URL&, juce::Result)
                         {
                             called = true;
                         });
    }
    {
        auto view = std::make_unique<VideoView>();
        view->loadAsync (juce::URL (clips.avi), [&] (const juce::URL&, juce::Result)
                         {
                             called = true;
                         });
        // This view loads fully, then is destroyed while playing.
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    return called;
                                }));
        view->play();
        ASSERT_TRUE (deliverPostedMessages());
    }
    // Reset after the second view's completion, so that draining the queue shows neither destroyed
    // view calls back.
    called = false;
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (called);
}
} // namespace
} // namespace orlavo
