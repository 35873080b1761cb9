#pragma once

#include "engine/AudioKernelDelegate.h"
#include "engine/Song.h"
#include "engine/SongDelegate.h"
#include "model/AssetLibrary.h"
#include "model/Package.h"
#include "model/Score.h"
#include "model/TimeMarker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orlavo
{

// The engine's face towards the application: owns the main song (the piece for the video) and
// the preview song (a short audition of an audio universe), their play flags and the output
// format new songs take, and writes the playing songs' blocks for the audio device and the
// export.
//
// Threads. The message thread calls everything; the audio thread calls process. Each song sits
// in a slot with a mutex. The message thread holds a slot's mutex whenever it creates, deletes,
// prepares, rebuilds or re-renders that slot's song; process only ever tries the mutex, and when
// the song is busy it writes silence for that block instead of waiting. Renders report to the
// delegate only after the mutex is released, so the listener may call back into the kernel.
// The play flags live in one atomic word together with a change counter: when a song ends, the
// audio thread clears its flag only if nobody touched the flags or seeked since the block began,
// so a seek and a restart just as the song ends are never lost. The play position is atomic in
// the song (see Song::getNextBlock).
//
// Memory. The songs share one cache of decoded samples, and a new song takes over the track of
// the song it replaces (Song::takeOver) before that one is deleted: opening, undoing or redoing
// over a piece of the same length renders only what changed, and never holds two tracks.
class AudioKernel final : public SongDelegate
{
public:
    // The longest block a song is handed at once; longer blocks are processed in pieces.
    static constexpr int32_t maxBlockSize = 4096;

    // 2 channels at 44100 Hz, no songs, nothing playing.
    AudioKernel();

    // Deletes both songs. The audio device must have stopped calling process.
    ~AudioKernel() override;

    // Message thread. The listener told after each render; not owned; nullptr for none.
    void setDelegate (AudioKernelDelegate* delegateToUse) noexcept { delegate = delegateToUse; }

    // Message thread. Channel count and rate for songs created afterwards.
    void setFormat (int64_t numChannelsToUse, double rateToUse) noexcept;
    int64_t getNumChannels() const noexcept { return numChannels; }
    double getRate() const noexcept { return rate; }

    // Any thread. Starting the main song stops the preview.
    void setPlaying (bool shouldPlay) noexcept;
    // Any thread. The preview starts only while the main song is stopped.
    void setPreviewPlaying (bool shouldPlay) noexcept;
    bool isPlaying() const noexcept;
    bool isPreviewPlaying() const noexcept;

    // Message thread. Moves the main song's play position to trunc ((seconds + the output
    // latency) × its rate); nothing without a main song. The music is placed ahead by the time
    // the device takes to sound a block, so that the block handed over next is heard when the
    // video, which stood at `seconds`, has reached it: callers pass the video's position.
    void seek (float seconds) noexcept;

    // Any thread. The time between a block being handed to the device and its first sample being
    // heard, as the device reports it; 0 at creation.
    void setOutputLatency (double seconds) noexcept;
    double getOutputLatency() const noexcept { return outputLatency.load (std::memory_order_acquire); }

    // Message thread. The main song's length in samples and the rate it was rendered at (what
    // an export must write into its file); 0 without a main song.
    uint64_t getMainSongLength() const noexcept;
    double getMainSongRate() const noexcept;

    // Message thread. Replaces the main song with a new one prepared from the library's current
    // package; nothing without a current package.
    void createMainSong (const AssetLibrary& library, double duration, std::vector<TimeMarker> markers, Score* score,
                         bool pushSnapshot);

    // Message thread. Replaces the preview song with one prepared from the package (no undo step).
    void createPreviewSong (const Package& package, double duration, std::vector<TimeMarker> markers, Score* score);

    // Message thread. With a main song and a current package: brings its parts in line with
    // the markers and, when asked, renders again.
    void rebuildAll (const AssetLibrary& library, std::vector<TimeMarker> markers, bool render);

    // Message thread. With a main song and a current package: brings its parts in line with the
    // markers, then refills the section at the index (ignored when outside) and renders, once.
    // When neither step changed the score nothing is rendered. True when it rendered.
    bool reshuffleSection (const AssetLibrary& library, std::vector<TimeMarker> markers, int32_t index);

    // Audio thread (online), or the message thread for the export (offline). Writes
    // numSamples samples from out[c][startSample] on: online, the block of the playing song (the
    // main song, or else the preview); offline, the main song at position startSample whether it
    // plays or not. A song that is busy on the message thread gives silence online, and is
    // waited for offline. With nothing to output the buffer is left untouched. What is written
    // lies within full scale, [−1, 1]: louder samples are held at it and a NaN gives 0, online
    // and offline alike. Any block length is accepted. Allocates nothing.
    void process (float* const* out, int32_t numOutputChannels, int32_t numSamples, int32_t startSample, bool offline) noexcept;

    // Called by the songs on the message thread; passes the news on to the delegate.
    void songDidRender (bool pushSnapshot) override;

    // Message thread. The decoded samples the songs share.
    DecodedSampleCache& getSampleCache() noexcept { return *sampleCache; }

    // Message thread: the songs themselves (for the waveform and the debug view), or nullptr.
    Song* getMainSong() const noexcept { return mainSlot.song.get(); }
    Song* getPreviewSong() const noexcept { return previewSlot.song.get(); }

private:
    struct SongSlot
    {
        std::mutex lock;
        std::unique_ptr<Song> song;
    };

    class BusySection;

    // Replaces the slot's song with a new one and prepares it while the slot is busy.
    void createSong (SongSlot& slot, const Package& package, double duration, std::vector<TimeMarker> markers,
                     Score* score, bool pushSnapshot);

    // Writes one song's blocks in pieces of at most maxBlockSize; online, a busy song gives
    // silence. Sets finished when the song passed its end in any piece.
    static void playSlot (SongSlot& slot, float* const* out, int32_t numOutputChannels, int32_t numSamples,
                          int32_t startSample, bool offline, bool& finished) noexcept;

    // Replaces the play flags by change (flags) and counts the change, in one atomic step.
    template <typename Change>
    void changeFlags (Change change) noexcept;

    // Clears a flag that was set in the state word `seen`, unless the word changed since.
    void stopIfUnchanged (uint32_t seen, uint32_t flag) noexcept;

    static constexpr uint32_t playingFlag = 1;
    static constexpr uint32_t previewFlag = 2;
    static constexpr uint32_t changeStep = 4;

    AudioKernelDelegate* delegate = nullptr;
    int64_t numChannels = 2;
    double rate = 44100.0;
    std::atomic<uint32_t> transport { 0 };
    std::atomic<double> outputLatency { 0.0 };
    std::shared_ptr<DecodedSampleCache> sampleCache = std::make_shared<DecodedSampleCache>();
    SongSlot mainSlot;
    SongSlot previewSlot;

    // Renders reported while a slot was busy, relayed once it is free again. Message thread.
    int busyDepth = 0;
    std::vector<bool> pendingRenders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioKernel)
};

} // namespace orlavo
