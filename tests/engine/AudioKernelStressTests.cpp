// An audio thread plays blocks while the message thread keeps replacing, re-arranging,
// re-rendering and seeking the songs. Run under ThreadSanitizer and AddressSanitizer, it shows
// that the audio thread never reads a song that is being changed or deleted.

#include "AudioFixtures.h"

#include "engine/AudioKernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace orlavo
{
namespace
{

using namespace std::chrono_literals;
using test::AudioFolder;
using test::TestCatalogue;

struct RenderCount final : public AudioKernelDelegate
{
    void songDidRender (bool) override { ++renders; }
    int renders = 0;
};

std::vector<TimeMarker> markersAt (const std::vector<std::pair<ScorePartType, int32_t>>& sections)
{
    std::vector<TimeMarker> markers;

    for (const auto& [type, beat] : sections)
    {
        auto marker = makeTimeMarker (type, {});
        marker->scoreTime = scoreTimeFromBeats (beat);
        markers.push_back (*marker);
    }

    return markers;
}

// The audio side: blocks of the given size (8192 samples unless a test needs longer ones) in a
// loop with a short pause, checking that every sample it gets is a plain number.
class AudioThread
{
public:
    explicit AudioThread (AudioKernel& kernelToPlay, int32_t blockSizeToUse = 8192)
        : kernel (kernelToPlay),
          blockSize (blockSizeToUse),
          thread ([this]
                  {
                      run();
                  })
    {
    }

    ~AudioThread()
    {
        {
            const std::lock_guard<std::mutex> lock (gateMutex);
            stop = true;
        }

        gateChanged.notify_all();
        thread.join();
    }

    // Lets exactly `count` more blocks start; the thread then waits until it is allowed more.
    // Without a call the thread runs freely.
    void allowBlocks (int64_t count)
    {
        {
            const std::lock_guard<std::mutex> lock (gateMutex);
            permits = count;
        }

        gateChanged.notify_all();
    }

    // Waits until every allowed block has been played and none is under way.
    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> lock (gateMutex);
        gateChanged.wait (lock, [this]
                          {
                              return permits == 0 && ! inBlock;
                          });
    }

    std::atomic<bool> stop { false };
    std::atomic<int64_t> started { 0 };
    std::atomic<int64_t> blocks { 0 };
    std::atomic<bool> strangeSample { false };

private:
    void run()
    {
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        float* out[] = { left.data(), right.data() };

        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock (gateMutex);
                gateChanged.wait (lock, [this]
                                  {
                                      return stop || permits > 0;
                                  });

                if (stop)
                    return;

                if (permits != unlimited)
                    --permits;

                inBlock = true;
            }

            ++started;
            kernel.process (out, 2, blockSize, 0, false);

            for (size_t i = 0; i < left.size(); ++i)
                if (! std::isfinite (left[i]) || std::abs (left[i]) > 16.0f || ! std::isfinite (right[i]))
                    strangeSample = true;

            ++blocks;

            {
                const std::lock_guard<std::mutex> lock (gateMutex);
                inBlock = false;
            }

            gateChanged.notify_all();
            std::this_thread::sleep_for (100us);
        }
    }

    static constexpr int64_t unlimited = std::numeric_limits<int64_t>::max();

    std::mutex gateMutex;
    std::condition_variable gateChanged;
    int64_t permits = unlimited;
    bool inBlock = false;

    AudioKernel& kernel;
    const int32_t blockSize;
    std::thread thread;
};

void waitForBlocks (const AudioThread& audio, int64_t count)
{
    const auto until = audio.blocks.load() + count;
    const auto deadline = std::chrono::steady_clock::now() + 10s;

    while (audio.blocks.load() < until && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (50us);
}

TEST (AudioKernelStress, MessageThreadChangesSongsWhileTheAudioThreadPlays)
{
    AudioFolder folder;
    TestCatalogue catalogue (folder);
    RenderCount log;
    AudioKernel kernel;
    kernel.setFormat (2, 44100.0);
    kernel.setDelegate (&log);

    const double duration = 20.0; // 40 beats
    Score score;
    Score previewScore;
    auto markers = markersAt ({ { startType, 0 }, { buildUpType, 8 }, { climaxType, 16 }, { buildDownType, 28 }, { sonicLogoType, 34 } });

    AudioThread audio (kernel);
    int expectedRenders = 0;

    for (int round = 0; round < 24; ++round)
    {
        switch (round % 6)
        {
            case 0:
                score = {};
                kernel.createMainSong (catalogue.library, duration, markers, &score, true);
                kernel.setPlaying (true);
                ++expectedRenders;
                break;

            case 1:
                markers[2].scoreTime = scoreTimeFromBeats (14 + round % 4);
                kernel.rebuildAll (catalogue.library, markers, true);
                kernel.seek (-1.5f);
                ++expectedRenders;
                break;

            case 2:
                // A refill that draws what the section held renders nothing.
                if (kernel.reshuffleSection (catalogue.library, markers, round % 5))
                    ++expectedRenders;

                kernel.seek (duration - 0.01);
                break;

            case 3:
                kernel.rebuildAll (catalogue.library, markers, false);
                kernel.seek (-1000.0f);
                kernel.setPlaying (true);
                break;

            case 4:
            {
                previewScore = {};
                kernel.setPlaying (false);
                kernel.createPreviewSong (catalogue.package(), 4.0, markersAt ({ { climaxType, 0 } }), &previewScore);
                kernel.setPreviewPlaying (true);
                ++expectedRenders;
                break;
            }

            case 5:
            {
                // An export block on the message thread while the audio thread plays.
                std::vector<float> left (4096 + 8192), right (4096 + 8192);
                float* out[] = { left.data(), right.data() };
                kernel.setPlaying (true);
                kernel.process (out, 2, 8192, 4096, true);
                kernel.seek (1.0e6f);
                break;
            }
        }

        waitForBlocks (audio, 3);
    }

    EXPECT_EQ (log.renders, expectedRenders);
    EXPECT_FALSE (audio.strangeSample.load());
    EXPECT_GT (audio.blocks.load(), 24 * 3);
}

// A seek and a restart that land while the audio thread is writing the block that ends the
// song must not be undone by that block: the song then plays on from the new position. Long
// blocks (about 3 s each) keep the audio thread inside that block long enough to be caught there.
TEST (AudioKernelStress, RestartJustAsTheSongEndsIsNeverLost)
{
    AudioFolder folder;
    TestCatalogue catalogue (folder);
    AudioKernel kernel;
    kernel.setFormat (2, 44100.0);

    const double duration = 120.0;
    Score score;
    kernel.createMainSong (catalogue.library, duration, markersAt ({ { startType, 0 }, { climaxType, 20 } }), &score, false);

    AudioThread audio (kernel, 1 << 17);
    int lost = 0;

    // The audio thread plays only the blocks each attempt allows, so the check below does not
    // depend on how soon this thread gets the processor back: a free-running audio thread could
    // meanwhile play the whole song and stop at its end, as it should.
    audio.allowBlocks (0);
    audio.waitUntilIdle();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // The next block runs into the end of the song; restart from the start while it is
        // being written.
        kernel.seek ((float) duration - 0.01f);
        kernel.setPlaying (true);

        const auto before = audio.started.load();
        audio.allowBlocks (1);

        while (audio.started.load() == before)
            std::this_thread::yield();

        kernel.seek (0.0f);
        kernel.setPlaying (true);
        audio.waitUntilIdle();

        // One more block, from near the start: the song must still be playing after it.
        audio.allowBlocks (1);
        audio.waitUntilIdle();

        if (! kernel.isPlaying())
            ++lost;

        kernel.setPlaying (false);
    }

    EXPECT_EQ (lost, 0);
    EXPECT_FALSE (audio.strangeSample.load());
}

} // namespace
} // namespace orlavo
