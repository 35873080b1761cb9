#pragma once

#include "engine/Track.h"
#include "model/Sample.h"
#include "model/ScoreEvent.h"
#include "model/ScoreTime.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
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
// another thread meanwhile (the AudioKernel sees to that).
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

    // Fades the last two beats of every channel out with a squared ramp (the whole track when
    // it is shorter).
    void applyTailFade (Track& track, double tempo);

    // Gives back the working buffers; the next event allocates them again.
    void releaseBuffers();

    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

private:
    // Reads the first frameCount frames of the file into table[0 .. channels), scaling integer
    // data by 2^−31. Frames the read does not deliver stay 0.
    void readTable (juce::AudioFormatReader& reader, int channels, int64_t frameCount);

    // A squared fade-out ramp of the first count values of a ramp of fadeLength values.
    void makeFade (int64_t fadeLength, int64_t count);

    juce::AudioFormatManager formatManager;
    std::vector<float> table[maxSongChannels];
    std::vector<float> resampled[maxSongChannels];
    std::vector<int> readBuffer[maxSongChannels];
    std::vector<float> positions;
    std::vector<float> fade;
    std::vector<float> faded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventRenderer)
};

} // namespace orlavo
