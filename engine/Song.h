#pragma once

#include "engine/EventRenderer.h"
#include "engine/SongDelegate.h"
#include "engine/Track.h"
#include "model/Package.h"
#include "model/Score.h"
#include "model/TimeMarker.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace orlavo
{

class Arranger;

// One rendered piece: the whole piece is rendered in advance into track 0 at the song's rate,
// then handed out block by block from a play position.
//
// Thread contract: everything that arranges or renders (setFormat, prepare, render, rerender,
// reshuffleSection, rebuildAll) runs on the message thread. getNextBlock runs on the audio
// thread (or on the message thread for the export); it reads the track while render writes it,
// so the owner must keep the two apart — the AudioKernel does. setPositionSeconds runs on the
// message thread (it reads the rate that setFormat writes there); the play position itself is
// atomic, so the audio thread sees a new position at its next block.
class Song
{
public:
    // The cache of decoded samples is shared with other songs (the AudioKernel's); without one
    // the song makes its own.
    explicit Song (SongDelegate* delegateToUse, std::shared_ptr<DecodedSampleCache> cache = nullptr);
    virtual ~Song();

    // Takes over the previous song's track memory and what it rendered into it, before this
    // song is prepared: a song of the same length, rate, channels and tempo then renders only
    // what differs from the previous piece, and one of another size reuses the memory where it
    // can. The previous song is left without a track and must only be deleted. Message thread,
    // after setFormat.
    void takeOver (Song& previous);

    // Channel count (kept within 1 to 2) and rate (ignored unless positive and finite) for the
    // song and its track; the buffers are made by prepare.
    void setFormat (int64_t numChannelsToUse, double rateToUse);

    // Sizes the track for the duration (ceil (rate × duration) samples, at most 2^31 − 1),
    // makes the arranger, arranges when the score holds nothing (Score::isEmpty: a score with
    // parts and no events is a silent piece and stays as it is), and renders. The score is not
    // owned and must outlive the song. When the track cannot be allocated the song stays empty
    // and renders silence. A track taken over from a previous song of the same length keeps its
    // samples, and the render changes only what differs.
    void prepare (const Package& package, double duration, std::vector<TimeMarker> markers, Score* score, bool pushSnapshot);

    // Makes track 0 hold every event the arranger's cursor still gives, mixed in list order onto
    // silence, with the last two beats faded out, and tells the delegate. Only the spans where
    // the events differ from the last render are mixed again (see EventRenderer::renderPiece).
    void render (bool pushSnapshot);

    // Schedules the events again from the parts and renders (pushSnapshot true).
    void rerender();

    // Refills one section from the package (sonic logo included) and renders again. A refill
    // that draws what the section held already (the same samples, name and counts) changes
    // nothing and renders nothing. True when it rendered; false for that, and for an index
    // outside the parts.
    bool reshuffleSection (const Package& package, int32_t index);

    // Brings the parts in line with the markers (new sections are filled from the package's
    // samples, without the sonic logo) and, when asked, renders again. True when the parts
    // changed.
    bool rebuildAll (const Package& package, std::vector<TimeMarker> markers, bool renderAgain);

    // Writes numSamples samples of numOutputChannels channels into out[c][startSample ...]:
    // zeroes the range, then adds the track's samples from the read position (startSample when
    // offline, the play position otherwise). Positions before 0 or past the end read silence;
    // output channels the song does not have stay silent. Online, the play position then moves
    // on by numSamples (unless a seek moved it meanwhile) and finished tells whether it has
    // passed the end; offline, neither changes. Allocates nothing and takes no lock.
    void getNextBlock (float* const* out, int32_t numOutputChannels, int32_t numSamples, int32_t startSample,
                       bool offline, bool& finished) noexcept;

    // position = trunc (seconds × rate), kept within 32 bits. Message thread only; the audio
    // thread sees the new position at its next block.
    void setPositionSeconds (float seconds) noexcept;

    int64_t getPosition() const noexcept { return position.load (std::memory_order_acquire); }
    uint64_t getLength() const noexcept { return length; }
    int64_t getNumChannels() const noexcept { return numChannels; }
    double getRate() const noexcept { return rate; }
    double getTempo() const noexcept { return tempo; }

    // The rendered piece (track 0). Message thread.
    const Track& getTrack() const noexcept { return *tracks.front(); }

    // What the last render did to the track: where it changed, from which samples to which. A
    // reader on the message thread that follows every render reads only what changed. Message
    // thread.
    const TrackChange& getLastChange() const noexcept { return renderer.getLastChange(); }

    // The arranger made by prepare, or nullptr before it. Message thread.
    Arranger* getArranger() const noexcept { return arranger.get(); }

private:
    SongDelegate* delegate = nullptr;
    uint64_t length = 0;
    EventRenderer renderer; // holds the format manager
    int64_t numChannels = 2;
    double rate = 44100.0;
    std::atomic<int64_t> position { 0 };
    std::vector<std::unique_ptr<Track>> tracks;
    std::unique_ptr<Arranger> arranger;
    double tempo = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Song)
};

} // namespace orlavo
