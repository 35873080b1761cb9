#pragma once

#include "engine/ChangedSpans.h"
#include "engine/DecodedSampleCache.h"
#include "engine/Track.h"
#include "engine/TrackChange.h"
#include "model/Sample.h"
#include "model/ScoreEvent.h"
#include "model/ScoreTime.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orlavo
{

// The sample position of a musical position at a tempo (beats per minute) and a rate (Hz):
// floor (total beats × 60 / tempo × rate), computed in double precision and kept within
// 0 to 2^31 − 1, so that a position read from a file can never overflow the arithmetic that
// follows. A tempo or rate that is not positive gives 0.
int64_t samplePosition (const ScoreTime& t, double tempo, double rate) noexcept;

// The linear factor of a sample's gain in decibels, 10^(gain / 20), in single precision;
// 0 for a muted sample. A gain above maxSampleGainDecibels counts as that bound, and a NaN
// gain as 0 dB, so the factor is always finite.
float sampleGainFactor (const Sample& sample) noexcept;

// Renders scheduled events offline into a track: each event's file is read, resampled to the
// track's rate, multiplied by its gain, looped, faded and mixed in.
//
// The event is never built as a buffer of its own: its samples go straight from the resampled
// file into the track, each with the same single-precision operations in the same order as an
// event buffer would give them. Files are decoded once: the resampled, gain-applied samples are
// kept in a DecodedSampleCache (shared between the songs of one AudioKernel), and a render
// decodes only the samples the cache does not hold yet, on worker threads while it mixes.
//
// Identical events (the same file, gain, start, length, loop points and fade) are mixed once, times
// their number, at the place of the first: however many copies pile up on one beat, they cost one
// event. A list without two identical events mixes bit for bit as event by event; copies differ
// from adding each in turn only by single-precision rounding.
//
// renderPiece remembers what it left in the track. The next renderPiece into the same track
// clears and mixes again only the spans where the new events differ from the old (see
// changedSpans), in list order, so the track comes out bit for bit as a render from silence.
//
// Thread contract: the thread that renders (the message thread). The track must not be read by
// another thread meanwhile (the AudioKernel sees to that). The worker threads a render starts
// have ended when it returns.
class EventRenderer final
{
public:
    // Registers the basic formats (WAV, AIFF, FLAC, Ogg Vorbis, MP3). Without a cache the
    // renderer makes one of its own.
    explicit EventRenderer (std::shared_ptr<DecodedSampleCache> cacheToUse = nullptr);
    ~EventRenderer();

    // Mixes one event into the track at the track's rate and the given tempo. An event whose
    // sample has no usable data (no sample, no absolute path, length 0, no file rate) or whose
    // file cannot be opened adds nothing; nothing is reported. A file that fails part-way
    // leaves the rest of its event silent.
    void renderEvent (Track& track, const ScoreEvent& event, double tempo);

    // Mixes the events in list order, with the same result as renderEvent on each (within rounding
    // where events repeat, see above).
    void renderEvents (Track& track, const std::vector<const ScoreEvent*>& events, double tempo);

    // Makes the track hold the events mixed in list order onto silence, with the tail fade:
    // exactly renderEvents on a silent track followed by applyTailFade. Where the track still
    // holds this renderer's last renderPiece (same length, rate, channels and tempo), only the
    // spans that differ are cleared and mixed again; otherwise the whole track is.
    void renderPiece (Track& track, const std::vector<const ScoreEvent*>& events, double tempo);

    // What the last renderPiece did to its track: the spans it cleared and mixed again, and the
    // numbers of the samples before and after (see TrackChange). Empty before the first.
    const TrackChange& getLastChange() const noexcept { return lastChange; }

    // Fades the last two beats of every channel out with a squared ramp (the whole track when
    // it is shorter).
    void applyTailFade (Track& track, double tempo);

    // Someone else changed the track (resized or cleared it): the next renderPiece renders it
    // whole. silent tells that it is all zeros now, which spares clearing it.
    void forgetTrack (bool silent) noexcept;

    // Takes over what the other renderer's last renderPiece left in its track, together with
    // that track (Track::takeOver), so that a new song over the same piece re-renders only what
    // changed. The other renderer forgets it.
    void takeOver (EventRenderer& other) noexcept;

    // Gives back the working buffers; the decoded samples stay in the cache.
    void releaseBuffers();

    juce::AudioFormatManager& getFormatManager() noexcept;

    // The work of this renderer's renders so far: the samples it has added into tracks, over all
    // channels. An event adds at most the part of it that lies inside the track, and a one-off
    // event at most its sample's length, however long the event says it is.
    int64_t getMixedSampleCount() const noexcept { return mixedSamples; }

private:
    // Where one event goes: its sample positions and how much of it reaches the track.
    struct Plan;
    // Reads and resamples files; one per thread.
    class Decoder;
    // What the last renderPiece left in its track.
    struct Memory;

    // The size and modification time (ms) of each sample's file, as one render found them.
    using FileStamps = std::unordered_map<const Sample*, std::pair<int64_t, int64_t>>;

    // False when the event adds nothing to the track (no data, nothing reaches the track).
    static bool makePlan (const Track& track, const ScoreEvent& event, double tempo, Plan& plan, FileStamps& stamps);

    // Sizes the plan to the file's frames: its resampled length, loop end and what of it is
    // needed. False when nothing of it reaches the track.
    static bool sizePlan (Plan& plan, int64_t frames);

    // Mixes the events' plans over the spans of the track, in list order; false when a sample
    // could not be decoded for want of memory (the track then lacks it).
    bool mixPlans (Track& track, const std::vector<Plan>& plans, const std::vector<TrackSpan>& spans);

    // Adds the part of the event that falls in [from, to) of the track, times the number of its
    // identical copies.
    void mixWindow (Track& track, const Plan& plan, const DecodedSample& decoded, int64_t from, int64_t to, float copies);

    // Multiplies the part of the tail fade that falls in [from, to) of the track.
    void applyTailFade (Track& track, double tempo, int64_t from, int64_t to);

    // A squared fade-out ramp of the first count values of a ramp of fadeLength values.
    void makeFade (int64_t fadeLength, int64_t count);

    std::shared_ptr<DecodedSampleCache> cache;
    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<Memory> memory;
    TrackChange lastChange;
    std::vector<float> fade;
    std::vector<float> faded;
    int64_t mixedSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventRenderer)
};

} // namespace orlavo
