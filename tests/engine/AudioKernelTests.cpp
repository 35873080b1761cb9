#include "AudioFixtures.h"

#include "engine/AudioKernel.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace orlavo
{
namespace
{

using test::AudioFolder;
using test::channelOf;
using test::TestCatalogue;

struct KernelLog final : public AudioKernelDelegate
{
    void songDidRender (bool pushSnapshot) override
    {
        flags.push_back (pushSnapshot);

        if (onRender)
            onRender();
    }

    std::vector<bool> flags;
    std::function<void()> onRender;
};

// A kernel whose songs play a steady loop (0.5 left, −0.25 right) given as events, so that no
// arrangement runs.
class Kernel : public testing::Test
{
protected:
    Kernel()
    {
        steady = folder.writeWav ("steady.wav", 8000.0, 2, 4000, [] (int c, int)
                                  {
                                      return c == 0 ? 16384 : -8192;
                                  });
        steady.type = loopSample;
        score.events.push_back ({ {}, scoreTimeFromBeats (64), &steady, {} });
        kernel.setFormat (2, 8000.0);
        kernel.setDelegate (&log);
    }

    void makeMain (double duration) { kernel.createMainSong (catalogue.library, duration, {}, &score, true); }
    void makePreview (double duration) { kernel.createPreviewSong (catalogue.package(), duration, {}, &score); }

    // Processes one online block into buffers prefilled with 9.
    std::vector<std::vector<float>> play (int32_t n, bool offline = false, int32_t start = 0)
    {
        std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) (start + n), 9.0f));
        float* channels[] = { out[0].data(), out[1].data() };
        kernel.process (channels, 2, n, start, offline);
        return out;
    }

    AudioFolder folder;
    TestCatalogue catalogue { folder };
    Sample steady;
    Score score;
    KernelLog log;
    AudioKernel kernel;
};

TEST_F (Kernel, FlagRules)
{
    struct Step
    {
        std::function<void (AudioKernel&)> action;
        bool playing, preview;
    };

    const std::vector<Step> steps {
        { [] (AudioKernel& k)
          {
              k.setPreviewPlaying (true);
          },
          false, true },
        { [] (AudioKernel& k)
          {
              k.setPlaying (true);
          },
          true, false }, // starting the main song stops the preview
        { [] (AudioKernel& k)
          {
              k.setPreviewPlaying (true);
          },
          true, false }, // no preview while the main song plays
        { [] (AudioKernel& k)
          {
              k.setPlaying (false);
          },
          false, false },
        { [] (AudioKernel& k)
          {
              k.setPreviewPlaying (true);
          },
          false, true },
        { [] (AudioKernel& k)
          {
              k.setPlaying (false);
          },
          false, true },
        { [] (AudioKernel& k)
          {
              k.setPreviewPlaying (false);
          },
          false, false },
    };

    for (size_t i = 0; i < steps.size(); ++i)
    {
        steps[i].action (kernel);
        EXPECT_EQ (kernel.isPlaying(), steps[i].playing) << "step " << i;
        EXPECT_EQ (kernel.isPreviewPlaying(), steps[i].preview) << "step " << i;
    }
}

TEST_F (Kernel, NothingToPlayLeavesTheOutputAlone)
{
    EXPECT_EQ (play (64)[0], std::vector<float> (64, 9.0f)) << "no song";

    kernel.setPlaying (true);
    EXPECT_EQ (play (64)[0], std::vector<float> (64, 9.0f)) << "playing without a song";

    kernel.setPlaying (false);
    makeMain (1.0);
    EXPECT_EQ (play (64)[0], std::vector<float> (64, 9.0f)) << "a song that is not playing";
}

TEST_F (Kernel, PlayingSongStopsItselfAtItsEnd)
{
    makeMain (0.5); // 4000 samples
    kernel.setPlaying (true);
    const auto track = channelOf (kernel.getMainSong()->getTrack(), 0);

    auto first = play (3000);
    EXPECT_TRUE (kernel.isPlaying());
    EXPECT_EQ (first[0], std::vector<float> (track.begin(), track.begin() + 3000));

    // The next block runs past the end: the rest of it is silence and the flag drops at once.
    auto second = play (2000);
    EXPECT_FALSE (kernel.isPlaying());

    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (second[0][(size_t) i], i < 1000 ? track[(size_t) (3000 + i)] : 0.0f) << i;

    EXPECT_EQ (play (10)[0], std::vector<float> (10, 9.0f)) << "stopped";

    // A seek back and a restart play again.
    kernel.seek (0.0f);
    kernel.setPlaying (true);
    EXPECT_EQ (play (100)[0], std::vector<float> (track.begin(), track.begin() + 100));
}

TEST_F (Kernel, PreviewPlaysWhenTheMainSongDoesNot)
{
    makeMain (1.0);
    makePreview (0.25); // 2000 samples
    kernel.setPreviewPlaying (true);

    const auto preview = channelOf (kernel.getPreviewSong()->getTrack(), 1);
    auto block = play (2500);

    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ (block[1][(size_t) i], i < 2000 ? preview[(size_t) i] : 0.0f) << i;

    EXPECT_FALSE (kernel.isPreviewPlaying());
    EXPECT_EQ (kernel.getMainSong()->getPosition(), 0) << "the main song did not move";
}

TEST_F (Kernel, OfflineBlocksExportTheMainSongOnly)
{
    makeMain (0.5);
    makePreview (0.5);
    kernel.seek (0.1f);
    kernel.setPreviewPlaying (true);
    const auto track = channelOf (kernel.getMainSong()->getTrack(), 0);

    // The export's buffer covers the whole song; each block lands at its own offset.
    std::vector<float> left (4000, 9.0f), right (4000, 9.0f);
    float* out[] = { left.data(), right.data() };

    for (int32_t s = 0; s < 4000; s += 4096)
        kernel.process (out, 2, std::min (4096, 4000 - s), s, true);

    EXPECT_EQ (left, track);
    EXPECT_EQ (kernel.getMainSong()->getPosition(), 800) << "offline blocks leave the position alone";
    EXPECT_EQ (kernel.getPreviewSong()->getPosition(), 0) << "the preview does not run in an export";
    EXPECT_FALSE (kernel.isPlaying());
}

TEST_F (Kernel, LoudSamplesLeaveTheTrackFiniteAndTheOutputWithinFullScale)
{
    // The steady loop is 0.5 left and -0.25 right: +6 dB stays within full scale, +24 dB goes
    // beyond it, and gains beyond the bound play as +24 dB (a thousand would overflow).
    const struct
    {
        float gain;
        float left, right; // the track's first sample
    } rows[] = {
        { 6.0f, 0.5f * 1.9952624f, -0.25f * 1.9952624f },
        { 24.0f, 0.5f * 15.848932f, -0.25f * 15.848932f },
        { 120.0f, 0.5f * 15.848932f, -0.25f * 15.848932f },
        { 1000.0f, 0.5f * 15.848932f, -0.25f * 15.848932f },
        { std::numeric_limits<float>::infinity(), 0.5f * 15.848932f, -0.25f * 15.848932f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.gain);
        steady.gain = row.gain;
        makeMain (1.0);
        kernel.seek (0.0f);
        kernel.setPlaying (true);

        const auto& track = kernel.getMainSong()->getTrack();
        const auto left = channelOf (track, 0);
        const auto right = channelOf (track, 1);
        ASSERT_EQ (left.size(), 8000u);
        EXPECT_NEAR (left[0], row.left, 1.0e-4f);
        EXPECT_NEAR (right[0], row.right, 1.0e-4f);

        for (const auto* channel : { &left, &right })
            EXPECT_TRUE (std::all_of (channel->begin(), channel->end(), [] (float x)
                                      {
                                          return std::isfinite (x);
                                      }));

        // Online and offline alike, the output is the track held within full scale.
        const auto online = play (8000);
        const auto offline = play (8000, true);

        for (int c = 0; c < 2; ++c)
        {
            const auto& channel = c == 0 ? left : right;

            for (size_t i = 0; i < 8000; ++i)
            {
                ASSERT_EQ (online[(size_t) c][i], std::clamp (channel[i], -1.0f, 1.0f)) << "channel " << c << ", sample " << i;
                ASSERT_EQ (offline[(size_t) c][i], online[(size_t) c][i]) << "channel " << c << ", sample " << i;
            }
        }
    }
}

TEST_F (Kernel, LongDeviceBlocksArePlayedInPieces)
{
    makeMain (3.0); // 24000 samples
    kernel.setPlaying (true);
    const auto track = channelOf (kernel.getMainSong()->getTrack(), 0);

    const auto block = play (10000);
    EXPECT_EQ (block[0], std::vector<float> (track.begin(), track.begin() + 10000));
    EXPECT_EQ (kernel.getMainSong()->getPosition(), 10000);

    // Offline too, at an offset.
    const auto exported = play (9000, true, 5000);
    EXPECT_EQ (std::vector<float> (exported[0].begin() + 5000, exported[0].end()),
               std::vector<float> (track.begin() + 5000, track.begin() + 14000));
}

TEST_F (Kernel, SeekUsesTheMainSongsRate)
{
    kernel.seek (1.0f); // no main song: nothing happens

    kernel.setFormat (2, 48000.0);
    makeMain (3.0);
    kernel.seek (2.0f);
    EXPECT_EQ (kernel.getMainSong()->getPosition(), 96000);

    // The music goes ahead by the device's latency, so that it is heard with the picture at 2 s;
    // a latency that makes no sense counts as none.
    kernel.setOutputLatency (0.25);
    kernel.seek (2.0f);
    EXPECT_EQ (kernel.getMainSong()->getPosition(), 108000);
    kernel.setOutputLatency (-1.0);
    kernel.seek (2.0f);
    EXPECT_EQ (kernel.getMainSong()->getPosition(), 96000);

    // Later format changes do not touch the song that exists: the export keeps its rate.
    kernel.setFormat (2, 44100.0);
    EXPECT_EQ (kernel.getMainSongRate(), 48000.0);
    EXPECT_EQ (kernel.getMainSongLength(), 144000u);
}

TEST_F (Kernel, SongsAreReplacedAndRendersRelayed)
{
    EXPECT_EQ (kernel.getMainSongLength(), 0u);
    EXPECT_EQ (kernel.getMainSongRate(), 0.0);

    // The listener may call back into the kernel, even to export a block of the new song.
    std::vector<float> left (100), right (100);
    uint64_t seenLength = 0;
    log.onRender = [&]
    {
        seenLength = kernel.getMainSongLength();
        float* out[] = { left.data(), right.data() };
        kernel.process (out, 2, 100, 0, true);
    };

    makeMain (1.0);
    EXPECT_EQ (seenLength, 8000u);
    const auto track = channelOf (kernel.getMainSong()->getTrack(), 0);
    EXPECT_EQ (left, std::vector<float> (track.begin(), track.begin() + 100));

    // The old song is deleted before the new one is made (the leak checks of the sanitizer
    // build see to the deletion).
    makeMain (2.0);
    EXPECT_EQ (seenLength, 16000u);
    EXPECT_EQ (kernel.getMainSongLength(), 16000u);

    makePreview (1.0);
    EXPECT_EQ (log.flags, (std::vector<bool> { true, true, false }));
}

TEST_F (Kernel, SectionOperationsNeedAMainSongAndAPackage)
{
    kernel.rebuildAll (catalogue.library, {}, true);
    kernel.reshuffleSection (catalogue.library, {}, 0);
    EXPECT_TRUE (log.flags.empty());
    EXPECT_EQ (kernel.getMainSong(), nullptr);

    AssetLibrary empty;
    kernel.createMainSong (empty, 1.0, {}, &score, true);
    EXPECT_EQ (kernel.getMainSong(), nullptr);

    makeMain (1.0);
    const auto* song = kernel.getMainSong();
    kernel.createMainSong (empty, 1.0, {}, &score, true);
    kernel.rebuildAll (empty, {}, true);
    EXPECT_EQ (kernel.getMainSong(), song) << "without a current package nothing changes";
    EXPECT_EQ (log.flags.size(), 1u);
}

} // namespace
} // namespace orlavo
