// Prints two figures, each beside a peer measured in the same run. Run it from a Release build.
//   - the median time to paint the player page at 1440 x 900 over a 30-second clip with its five
//     sections and waveform, beside drawing one full-window image;
//   - the median time to export the 60-second piece of the first demo universe as a 24-bit WAV,
//     beside ffmpeg writing the same samples (read from a raw float file) as a 24-bit WAV.
//
//     orlavo_player_page_bench [--runs N]
#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/SectionLayout.h"
#include "model/SectionSettingsManager.h"
#include "platform/ProcessRunner.h"
#include "support/DemoLibrary.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/common/DemoClip.h"
#include "ui/export/WavExport.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/player/PlayerPage.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr int width = 1440;
constexpr int height = 900;

// Takes the times by value, so sorting leaves the caller's vector alone. For an even count it
// returns the upper middle: four sorted times {1, 2, 3, 4} give 3. Callers always pass at least
// one time, because runs is at least 1.
double median (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

// Median milliseconds of runs calls, after one unmeasured call that warms the caches.
double medianMilliseconds (int runs, const std::function<void()>& work)
{
    std::vector<double> times;

    // Makes runs + 1 calls, and only the first goes untimed: with 50 runs there are 51 calls and
    // 50 times.
    for (int run = 0; run <= runs; ++run)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        if (run > 0)
            times.push_back (elapsed);
    }

    return median (times);
}

// A zero peer time prints a ratio of 0 instead of dividing by zero.
void printRatio (const char* what, double ours, const char* peerName, double peer)
{
    std::printf ("  %-44s %9.3f ms\n", what, ours);
    std::printf ("  %-44s %9.3f ms\n", peerName, peer);
    std::printf ("  %-44s %9.2f\n", "ratio", peer > 0.0 ? ours / peer : 0.0);
}

// The page is built inside the inner block, so it and its children are destroyed while look is
// still the default. The default is cleared only after that, and look itself is destroyed last, on
// return.
void benchmarkPaint (int runs, const juce::File& folder)
{
    using namespace orlavo;
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    {
        BackendClient client ("http://127.0.0.1:9/");
        const auto assetFolder = folder.getChildFile ("assets");
        AssetManager assets (client, assetFolder);
        test::loadDemoUniverses (assets, juce::File (ORLAVO_DEMO_UNIVERSES_DIR));
        AudioKernel kernel;
        SectionSettingsManager manager (&assets);
        manager.setPackageId (assets.getCurrentPackage()->id);
        test::RecordingAlertPresenter alerts;
        PlayerPage page (nullptr, &assets, &kernel, &manager, &client, alerts);
        page.setSize (width, height);

        const auto clip = folder.getChildFile ("clip.mp4");

        // A 30-second 1280 x 720 clip. If ffmpeg fails, the page is painted with no video and the
        // figures still print.
        if (makeDemoClip (clip.getFullPathName().toStdString(), 1280, 720, 30).succeeded())
        {
            manager.setVideoUrl (juce::URL (clip));
            page.loadVideo (false, true);
            // The wait ends once the manager records history or an alert box appears, whether the
            // load succeeded or failed.
            test::pumpUntil ([&]
                             {
                                 return manager.getHistorySize() > 0 || ! alerts.boxes.empty();
                             });
        }

        std::printf ("player page %d x %d with %d sections, %d runs\n", width, height, manager.getSectionCount(), runs);
        juce::Image target (juce::Image::ARGB, width, height, true);
        const auto pageMs = medianMilliseconds (runs, [&]
                                                {
                                                    juce::Graphics g (target);
                                                    page.paintEntireComponent (g, false);
                                                });

        // A copy of the last painted page, so the peer moves the same pixels, unscaled, that the
        // page paint produced.
        const auto frame = target.createCopy();
        juce::Image blit (juce::Image::ARGB, width, height, true);
        const auto imageMs = medianMilliseconds (runs, [&]
                                                 {
                                                     juce::Graphics g (blit);
                                                     g.drawImageAt (frame, 0, 0);
                                                 });

        printRatio ("median paint of the page:", pageMs, "median draw of one full-window image:", imageMs);
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// Lays out and renders the piece once, then writes the samples as a raw file. It then times our
// render-and-write against ffmpeg encoding that raw file.
void benchmarkWavExport (int runs, const juce::File& folder)
{
    using namespace orlavo;
    constexpr double seconds = 60.0;

    test::DemoLibrary demo (juce::File (ORLAVO_DEMO_UNIVERSES_DIR));
    SectionSettingsManager manager (&demo.library);
    AudioKernel kernel;
    SectionLayoutInput input;
    input.duration = seconds;
    input.tempo = demo.library.getCurrentPackage()->tempo;
    input.freshLayout = true;
    input.reset = true;
    // freshLayout and reset place the section markers over the 60 seconds at the package's tempo.
    // createMainSong reads the marker values and the score from that layout.
    layoutSectionMarkers (manager.getProject().sections, input);
    kernel.createMainSong (demo.library, seconds, manager.getTimeMarkerValues(), manager.getScore(), false);

    const auto length = static_cast<int> (kernel.getMainSongLength());
    const auto channels = static_cast<int> (kernel.getNumChannels());
    juce::AudioBuffer<float> samples (channels, length);
    samples.clear();
    // Renders the whole song in one call from position 0 into the cleared buffer.
    kernel.process (samples.getArrayOfWritePointers(), channels, length, 0, true);

    // The same samples, interleaved, for ffmpeg to read.
    const auto raw = folder.getChildFile ("piece.f32");
    {
        // The stream is closed at the end of this block, so the file is complete before ffmpeg
        // reads it.
        juce::FileOutputStream out (raw);
        // One float per channel per frame, which writes the samples interleaved: a stereo piece of
        // 3 samples becomes 6 floats, L R L R L R, the layout that f32le with -ac expects.
        std::vector<float> frame (static_cast<size_t> (channels));

        for (int i = 0; i < length; ++i)
        {
            for (int c = 0; c < channels; ++c)
                frame[static_cast<size_t> (c)] = samples.getSample (c, i);

            out.write (frame.data(), frame.size() * sizeof (float));
        }
    }

    const auto ours = folder.getChildFile ("ours.wav");
    const auto theirs = folder.getChildFile ("ffmpeg.wav");
    // Each run is called before && ok, so every run still executes after a failure, and one
    // failure keeps ok false.
    bool ok = true;

    const auto oursMs = medianMilliseconds (runs, [&]
                                            {
                                                // Deleting first means each run writes a new file
                                                // and does not reuse the last one.
                                                ours.deleteFile();
                                                ok = renderMainSongToWav (kernel, ours) && ok;
                                            });
    // The rate is passed as a whole number because -ar takes an integer.
    const auto rate = juce::String (static_cast<int> (kernel.getMainSongRate())).toStdString();
    const auto ffmpegMs = medianMilliseconds (runs, [&]
                                              {
                                                  ok = runFfmpeg ({ "-f", "f32le", "-ar", rate, "-ac", std::to_string (channels),
                                                                    "-i", raw.getFullPathName().toStdString(),
                                                                    "-c:a", "pcm_s24le", theirs.getFullPathName().toStdString() })
                                                           .succeeded()
                                                       && ok;
                                              });

    std::printf ("WAV export of a %.0f-second piece (%d channels, %d samples), %d runs%s\n", seconds, channels, length, runs,
                 ok ? "" : " (A WRITE FAILED)");
    printRatio ("median render and write of ours:", oursMs, "median ffmpeg writing the same samples:", ffmpegMs);
    // The two file sizes show whether both outputs hold the same amount of data.
    std::printf ("  file sizes: ours %lld bytes, ffmpeg's %lld bytes\n", static_cast<long long> (ours.getSize()),
                 static_cast<long long> (theirs.getSize()));
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 50;

    // A missing number, or one below 1, gives 1 run, since atoi returns 0 for text. A trailing
    // --runs with no value after it is ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--runs") == 0)
            runs = std::max (1, std::atoi (argv[i + 1]));

    juce::ScopedJuceInitialiser_GUI juce;
    // A fresh folder name keeps this run apart from any earlier folder; it is deleted at the end.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-player-bench", "");
    folder.createDirectory();

    benchmarkPaint (runs, folder);
    // The export runs a fifth as many times: 50 runs give 10, and anything under 5 gives 1.
    benchmarkWavExport (std::max (1, runs / 5), folder);

    folder.deleteRecursively();
    return 0;
}
