// What a user waits for after each edit: builds a project from a demo audio universe as the app
// does (the default layout over a video of 1, 3 and 10 minutes, and a 10-minute video cut into
// 49 sections), drives the AudioKernel through the app's own sequences, and prints for each
// length the median times of the first render after an import, open, undo and redo, a
// reshuffle, a brand-melody switch and a type change, the peak memory, and the ratio of the
// first render to one ffmpeg filter graph mixing the same events. Every length runs in a process
// of its own, so that its peak memory is its own.
//
// The largest case is the largest project the project limits let open, over the 10-minute video:
// as many sections as the limits take (one every 2 beats while the video holds them, the rest on
// its last beat), arranged as an import arranges them; it prints the open (the saved file read
// within the limits and rendered unchanged) and the first edit (a section added: the parts
// rebuilt and the piece rendered again) beside the same for the 10-minute default layout.
//
// Six cases run only when named. Four read and write project files: "lists" times the open of
// crafted files whose lists are written as arrays and as objects; "nesting" opens files of nesting
// alone, each in a child process, printing the time to the refusal and the child's peak memory,
// and how long a read runs on once it is stopped; "save-sizes" arranges 30,000 and as many
// sections as the limits take over the 10-minute video, saves them through the project
// controller and opens the saved files again, printing sizes, times and whether each opened;
// "addresses" opens projects whose video address is up to a megabyte of "&" (and other shapes the
// framework's URL parsing takes apart at the square of their length) beside that parsing. Two go
// through the player page itself, without a window, over a 60-second clip: "crafted" opens the
// largest projects a file can hold (sections spread to the bound or all at 0, one-off events piled
// on one beat, parts with full lists of sample ids) and adds a section to each, beside the default
// layout; "clicks" clicks a section body with every section at 0, for each count of --clicks,
// beside the same click over five sections. --project keeps the crafted projects whose names
// contain its text.
//
//   orlavo_edit_bench [--runs N] [--ffmpeg-runs N] [--universes DIR] [--only CASE] [--sections N]
//                     [--clicks N,N,...] [--project TEXT]
//
// CASE is one of 1min, 3min, 10min, 10min-49, largest, lists, nesting, save-sizes, addresses, crafted,
// clicks;
// --ffmpeg-runs 0 leaves ffmpeg out; --sections gives the largest case fewer sections than the
// limits take. Run it from a Release build.

#include "app/ProjectFile.h"
#include "engine/AudioKernel.h"
#include "engine/AudioKernelDelegate.h"
#include "model/AlertBase.h"
#include "model/AssetLibrary.h"
#include "model/NameTables.h"
#include "model/ProjectLimits.h"
#include "model/SectionSettingsManager.h"
#include "platform/Diagnostics.h"
#include "platform/ProcessRunner.h"
#include "tools/common/DemoProject.h"
#include "tools/edit-bench/CraftedProjects.h"
#include "tools/edit-bench/ProjectFileBench.h"
#include "tools/render-bench/FfmpegMix.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace orlavo
{
namespace
{

constexpr double rate = 44100.0;

struct BenchCase
{
    const char* name;
    double seconds;
    int sections; // 0: the default layout
};

const BenchCase benchCases[] = {
    { "1min", 60.0, 0 },
    { "3min", 180.0, 0 },
    { "10min", 600.0, 0 },
    { "10min-49", 600.0, 49 },
};

using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

double timeMs (const std::function<void()>& action)
{
    const auto start = Clock::now();
    action();
    return millisecondsSince (start);
}

// The page's side of a render: a render that asks for it records the project in the history.
struct SnapshotTaker final : public AudioKernelDelegate
{
    explicit SnapshotTaker (SectionSettingsManager& managerToUse)
        : manager (managerToUse)
    {}

    void songDidRender (bool pushSnapshot) override
    {
        if (pushSnapshot)
            manager.snapshot();
    }

    SectionSettingsManager& manager;
};

double peakMiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0; // KiB on Linux
}

int runCase (const BenchCase& benchCase, const juce::File& universes, int runs, int ffmpegRuns)
{
    AlertBase reporter;
    AssetLibrary library;

    if (! loadDemoUniverse (library, universes, reporter))
    {
        std::fprintf (stderr, "edit-bench: cannot read the demo universes in %s\n", universes.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto& package = *library.getCurrentPackage();
    const auto tempo = (double) package.tempo;
    const auto duration = benchCase.seconds;

    SectionSettingsManager manager (&library);
    manager.setTempo (tempo);
    manager.setDuration (duration);
    layOutDemoSections (manager, tempo, duration, benchCase.sections);

    AudioKernel kernel;
    kernel.setFormat (2, rate);
    SnapshotTaker snapshots (manager);
    kernel.setDelegate (&snapshots);

    const auto sectionCount = manager.getSectionCount();
    // The section edited: the Climax of the default layout, or one section of 49 (2 % of the piece).
    const auto edited = benchCase.sections > 0 ? sectionCount / 2 : 2;

    auto markers = [&]
    {
        return manager.getTimeMarkerValues();
    };
    auto importVideo = [&]
    {
        *manager.getScore() = {};
        kernel.createMainSong (library, duration, markers(), manager.getScore(), true);
    };

    // First render after an import: a new arrangement and its whole render into fresh memory (no
    // piece before it), with nothing decoded yet, and with the universe's samples decoded by an
    // earlier render (an import after another video, or after auditioning the universe).
    std::vector<double> first, firstDecoded;

    for (int run = 0; run < runs; ++run)
    {
        Score none;
        kernel.createMainSong (library, 0.0, {}, &none, false);
        kernel.getSampleCache().clear();
        first.push_back (timeMs (importVideo));
        kernel.createMainSong (library, 0.0, {}, &none, false);
        firstDecoded.push_back (timeMs (importVideo));
    }

    const auto events = manager.getScore()->events;

    // One reshuffle, so that undo and redo have two different arrangements to go between.
    manager.clearHistory();
    manager.snapshot();
    kernel.reshuffleSection (library, markers(), edited);

    std::vector<double> undoRedo;

    for (int run = 0; run < runs; ++run)
    {
        const auto restore = [&] (bool undo)
        {
            if (undo ? manager.undo() : manager.redo())
                kernel.createMainSong (library, duration, markers(), manager.getScore(), false);
        };

        undoRedo.push_back (timeMs ([&]
                                    {
                                        restore (true);
                                    }));
        undoRedo.push_back (timeMs ([&]
                                    {
                                        restore (false);
                                    }));
    }

    // Open: the saved project read back and rendered unchanged, after another piece played.
    const auto saved = manager.toJson();
    std::vector<double> open;

    for (int run = 0; run < runs; ++run)
    {
        Score other;
        kernel.createMainSong (library, 4.0, { *manager.getSection (0) }, &other, false);
        open.push_back (timeMs ([&]
                                {
                                    if (manager.loadFromJson (saved).wasOk())
                                        kernel.createMainSong (library, duration, markers(), manager.getScore(), false);
                                }));
    }

    std::vector<double> reshuffle, melody, type;

    for (int run = 0; run < runs; ++run)
        reshuffle.push_back (timeMs ([&]
                                     {
                                         kernel.reshuffleSection (library, markers(), edited);
                                     }));

    for (int run = 0; run < runs; ++run)
        melody.push_back (timeMs ([&]
                                  {
                                      auto* marker = manager.getSection (edited);
                                      marker->usesTheme = ! marker->usesTheme;
                                      kernel.rebuildAll (library, markers(), true);
                                  }));

    for (int run = 0; run < runs; ++run)
        type.push_back (timeMs ([&]
                                {
                                    auto* marker = manager.getSection (edited);
                                    marker->type = marker->type == climaxType ? buildUpType : climaxType;
                                    kernel.rebuildAll (library, markers(), false);
                                    kernel.reshuffleSection (library, markers(), edited);
                                }));

    const auto peak = peakMiB();
    const auto cached = (double) kernel.getSampleCache().getBytes() / (1024.0 * 1024.0);

    // ffmpeg mixing the events of the first render.
    std::vector<double> ffmpeg;
    const auto output = juce::File::createTempFile (".raw");

    for (int run = 0; run < ffmpegRuns; ++run)
    {
        bool ok = false;
        const auto command = ffmpegMixCommand (events, tempo, rate, (int64_t) std::ceil (rate * duration),
                                               output.getFullPathName().toStdString());
        ffmpeg.push_back (timeMs ([&]
                                  {
                                      ok = runProcess (command, { ChildOutput::discard, ChildOutput::inherit, {} }).succeeded();
                                  }));

        if (! ok)
        {
            std::fprintf (stderr, "edit-bench: ffmpeg failed\n");
            output.deleteFile();
            return 1;
        }
    }

    output.deleteFile();

    std::printf ("\n%s: %.0f s video, %d sections, %zu events, tempo %.0f, stereo at %.0f Hz; medians of %d runs "
                 "(%d for ffmpeg)\n",
                 benchCase.name, duration, sectionCount, events.size(), tempo, rate, runs, ffmpegRuns);
    std::printf ("  first render after an import  %8.1f ms (%.1f ms with the samples decoded before)\n", median (first),
                 median (firstDecoded));
    std::printf ("  open                          %8.1f ms\n", median (open));
    std::printf ("  undo / redo                   %8.1f ms\n", median (undoRedo));
    std::printf ("  reshuffle (section %d)         %8.1f ms\n", edited, median (reshuffle));
    std::printf ("  brand-melody switch           %8.1f ms\n", median (melody));
    std::printf ("  type change                   %8.1f ms\n", median (type));
    std::printf ("  peak memory (RSS)             %8.1f MiB (decoded samples cached: %.1f MiB)\n", peak, cached);
    if (! ffmpeg.empty())
        std::printf ("  ffmpeg, same events           %8.1f ms   first render / ffmpeg %.3f\n", median (ffmpeg),
                     median (first) / median (ffmpeg));
    std::fflush (stdout);
    return 0;
}

struct OpenAndEdit
{
    int sections = 0;
    size_t events = 0;
    size_t bytes = 0; // of the saved file
    double open = 0.0;
    double edit = 0.0;
};

// Arranges the project as an import does, saves it, and times its open and its first edit.
OpenAndEdit timeOpenAndFirstEdit (AssetLibrary& library, SectionSettingsManager& manager, double duration, int runs)
{
    AudioKernel kernel;
    kernel.setFormat (2, rate);
    SnapshotTaker snapshots (manager);
    kernel.setDelegate (&snapshots);

    *manager.getScore() = {};
    kernel.createMainSong (library, duration, manager.getTimeMarkerValues(), manager.getScore(), true);
    const auto saved = manager.toJson();
    const auto limits = projectLimits();

    OpenAndEdit result;
    result.sections = manager.getSectionCount();
    result.events = manager.getScore()->events.size();
    result.bytes = saved.dump().size();
    std::vector<double> open, edit;

    for (int run = 0; run < runs; ++run)
    {
        Score other;
        kernel.createMainSong (library, 4.0, {}, &other, false);
        bool opened = false;
        open.push_back (timeMs ([&]
                                {
                                    opened = manager.loadFromJson (saved, &limits).wasOk();

                                    if (opened)
                                        kernel.createMainSong (library, duration, manager.getTimeMarkerValues(), manager.getScore(), true);
                                }));

        if (! opened)
        {
            std::fprintf (stderr, "edit-bench: the project was refused at open\n");
            return {};
        }

        edit.push_back (timeMs ([&]
                                {
                                    manager.addSectionAt (duration / 3.0);
                                    kernel.rebuildAll (library, manager.getTimeMarkerValues(), true);
                                }));
    }

    result.open = median (open);
    result.edit = median (edit);
    kernel.setDelegate (nullptr);
    return result;
}

// Loads the demo universes into the library, saying so when they cannot be read.
bool loadUniverses (AssetLibrary& library, const juce::File& universes)
{
    AlertBase reporter;

    if (loadDemoUniverse (library, universes, reporter))
        return true;

    std::fprintf (stderr, "edit-bench: cannot read the demo universes in %s\n", universes.getFullPathName().toRawUTF8());
    return false;
}

// That many sections, one every 2 beats while the video holds them and the rest on its last beat.
void placeSectionsEveryTwoBeats (SectionSettingsManager& manager, size_t count, double tempo, double duration)
{
    manager.setTempo (tempo);
    manager.setDuration (duration);
    manager.getProject().clearSections();
    const auto lastBeat = static_cast<int32_t> (totalBeats (scoreTimeFromSeconds (tempo, duration))) - 1;

    for (size_t i = 0; i < count; ++i)
    {
        auto marker = makeTimeMarker (i == 0 ? startType : buildUpType, "");
        marker->scoreTime = scoreTimeFromBeats (std::min (static_cast<int32_t> (2 * i), lastBeat));
        manager.getProject().sections.push_back (std::move (marker)); // in order already
    }
}

int runLargest (const juce::File& universes, int runs, size_t sections)
{
    AssetLibrary library;

    if (! loadUniverses (library, universes))
        return 1;

    const auto tempo = (double) library.getCurrentPackage()->tempo;
    const auto duration = 600.0;
    const auto limits = projectLimits();

    SectionSettingsManager usual (&library);
    usual.setTempo (tempo);
    usual.setDuration (duration);
    layOutDemoSections (usual, tempo, duration, 0);
    const auto peer = timeOpenAndFirstEdit (library, usual, duration, runs);

    SectionSettingsManager largest (&library);
    const auto count = sections > 0 ? std::min (sections, limits.maxSections) : limits.maxSections;
    placeSectionsEveryTwoBeats (largest, count, tempo, duration);

    const auto measured = timeOpenAndFirstEdit (library, largest, duration, runs);

    if (measured.sections == 0 || peer.sections == 0)
        return 1;

    std::printf ("\nlargest: %.0f s video, tempo %.0f, stereo at %.0f Hz; medians of %d runs\n", duration, tempo, rate, runs);
    std::printf ("  10-minute default layout: %d sections, %zu events, %zu bytes; open %8.1f ms, first edit %8.1f ms\n",
                 peer.sections, peer.events, peer.bytes, peer.open, peer.edit);
    std::printf ("  %s: %d sections, %zu events, %zu bytes; open %8.1f ms, first edit %8.1f ms\n",
                 count == limits.maxSections ? "largest the limits allow" : "sections given          ", measured.sections,
                 measured.events, measured.bytes, measured.open, measured.edit);
    std::printf ("  largest / default         open %.1f, first edit %.1f\n", measured.open / peer.open, measured.edit / peer.edit);
    std::printf ("  peak memory (RSS)         %8.1f MiB\n", peakMiB());
    std::fflush (stdout);
    return 0;
}

// Arranges 30,000 sections and as many as the limits take (placeSectionsEveryTwoBeats) as an
// import does, saves the project and opens the saved file again.
int runSaveSizes (const juce::File& universes)
{
    AssetLibrary library;

    if (! loadUniverses (library, universes))
        return 1;

    const auto tempo = (double) library.getCurrentPackage()->tempo;
    const auto duration = 600.0;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-save-sizes", "");
    folder.createDirectory();
    const auto video = folder.getChildFile ("clip.mp4");
    video.replaceWithText ("the open does not read the video");

    std::printf ("\nsave-sizes: %.0f s video, tempo %.0f, saved and opened through the project controller\n", duration, tempo);

    for (const size_t count : { size_t (30000), projectLimits().maxSections })
    {
        SectionSettingsManager manager (&library);
        manager.setPackageId (library.getCurrentPackage()->id);
        manager.setVideoUrl (juce::URL (video));
        placeSectionsEveryTwoBeats (manager, count, tempo, duration);

        AudioKernel kernel;
        kernel.setFormat (2, rate);
        kernel.createMainSong (library, duration, manager.getTimeMarkerValues(), manager.getScore(), false);
        const auto events = manager.getScore()->events.size();

        const auto file = folder.getChildFile ("project.olvp");
        const auto saved = saveThroughController (library, manager, file);
        SectionSettingsManager reader (&library);
        const auto opened = saved.succeeded ? openThroughController (library, reader, file) : ProjectFileTrial {};

        std::printf ("  %6zu sections, %7zu events: save %-8s %11lld bytes in %7.1f ms; open %-8s in %8.1f ms\n", count, events,
                     saved.succeeded ? "written" : "refused", (long long) saved.bytes, saved.milliseconds, opened.succeeded ? "opened" : "refused",
                     opened.milliseconds);
        file.deleteFile();
    }

    std::printf ("  largest file open reads   %11lld bytes\n", (long long) maxProjectFileBytes (projectLimits()));
    std::printf ("  peak memory (RSS)         %8.1f MiB\n", peakMiB());
    std::fflush (stdout);
    folder.deleteRecursively();
    return 0;
}

} // namespace
} // namespace orlavo

int main (int argc, char** argv)
{
    using namespace orlavo;

    int runs = 7;
    int ffmpegRuns = 3;
    juce::File universes (ORLAVO_DEMO_UNIVERSES_DIR);
    std::string only;
    size_t sections = 0;
    std::vector<size_t> clicks { 5000, 10000, 20000, 25000, 97396 };
    juce::String project; // of the crafted ones: all

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        if (arg == "--runs" && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--ffmpeg-runs" && i + 1 < argc)
            ffmpegRuns = std::max (0, std::atoi (argv[++i]));
        else if (arg == "--universes" && i + 1 < argc)
            universes = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg == "--sections" && i + 1 < argc)
            sections = static_cast<size_t> (std::max (0, std::atoi (argv[++i])));
        else if (arg == "--project" && i + 1 < argc)
            project = argv[++i];
        else if (arg == "--clicks" && i + 1 < argc)
        {
            clicks.clear();

            for (const auto& count : juce::StringArray::fromTokens (argv[++i], ",", ""))
                clicks.push_back (static_cast<size_t> (std::max (1, count.getIntValue())));
        }
        else
        {
            std::fprintf (stderr, "usage: orlavo_edit_bench [--runs N] [--ffmpeg-runs N] [--universes DIR] [--only CASE] [--sections N] "
                                  "[--clicks N,N,...] [--project TEXT]\n");
            return 2;
        }
    }

    if (only == "lists" || only == "save-sizes" || only == "addresses" || only == "nesting")
    {
        juce::MessageManager::getInstance();
        setDiagnosticSink ([] (const std::string&) {}); // the refusals' diagnostic lines
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-crafted", "");
        folder.createDirectory();
        const auto result = only == "lists" ? runCraftedFiles (folder, runs) : only == "addresses" ? runAddresses (folder, runs)
                                                                           : only == "nesting"     ? runNestingFiles (folder)
                                                                                                   : runSaveSizes (universes);
        folder.deleteRecursively();
        juce::MessageManager::deleteInstance();
        return result;
    }

    if (only == "crafted" || only == "clicks")
    {
        juce::ScopedJuceInitialiser_GUI gui;
        return only == "crafted" ? runCraftedProjects (universes, runs, project) : runStackedClicks (universes, runs, clicks);
    }

    if (only == "largest")
    {
        juce::MessageManager::getInstance();
        const auto result = runLargest (universes, runs, sections);
        juce::MessageManager::deleteInstance();
        return result;
    }

    if (! only.empty())
    {
        for (const auto& benchCase : benchCases)
        {
            if (only == benchCase.name)
            {
                // The engine asserts that it renders on the message thread: this one.
                juce::MessageManager::getInstance();
                const auto result = runCase (benchCase, universes, runs, ffmpegRuns);
                juce::MessageManager::deleteInstance();
                return result;
            }
        }

        std::fprintf (stderr, "edit-bench: no case %s\n", only.c_str());
        return 2;
    }

    if (! runProcess ({ "ffmpeg", "-version" }).succeeded())
    {
        std::fprintf (stderr, "edit-bench: ffmpeg is needed on the PATH\n");
        return 1;
    }

    const auto self = juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName().toStdString();
    int status = 0;

    for (const auto& benchCase : benchCases)
    {
        const auto result = runProcess ({ self, "--runs", std::to_string (runs), "--ffmpeg-runs", std::to_string (ffmpegRuns),
                                          "--universes", universes.getFullPathName().toStdString(), "--only", benchCase.name },
                                        { ChildOutput::inherit, ChildOutput::inherit, {} });

        if (! result.succeeded())
        {
            std::fprintf (stderr, "edit-bench: %s: %s\n", benchCase.name, result.describe().c_str());
            status = 1;
        }
    }

    const auto largest = runProcess ({ self, "--runs", std::to_string (runs), "--universes", universes.getFullPathName().toStdString(),
                                       "--only", "largest" },
                                     { ChildOutput::inherit, ChildOutput::inherit, {} });

    if (! largest.succeeded())
    {
        std::fprintf (stderr, "edit-bench: largest: %s\n", largest.describe().c_str());
        status = 1;
    }

    return status;
}
