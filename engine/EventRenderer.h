#pragma once

#include "engine/Track.h"
#include "model/Sample.h"
#include "model/ScoreEvent.h"
#include "model/ScoreTime.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace orlavo
{

// The sample position of a musical position at a tempo (beats per minute) and a rate (Hz):
// floor (total beats × 60 / tempo × rate), computed in double precision and kept within
// 0 to 2^31 − 1, so that a position read from a file can never overflow the arithmetic that
// follows. A tempo or rate that is not positive gives 0.
int64_t samplePosition (const ScoreTime& t, double tempo, double rate) noexcept;

// The linear factor of a sample's gain in decibels, 10^(gain / 20), in single precision;
// 0 for a muted sample.
float sampleGainFactor (const Sample& sample) noexcept;

// Renders scheduled events offline into a track: each event's file is read, resampled to the
// track's rate, multiplied by its gain, looped, faded and mixed in.
//
// The event is never built as a buffer of its own: its samples go straight from the resampled
// file into the track, each with the same single-precision operations in the same order as an
// event buffer would give them, so an event needs memory only for the part of the file and of
// the fade that reaches the track. Working buffers are kept between events and given back by
// releaseBuffers.
//
// Thread contract: the thread that renders (the message thread). The track must not be read by
// another thread meanwhile (the AudioKernel sees to that). renderEvents reads and resamples
// files on worker threads of its own, which have ended when it returns.
class EventRenderer final
{
public:
    // Registers the basic formats (WAV, AIFF, FLAC, Ogg Vorbis, MP3).
    EventRenderer();
    ~EventRenderer();

    // Mixes one event into the track at the track's rate and the given tempo. An event whose
    // sample has no usable data (no sample, no absolute path, length 0, no file rate) or whose
    // file cannot be opened adds nothing; nothing is reported. A file that fails part-way
    // leaves the rest of its event silent.
    void renderEvent (Track& track, const ScoreEvent& event, double tempo);

    // Mixes the events in list order, with the same result as renderEvent on each. The files of
    // the next few events are read and resampled on worker threads while the calling thread
    // mixes, always in list order, so the sums come out exactly as they would one by one.
    void renderEvents (Track& track, const std::vector<const ScoreEvent*>& events, double tempo);

    // Fades the last two beats of every channel out with a squared ramp (the whole track when
    // it is shorter).
    void applyTailFade (Track& track, double tempo);

    // Gives back the working buffers; the next event allocates them again.
    void releaseBuffers();

    juce::AudioFormatManager& getFormatManager() noexcept;

private:
    // Where one event goes: its sample positions and how much of it reaches the track.
    struct Plan;
    // Reads and resamples files; one per thread.
    class Decoder;
    // One event's file, resampled and multiplied by its gain.
    struct Decoded;

    // False when the event adds nothing to the track (no data, nothing reaches the track).
    static bool makePlan (const Track& track, const ScoreEvent& event, double tempo, Plan& plan);

    // Sizes the plan to the file's frames: its resampled length, loop end and what of it is
    // needed. False when nothing of it reaches the track.
    static bool sizePlan (Plan& plan, int64_t frames);

    void mix (Track& track, const Plan& plan, const Decoded& decoded);

    // A squared fade-out ramp of the first count values of a ramp of fadeLength values.
    void makeFade (int64_t fadeLength, int64_t count);

    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<Decoded> current;
    std::vector<float> fade;
    std::vector<float> faded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventRenderer)
};

} // namespace orlavo
