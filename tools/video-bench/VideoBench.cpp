// Measures the video layer on a 1920 × 1080, 30 fps H.264 clip with a keyframe every second:
//  - the resident memory an open video adds while it plays;
//  - frames decoded and converted to images per second on one thread, against the clip's own
//    frame rate (target: at least 3 times) and against ffmpeg's own one-thread decoding, and
//    the same scaled to the player's frame size as playback does;
//  - the time from a seek while paused to the new frame on show (target: median under 100 ms);
//  - the time to draw a frame into a view of the player's usual size (a copy once the playback
//    thread has scaled it);
//  - the frames shown while playing in real time.
// Usage: orlavo_video_bench [clip]. Without a clip one is made with ffmpeg in a temporary folder.
#include "media/VideoDecoder.h"
#include "platform/ProcessRunner.h"
#include "support/MessageLoop.h"
#include "ui/video/VideoView.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using namespace orlavo;

constexpr double clipRate = 30.0;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[std::min (values.size() - 1, static_cast<size_t> (fraction * static_cast<double> (values.size())))];
}

// Resident memory of this process in MiB.
double residentMiB()
{
    long pages = 0, resident = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (statm);
    }

    return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Decodes and converts every frame on one decoding thread, at the given size (0: the clip's own);
// returns frames per second.
double decodingRate (const juce::File& clip, int threads, int& frames, int width = 0, int height = 0)
{
    VideoDecoder decoder;
    VideoDecoder::Options options;
    options.threads = threads;

    const auto start = nowMs();

    if (decoder.open (clip, options).failed())
        return 0.0;

    juce::Image image;
    frames = 0;

    do
    {
        decoder.convertFrame (image, width, height);
        ++frames;
    } while (decoder.readNextFrame() == VideoDecoder::ReadResult::frame);

    return frames / ((nowMs() - start) / 1000.0);
}

// Loads the clip into the view and waits for it; false when it could not be loaded in 10 s.
bool loadAndWait (VideoView& view, const juce::File& clip)
{
    bool loaded = false;
    view.loadAsync (juce::URL (clip), [&] (const juce::URL&, juce::Result result)
                    {
                        loaded = result.wasOk();
                    });
    return test::pumpUntil ([&]
                            {
                                return loaded;
                            },
                            10000);
}

// Seeks while paused to spread positions; returns the milliseconds until each new frame showed.
std::vector<double> seekTimes (const juce::File& clip, int threads)
{
    VideoView view;
    view.setDecoderThreads (threads);
    if (! loadAndWait (view, clip))
        return {};

    const auto duration = view.getVideoDuration();
    juce::Random random (42);
    std::vector<double> times;

    for (int i = 0; i < 40; ++i)
    {
        const auto target = random.nextDouble() * (duration - 0.1);
        const auto expected = std::floor (target * clipRate + 1.0e-6) / clipRate;

        if (std::abs (view.getCurrentFrame().time - expected) < 1.0e-3)
            continue;

        const auto start = nowMs();
        view.setPlayPosition (target);

        while (std::abs (view.getCurrentFrame().time - expected) > 1.0e-3 && nowMs() - start < 5000.0)
            std::this_thread::sleep_for (std::chrono::microseconds (100));

        times.push_back (nowMs() - start);
    }

    return times;
}

// Milliseconds that the view takes to draw its frame into a canvas of the player's usual size
// (a 1440 × 900 window less the player's margins), the median of 30 draws.
double drawTime (const juce::File& clip)
{
    VideoView view;
    if (! loadAndWait (view, clip))
        return 0.0;

    view.setSize (1068, 642);
    juce::Image canvas (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    std::vector<double> times;

    for (int i = 0; i < 30; ++i)
    {
        juce::Graphics g (canvas);
        const auto start = nowMs();
        view.paint (g);
        times.push_back (nowMs() - start);
    }

    return median (times);
}

// The resident memory an open video adds while it plays in a view of the player's usual size:
// the decoder with its threads' pictures and the frames handed over. Measured in a process that
// has not opened a video before, so the growth is the video's.
double memoryWhilePlaying (const juce::File& clip, int threads)
{
    const auto before = residentMiB();
    VideoView view;
    view.setDecoderThreads (threads);
    view.setSize (1068, 642);
    if (! loadAndWait (view, clip))
        return 0.0;

    view.play();
    double peak = 0.0;
    const auto start = nowMs();

    while (nowMs() - start < 2000.0)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        peak = std::max (peak, residentMiB() - before);
    }

    view.stop();
    return peak;
}

// Plays in real time for the given seconds; returns how many different frames were on show.
int framesShownWhilePlaying (const juce::File& clip, double seconds)
{
    VideoView view;
    if (! loadAndWait (view, clip))
        return 0;

    view.play();
    const auto start = nowMs();
    double lastTime = view.getCurrentFrame().time;
    int shown = 0;

    while (nowMs() - start < seconds * 1000.0)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto time = view.getCurrentFrame().time;

        if (time != lastTime)
        {
            ++shown;
            lastTime = time;
        }
    }

    view.stop();
    return shown;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::TemporaryFile temporaryClip (".mp4");
    juce::File clip;

    if (argc > 1)
    {
        clip = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    }
    else
    {
        clip = temporaryClip.getFile();
        std::printf ("making the clip with ffmpeg...\n");
        std::fflush (stdout);

        const auto made = runFfmpeg ({ "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=30:duration=8",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "30", clip.getFullPathName().toStdString() });

        if (! made.succeeded())
        {
            std::fprintf (stderr, "ffmpeg could not make the clip (%s)\n%s", made.describe().c_str(), made.output.c_str());
            return 1;
        }
    }

    VideoDecoder probe;
    const auto opened = probe.open (clip);

    if (opened.failed())
    {
        std::fprintf (stderr, "cannot open %s: %s\n", clip.getFullPathName().toRawUTF8(), opened.getErrorMessage().toRawUTF8());
        return 1;
    }

    const auto rate = probe.getFrameRate();
    std::printf ("clip: %d x %d, %.3g frames/s, %.2f s\n", probe.getWidth(), probe.getHeight(), rate, probe.getDuration());
    probe.close();

    // First, while no video was open in this process.
    const auto memory = memoryWhilePlaying (clip, 0);
    std::printf ("resident memory added by the open video playing in a 1068 x 642 view (threads chosen by the decoder): %.1f MiB\n", memory);

    int frames = 0;
    const auto oneThread = decodingRate (clip, 1, frames);
    std::printf ("decoding + conversion to images, 1 thread:  %6.1f frames/s = %5.2f x the clip's rate (target >= 3) [%d frames]\n",
                 oneThread, oneThread / rate, frames);

    const auto peerStart = nowMs();
    const auto peerOk = runProcess ({ "ffmpeg", "-nostdin", "-threads", "1", "-i", clip.getFullPathName().toStdString(), "-f", "null", "-" })
                            .succeeded();
    const auto peerRate = frames / ((nowMs() - peerStart) / 1000.0);

    if (peerOk)
        std::printf ("ffmpeg itself, 1 thread, decoding only:     %6.1f frames/s; ours reaches %.2f of it\n", peerRate, oneThread / peerRate);

    const auto scaled = decodingRate (clip, 1, frames, 1068, 600);
    std::printf ("decoding + scaling to the player's 1068 x 600, 1 thread: %6.1f frames/s = %5.2f x the clip's rate\n", scaled, scaled / rate);

    const auto autoThreads = decodingRate (clip, 0, frames);
    std::printf ("decoding + conversion to images, chosen threads: %6.1f frames/s = %5.2f x the clip's rate\n", autoThreads, autoThreads / rate);

    for (const auto threads : { 0, 1 })
    {
        const auto times = seekTimes (clip, threads);
        std::printf ("seek while paused to the new frame on show (%s, %zu seeks): median %.1f ms, 90th percentile %.1f ms, max %.1f ms%s\n",
                     threads == 0 ? "chosen threads" : "1 thread", times.size(), median (times), percentile (times, 0.9),
                     times.empty() ? 0.0 : *std::max_element (times.begin(), times.end()),
                     threads == 0 ? " (target: median < 100 ms)" : "");
    }

    std::printf ("drawing one frame scaled into a 1068 x 642 view: median %.1f ms\n", drawTime (clip));

    const auto shown = framesShownWhilePlaying (clip, 3.0);
    std::printf ("real-time playback for 3 s: %d frames shown = %.1f per s (clip: %.3g)\n", shown, shown / 3.0, rate);
    return 0;
}
