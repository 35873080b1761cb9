// Times the timeline's work on the message thread and prints, for each figure, the median, the
// 90th percentile and their share of the 16 ms between two moves of the playhead:
//   - a full paint of a 1440-pixel transport bar with five sections and a 60 s waveform;
//   - the repaint that follows one 16 ms move of the playhead (the area the thumb leaves and
//     enters, painted as the window would repaint it);
//   - the full waveform reduction of 60 s and of 10 min at 48 kHz (read where the samples lie,
//     as after the first render of a piece).
//
//   orlavo_ui_bench [--runs N]
//
// Runs without a display.

#include "model/AssetLibrary.h"
#include "model/SectionSettingsManager.h"
#include "tools/common/BenchFigures.h"
#include "tools/common/DemoPiece.h"
#include "ui/timeline/TransportComponent.h"
#include "ui/timeline/WaveformReducer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace orlavo
{
namespace
{

using Figures = BenchFigures;

void print (const char* what, int runs, Figures f)
{
    printFrameFigures (what, 44, runs, f);
}

Figures measure (int runs, const std::function<void()>& step)
{
    return measureRuns (runs, step);
}

int run (int runs)
{
    constexpr double tempo = 120.0;
    constexpr double duration = 60.0;
    constexpr double rate = 48000.0;

    // The default project laid over a 60 s video at 120 BPM: bars 0, 6, 13, 23 and 28, the brand
    // melody on the third.
    AssetLibrary library;
    SectionSettingsManager manager { &library };
    const int bars[] = { 0, 6, 13, 23, 28 };

    for (int i = 0; i < manager.getSectionCount(); ++i)
        manager.getSection (i)->scoreTime = { bars[i], 0, 0.0 };

    manager.getSection (2)->usesTheme = true;
    manager.setTempo (tempo);
    manager.setDuration (duration);

    TransportComponent transport { nullptr, &manager };
    transport.setBounds (0, 0, 1440, 150);
    transport.setDuration (duration);
    transport.rebuildSections();

    // As after a render: the waveform first, then the tempo, which brings it above the sections.
    const auto piece = makeDemoPiece (duration, rate, tempo);
    transport.setWaveformData (piece.data(), piece.size());
    transport.setTempo (tempo);
    transport.setPosition (21.0);

    juce::Image image (juce::Image::ARGB, transport.getWidth(), transport.getHeight(), true);

    print ("full paint of the transport bar (1440 px)", runs, measure (runs, [&]
                                                                       {
                                                                           juce::Graphics g (image);
                                                                           transport.paintEntireComponent (g, false);
                                                                       }));

    auto& thumb = transport.getSlider().getThumb();
    auto position = 21.0;

    print ("repaint after a 16 ms playhead move", runs * 5, measure (runs * 5, [&]
                                                                     {
                                                                         const auto before = thumb.getBoundsInParent();
                                                                         position += 0.016;

                                                                         if (position > duration)
                                                                             position = 0.0;

                                                                         transport.setPosition (position);
                                                                         const auto dirty = before.getUnion (thumb.getBoundsInParent()).translated (transport.getSlider().getX(), 0);

                                                                         juce::Graphics g (image);
                                                                         g.reduceClipRegion (dirty);
                                                                         transport.paintEntireComponent (g, false);
                                                                     }));

    for (const auto seconds : { 60.0, 600.0 })
    {
        const auto longPiece = makeDemoPiece (seconds, rate, tempo);
        WaveformReducer reducer;
        const auto reductionRuns = seconds > 100.0 ? std::max (5, runs / 10) : runs;
        const auto* what = seconds > 100.0 ? "waveform reduction, 10 min at 48 kHz" : "waveform reduction, 60 s at 48 kHz";

        print (what, reductionRuns, measure (reductionRuns, [&]
                                             {
                                                 reducer.reduce (1382, longPiece.data(), longPiece.size());
                                             }));
    }

    return 0;
}

} // namespace
} // namespace orlavo

int main (int argc, char** argv)
{
    const int runs = orlavo::runsFromArguments (argc, argv, "orlavo_ui_bench", 200);

    if (runs < 0)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    return orlavo::run (runs);
}
