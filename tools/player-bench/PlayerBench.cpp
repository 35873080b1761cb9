// Times the video player's paints on the message thread at 1440 × 900 with a 1080p frame on show
// and prints, for each figure, the median, the 90th percentile and their share of the 16 ms timer:
//   - a full paint of the player (video, buttons, media selector, transport with five sections
//     and a waveform);
//   - the repaint that follows one new frame (the frame's area, painted as the window would);
//   - the peer: the decoded 1080p frame alone drawn scaled into the same area, what a player that
//     scales while it paints must do at least per frame; the repaint's ratio to it is printed.
//
//   orlavo_player_bench [--runs N]
//
// Makes its 1080p clip with ffmpeg in a temporary folder. Runs without a display.

#include "backend/AlertPresenter.h"
#include "engine/AudioKernel.h"
#include "media/VideoDecoder.h"
#include "model/AssetLibrary.h"
#include "model/SectionSettingsManager.h"
#include "tools/common/BenchFigures.h"
#include "tools/common/DemoClip.h"
#include "tools/common/DemoPiece.h"
#include "ui/player/VideoPlayerComponent.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
    printFrameFigures (what, 46, runs, f);
}

Figures measure (int runs, const std::function<void()>& step)
{
    return measureRuns (runs, step);
}

// Runs the message loop until the condition holds; false after a minute.
bool runUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

class PrintingAlertPresenter final : public AlertPresenter
{
public:
    void presentWarning (const juce::String& title, const juce::String& message) override
    {
        std::fprintf (stderr, "%s %s\n", title.toRawUTF8(), message.toRawUTF8());
        failed = true;
    }

    bool failed = false;
};

int run (int runs)
{
    constexpr double tempo = 120.0;

    const auto folder = juce::File::createTempFile ("orlavo-player-bench");
    folder.createDirectory();
    const auto clip = folder.getChildFile ("clip.mp4");
    std::printf ("making a 1920 x 1080 clip with ffmpeg...\n");
    const auto made = makeDemoClip (clip.getFullPathName().toStdString(), 1920, 1080, 10);

    if (! made.succeeded())
    {
        std::fprintf (stderr, "ffmpeg could not make the clip (%s)\n%s", made.describe().c_str(), made.output.c_str());
        return 1;
    }

    AssetLibrary library;
    SectionSettingsManager manager { &library };
    AudioKernel kernel;
    PrintingAlertPresenter alerts;
    VideoPlayerComponent player { nullptr, &manager, &kernel, alerts };
    player.setSize (1440, 900);

    bool loaded = false;
    player.loadVideo (juce::URL (clip), [&loaded]
                      {
                          loaded = true;
                      });

    if (! runUntil ([&]
                    {
                        return loaded || alerts.failed;
                    })
        || ! loaded)
    {
        std::fprintf (stderr, "the clip did not load\n");
        folder.deleteRecursively();
        return 1;
    }

    // Five sections over the clip at 120 BPM, with the waveform of a demo piece.
    const auto duration = player.getDuration();
    const int beats[] = { 0, 4, 8, 12, 16 };

    for (int i = 0; i < manager.getSectionCount(); ++i)
        manager.getSection (i)->scoreTime = { beats[i] / 4, 0, 0.0 };

    manager.setTempo (tempo);
    manager.setDuration (duration);
    player.rebuildSections();
    const auto piece = makeDemoPiece (duration, 48000.0, tempo);
    player.setWaveformData (piece.data(), piece.size());
    player.setTempo (tempo);

    auto& view = player.getVideoView();
    player.seekVideo (1.0f);

    if (! runUntil ([&]
                    {
                        return std::abs (view.getCurrentFrame().time - 1.0) < 0.02;
                    }))
    {
        std::fprintf (stderr, "the frame at 1 s did not arrive\n");
        folder.deleteRecursively();
        return 1;
    }

    player.timerCallback();
    const auto shown = view.getCurrentFrame().image;

    // The same frame as decoded, at the clip's own size, for the peer.
    juce::Image frame;
    VideoDecoder decoder;

    if (decoder.open (clip).failed() || decoder.seek (1.0) != VideoDecoder::ReadResult::frame || ! decoder.convertFrame (frame))
    {
        std::fprintf (stderr, "the clip could not be decoded at 1 s\n");
        folder.deleteRecursively();
        return 1;
    }

    std::printf ("frame %d x %d shown at %d x %d in a %d x %d video area\n\n", frame.getWidth(), frame.getHeight(),
                 shown.getWidth(), shown.getHeight(), view.getWidth(), view.getHeight());

    juce::Image image (juce::Image::ARGB, player.getWidth(), player.getHeight(), true);

    print ("full paint of the player (1440 x 900)", runs, measure (runs, [&]
                                                                   {
                                                                       juce::Graphics g (image);
                                                                       player.paintEntireComponent (g, false);
                                                                   }));

    // A new frame repaints the frame's area of the view.
    const auto videoArea = view.getFrameBounds() + view.getPosition();
    const auto repaint = measure (runs, [&]
                                  {
                                      juce::Graphics g (image);
                                      g.reduceClipRegion (videoArea);
                                      player.paintEntireComponent (g, false);
                                  });
    print ("repaint for one new frame", runs, repaint);

    const auto placed = fitVideoFrame (static_cast<double> (frame.getWidth()) / frame.getHeight(), videoArea.toFloat());
    const auto peer = measure (runs, [&]
                               {
                                   juce::Graphics g (image);
                                   g.reduceClipRegion (videoArea);
                                   g.drawImage (frame, placed);
                               });
    print ("peer: the frame alone, drawn scaled", runs, peer);
    std::printf ("\nrepaint / peer: median %.2f, p90 %.2f\n", repaint.median / peer.median, repaint.p90 / peer.p90);

    folder.deleteRecursively();
    return 0;
}

} // namespace
} // namespace orlavo

int main (int argc, char** argv)
{
    const int runs = orlavo::runsFromArguments (argc, argv, "orlavo_player_bench", 200);

    if (runs < 0)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    return orlavo::run (runs);
}
