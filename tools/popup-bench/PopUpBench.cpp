// Times one layout and paint of the audio-universe selector with 40 universes at its opened
// size of 720 x 590, and in the same run the same pop-up with no universes as the peer, and
// prints both medians and their ratio. No display is needed.
//
//   orlavo_popup_bench [--runs N]

#include "tools/common/BenchFigures.h"
#include "tools/common/DemoUniverseNames.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/popups/AudioTrackSelectorPopUp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orlavo
{
namespace
{

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Milliseconds of one layout (a resize to the opened size) plus one paint into an image.
double timeLayoutAndPaint (AudioTrackSelectorPopUp& popUp, juce::Image& image)
{
    const auto start = std::chrono::steady_clock::now();
    popUp.setSize (719, 590); // a real change, so the layout runs
    popUp.setSize (720, 590);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::transparentBlack);
        popUp.paintEntireComponent (g, true);
    }
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

double medianTime (std::vector<Package>* packages, int runs)
{
    AudioTrackSelectorPopUp popUp (packages, packages != nullptr && ! packages->empty() ? &packages->front() : nullptr);
    juce::Image image (juce::Image::ARGB, 720, 590, true);

    for (int i = 0; i < 3; ++i) // warm the glyph and image caches
        timeLayoutAndPaint (popUp, image);

    std::vector<double> times;

    for (int i = 0; i < runs; ++i)
        times.push_back (timeLayoutAndPaint (popUp, image));

    return median (times);
}

int run (int runs)
{
    CustomLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    std::vector<Package> universes;

    for (const auto& name : demoUniverseNames (40))
    {
        Package package;
        package.id = static_cast<int32_t> (universes.size());
        package.name = name.toStdString();
        universes.push_back (package);
    }

    std::vector<Package> none;
    const auto full = medianTime (&universes, runs);
    const auto empty = medianTime (&none, runs);

    std::printf ("Audio-universe selector at 720 x 590, layout + paint, %d runs each, medians:\n", runs);
    std::printf ("  40 universes                 %8.3f ms\n", full);
    std::printf ("  no universes (peer)          %8.3f ms\n", empty);
    std::printf ("  ratio                        %8.2f\n", empty > 0.0 ? full / empty : 0.0);

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return 0;
}

} // namespace
} // namespace orlavo

int main (int argc, char** argv)
{
    const int runs = orlavo::runsFromArguments (argc, argv, "orlavo_popup_bench", 200);

    if (runs < 0)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    return orlavo::run (runs);
}
