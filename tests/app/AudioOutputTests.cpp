/*
 * Tests AudioOutput against a test audio device type whose shared state records blocks, peaks,
 * device names and rates. A helper limits a block's channels to those prepared. A three-channel
 * device plays the kernel's main piece on the first two channels. A new default device at another
 * rate is reopened and makes the format-change callback render the main piece again at that rate,
 * with no new arrangement. Closing stops the device's blocks.
 */
#include "app/AudioOutput.h"

#include "app/MainPieceRender.h"
#include "AudioFixtures.h"
#include "engine/AudioKernel.h"
#include "model/NameTables.h"
#include "model/SectionSettingsManager.h"
#include "RecordingPlayer.h"
#include "support/MessageLoop.h"
#include "support/TestAudioDeviceType.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
// The output on the test device type, feeding it from a kernel whose main piece is a steady
// loop (0.5 left, -0.25 right) given as events, so that no arrangement runs.
class AudioOutputTest : public ::testing::Test
{
protected:
    // The WAV has 88200 frames at 44100 Hz, which is two seconds. Its samples 16384 and -8192 are
    // 0.5 and -0.25 of full scale, the peaks checked later. The device type is added before any
    // test opens the output.
    AudioOutputTest()
    {
        steady = folder.writeWav ("steady.wav", 44100.0, 2, 88200, [] (int c, int)
                                  {
                                      return c == 0 ? 16384 : -8192;
                                  });
        steady.type = loopSample;
        manager.getScore()->events.push_back ({ {}, scoreTimeFromBeats (64), &steady, {} });
        manager.setDuration (4.0);
        output.getDeviceManager().addAudioDeviceType (std::make_unique<test::TestAudioDeviceType> (device));
    }

    // Waits until the device has played this many more blocks.
    bool playBlocks (int count)
    {
        // The target is counted from blocks already played when the call is made, so earlier
        // blocks do not count towards it.
        const int target = device->blocksPlayed + count;
        return test::pumpUntil ([&]
                                {
                                    return device->blocksPlayed >= target;
                                });
    }

    test::AudioFolder folder;
    test::TestCatalogue catalogue { folder };
    Sample steady;
    SectionSettingsManager manager { &catalogue.library };
    AudioKernel kernel;
    test::RecordingPlayer player;
    int formatChanges = 0;
    // The test holds this state together with the device type, so it can read what the device
    // records and change its default output.
    std::shared_ptr<test::TestAudioDeviceState> device = std::make_shared<test::TestAudioDeviceState>();
    // Declared last, so it is destroyed first, before kernel and the members its callback uses.
    // The callback counts format changes and renders the main piece again.
    AudioOutput output { kernel, [this]
                         {
                             ++formatChanges;
                             renderMainPieceAgain (kernel, catalogue.library, manager, player);
                         } };
};

TEST (AudioOutputChannels, ABlockGetsNoMoreChannelsThanWerePrepared)
{
    struct Case
    {
        int bufferChannels;
        size_t prepared;
        int written;
    };

    // The cases show the written count is the smaller of the two counts, never below zero: 3 with
    // 2 prepared gives 2, 1 gives 1, and -1 or none prepared gives 0.
    const Case cases[] = { { 3, 2, 2 }, { 2, 2, 2 }, { 1, 2, 1 }, { 0, 2, 0 }, { 8, 0, 0 }, { -1, 2, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.bufferChannels) + " in the buffer, " + std::to_string (c.prepared) + " prepared");
        EXPECT_EQ (outputChannelsToWrite (c.bufferChannels, c.prepared), c.written);
    }
}

TEST_F (AudioOutputTest, BlocksOf8192OnThreeChannelsGetThePieceOnTheFirstTwo)
{
    output.open();
    ASSERT_NE (output.getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (output.getLastDefaultOutputDevice(), "Test Output A");

    // Idle: the device's blocks come back as the framework cleared them.
    ASSERT_TRUE (playBlocks (2));
    EXPECT_EQ (device->peaks(), (std::vector<float> { 0.0f, 0.0f, 0.0f }));

    kernel.createMainSong (catalogue.library, manager.getDuration(), manager.getTimeMarkerValues(), manager.getScore(), false);
    kernel.setPlaying (true);
    device->resetPeaks();
    // The device's peaks are reset first, so these blocks measure only the playing piece.
    ASSERT_TRUE (playBlocks (3));
    kernel.setPlaying (false);

    const auto peaks = device->peaks();
    ASSERT_EQ (peaks.size(), 3u);
    EXPECT_NEAR (peaks[0], 0.5f, 0.01f);
    EXPECT_NEAR (peaks[1], 0.25f, 0.01f);
    EXPECT_EQ (peaks[2], 0.0f) << "the third channel is left as the framework cleared it";
    EXPECT_EQ (formatChanges, 0) << "the device runs at the kernel's rate";
}

TEST_F (AudioOutputTest, ANewDefaultDeviceAtAnotherRateGetsThePieceMadeAgainAtThatRate)
{
    output.open();
    kernel.createMainSong (catalogue.library, manager.getDuration(), manager.getTimeMarkerValues(), manager.getScore(), false);
    const auto eventsBefore = manager.getScore()->events.size();
    ASSERT_EQ (kernel.getMainSongRate(), 44100.0);

    output.checkDefaultOutputDevice();
    EXPECT_EQ (device->devicesOpened, 1) << "no change, no reopening";

    // Makes the second test output, which runs at 48000 Hz, the default; the check then reopens
    // the device.
    device->defaultOutput = 1;
    output.checkDefaultOutputDevice();

    EXPECT_EQ (output.getLastDefaultOutputDevice(), "Test Output B");
    EXPECT_EQ (output.getDeviceManager().getCurrentAudioDevice()->getName(), "Test Output B");
    EXPECT_EQ (kernel.getRate(), 48000.0);
    EXPECT_EQ (formatChanges, 1);
    // The re-render pauses the player once and does nothing else to it.
    EXPECT_EQ (player.calls, std::vector<std::string> { "pause" });
    EXPECT_EQ (kernel.getMainSongRate(), 48000.0);
    // The four-second piece at 48000 Hz: 4 × 48000 = 192000 frames.
    EXPECT_EQ (kernel.getMainSongLength(), 4u * 48000u);
    EXPECT_EQ (manager.getScore()->events.size(), eventsBefore) << "no new arrangement";
    EXPECT_EQ (manager.getHistorySize(), 0u) << "no undo copy";

    kernel.setPlaying (true);
    device->resetPeaks();
    ASSERT_TRUE (playBlocks (2));
    EXPECT_EQ (device->lastDeviceName(), "Test Output B");
    EXPECT_EQ (device->lastSampleRate(), 48000.0);
    EXPECT_NEAR (device->peaks()[0], 0.5f, 0.01f);
}

TEST_F (AudioOutputTest, ClosingStopsTheDeviceBeforeTheKernelGoes)
{
    output.open();
    ASSERT_TRUE (playBlocks (1));
    output.close();
    EXPECT_EQ (output.getDeviceManager().getCurrentAudioDevice(), nullptr);

    const int played = device->blocksPlayed;
    // Once pending messages are delivered, the block count has not moved, so no block played after
    // close.
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (device->blocksPlayed, played);
}
} // namespace
} // namespace orlavo
