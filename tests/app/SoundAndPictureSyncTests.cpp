// Sound and picture together: the player page over the real kernel and the audio output, with a
// test device of 512-sample blocks that reports an output latency and plays a block only when the
// test asks, and the video's clock on the same hand-moved time. At each measured moment the
// offset is the music's position in the block the device plays next, against the video's clock
// at the time that block is heard.
#include "app/AudioOutput.h"
#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/SectionSettingsManager.h"
#include "support/DemoLibrary.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScriptedVideoFileChooser.h"
#include "support/TestAudioDeviceType.h"
#include "ui/player/PlayerPage.h"
#include "ui/timeline/ScoreView.h"

#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <iostream>
#include <memory>

namespace orlavo
{
namespace
{
constexpr int blockSize = 512;
constexpr int latencySamples = 4096; // what a desktop sound server commonly buffers, 93 ms at 44.1 kHz
constexpr double frameRate = 30.0;

class NoSaves final : public PlayerPageDelegate
{
public:
    void saveRequested() override {}
};

class SoundAndPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::loadDemoUniverses (assets, juce::File (ORLAVO_DEMO_UNIVERSES_DIR));
        manager.setPackageId (assets.getCurrentPackage()->id);
        page->setSize (1440, 900);
        video().getVideoView().setTimeSource ([now = now]
                                              {
                                                  return now->load();
                                              });

        test::TestAudioDeviceType::Options options;
        options.blockSize = blockSize;
        options.outputLatency = latencySamples;
        options.manual = true;
        output.getDeviceManager().addAudioDeviceType (std::make_unique<test::TestAudioDeviceType> (device, options));
        output.open();
        ASSERT_EQ (kernel.getRate(), 44100.0); // the device's rate, so the piece is made once

        // A 70-second clip at 30 frames per second, small so that it is made in a moment.
        ASSERT_TRUE (folder.createDirectory());
        const auto clip = folder.getChildFile ("seventy.mp4");
        const auto made = runFfmpeg ({ "-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=70", "-c:v", "libx264",
                                       "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip.getFullPathName().toStdString() });
        ASSERT_TRUE (made.succeeded()) << made.describe() << "\n"
                                       << made.output;

        page->setVideoFileChooser (std::make_unique<test::ScriptedVideoFileChooser> (std::deque<juce::File> { clip }));
        const auto entries = manager.getHistorySize();
        page->importVideoClicked();
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return manager.getHistorySize() > entries || ! alerts.boxes.empty();
                                      }));
        ASSERT_TRUE (alerts.boxes.empty());
        ASSERT_NE (kernel.getMainSong(), nullptr);
    }

    void TearDown() override
    {
        output.close();
        page.reset();
        test::deliverPostedMessages();
        assetFolder.deleteRecursively();
        folder.deleteRecursively();
    }

    VideoPlayerComponent& video() { return page->getVideoPlayer(); }

    // Music minus picture in seconds for the block the device plays next: the block's first sample
    // against the video's clock when that sample is heard, the device's latency later.
    double offsetOfNextBlock()
    {
        const auto rate = kernel.getMainSongRate();
        const auto music = static_cast<double> (kernel.getMainSong()->getPosition()) / rate;
        const auto picture = video().getVideoView().getPlayPosition() + latencySamples / rate;
        return music - picture;
    }

    // Plays blocks as the device would, the video's time moving on with each.
    void playBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE (device->playManualBlock());
            now->store (now->load() + blockSize / 44100.0);
        }
    }

    // The offset of the next block, after the notifications the last action posted.
    void expectInSync (const char* moment)
    {
        ASSERT_TRUE (test::deliverPostedMessages());
        ASSERT_TRUE (kernel.isPlaying()) << moment;
        const auto bound = blockSize / 44100.0 + 1.0 / frameRate;
        const auto offset = offsetOfNextBlock();
        std::cout << moment << ": music - picture = " << offset * 1000.0 << " ms (bound " << bound * 1000.0 << " ms)" << std::endl;
        EXPECT_LE (std::abs (offset), bound) << moment;

        // The next blocks keep it.
        playBlocks (8);
        EXPECT_LE (std::abs (offsetOfNextBlock()), bound) << moment << ", 8 blocks later";
    }

    std::shared_ptr<std::atomic<double>> now = std::make_shared<std::atomic<double>> (10.0);
    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("sync-clips", "");
    BackendClient client { "http://127.0.0.1:9/" };
    juce::File assetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-assets", "");
    AssetManager assets { client, assetFolder };
    AudioKernel kernel;
    SectionSettingsManager manager { &assets };
    test::RecordingAlertPresenter alerts;
    NoSaves delegate;
    std::unique_ptr<PlayerPage> page = std::make_unique<PlayerPage> (&delegate, &assets, &kernel, &manager, &client, alerts);
    std::shared_ptr<test::TestAudioDeviceState> device = std::make_shared<test::TestAudioDeviceState>();
    AudioOutput output { kernel, {} };
};

TEST_F (SoundAndPictureTest, MusicAndPictureStayWithinABlockAndAFrame)
{
    EXPECT_DOUBLE_EQ (kernel.getOutputLatency(), latencySamples / 44100.0);

    // Just after play starts.
    video().seekVideo (5.0f);
    playBlocks (3);
    video().playVideo();
    expectInSync ("play started at 5 s");

    // After a seek while playing.
    video().seekVideo (20.0f);
    expectInSync ("seek to 20 s");

    // After a double click on a section.
    auto& scoreView = video().getTransport().getSlider().getScoreView();
    ASSERT_GE (scoreView.getNumSectionViews(), 3);
    video().sectionDoubleClicked (scoreView.getSectionView (2));
    expectInSync ("double click on the third section");

    // After 60 s of play from there (the video's clock and the device's blocks run at one rate).
    video().seekVideo (2.0f);
    playBlocks (static_cast<int> (60.0 * 44100.0 / blockSize));
    expectInSync ("60 s of play");
}
} // namespace
} // namespace orlavo
