#pragma once

#include "engine/TrackChange.h"
#include "ui/timeline/WaveformReducer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>

namespace orlavo
{

// The samples the waveform reads: where they lie and how many there are.
struct WaveformSamples
{
    const float* data = nullptr;
    size_t count = 0;
};

// The rendered piece drawn as a row of white bars over the section blocks: one bar every
// 7 pixels, as tall as the loudest sample of its stretch. It takes no clicks itself, so presses
// fall through to the section views beneath.
//
// It keeps no copy of the piece: it reads the samples where they lie (channel 0 of the main
// song's track) each time it reduces them, after a render and on a resize, and after a render
// only where the render changed them.
//
// Thread contract: message thread only. Its source is read only there, and only between
// renders: the kernel renders on the message thread and tells of a render once no song is being
// rendered, so the waveform never reads a track that a render is writing.
class SampleWaveform final : public juce::Component
{
public:
    SampleWaveform();

    // Where the waveform reads its piece from now on: a function giving the samples as they are
    // at the moment of the call (nothing when it gives none). The samples are read at once and
    // again on every resize and sourceChanged.
    void setSource (std::function<WaveformSamples()> source);

    // Shows these samples, read where they lie: they must stay alive and unchanged until the next
    // setSamples or setSource. A null or empty piece clears the bars.
    void setSamples (const float* data, size_t count);

    // The source's samples changed as the render says: the bars over its spans are reduced again
    // when they showed the samples it started from, all of them otherwise, and only the bars whose
    // value changed are repainted.
    void sourceChanged (const TrackChange& change);

    const WaveformReducer& getReducer() const noexcept { return reducer; }

    // The bars' outline as the next paint fills it (built on first use after a change).
    const juce::Path& getBars();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Bar height at a value of 1.0 and the bars' foot, as fractions of the height.
    static constexpr float barScale = 0.36f;
    static constexpr float baseline = 0.84f;

private:
    WaveformSamples read() const;

    // Repaints the bars the last reduction changed.
    void repaintChangedBars();

    std::function<WaveformSamples()> source;
    WaveformReducer reducer;
    juce::Path bars;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleWaveform)
};

} // namespace orlavo
