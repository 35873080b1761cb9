// What the user waits for after each edit on the player page, and what the page costs in time and
// memory around it. The page runs without a window, over the real kernel, the first demo universe
// and clips that ffmpeg generates:
//   - the edits (reshuffle, brand melody, type change, move, add, remove, undo, redo, open) on
//     videos of 1, 3 and 10 minutes, and of 10 minutes cut into 49 sections: each span runs from
//     the edit's call until the render is done, the waveform and the section views have followed
//     (every message the edit posted has been delivered) and the page has painted what it asked
//     to repaint into an image, as a window would; median and 90th percentile, split into the
//     engine (arranging and rendering, up to the last render notice), the page's handling of the
//     render notices (the waveform, the undo copy, the debug view), the views' work after them,
//     the posted messages and the paint;
//   - the first render after an import at 10 minutes, each in a fresh process, up to the painted
//     page, beside ffmpeg mixing the same events in the same run (one filter graph);
//   - the page's peak resident memory with a 1080p clip of 10 minutes open in the video player,
//     after 20 edits.
// Every case runs in a process of its own.
//
//   orlavo_app_bench [--runs N] [--fresh-runs N] [--clips DIR] [--only CASE]
//
// CASE is one of 1min, 3min, 10min, 10min-49, first-render, memory. The clips are kept in DIR
// (default: orlavo-app-bench-clips in the temporary folder) and made only when missing; the 1080p
// clip of 10 minutes takes ffmpeg a few minutes and about 1.2 GB. Run it from a Release build.

#include "backend/AlertPresenter.h"
#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/AlertBase.h"
#include "model/NameTables.h"
#include "model/SectionSettingsManager.h"
#include "platform/ProcessRunner.h"
#include "support/MessageLoop.h"
#include "tools/common/DemoClip.h"
#include "tools/common/DemoProject.h"
#include "tools/render-bench/FfmpegMix.h"
#include "ui/player/PlayerPage.h"
#include "ui/timeline/ScoreView.h"
#include "ui/timeline/SectionView.h"
#include "ui/timeline/TimelineGeometry.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace orlavo
{
namespace
{

constexpr int pageWidth = 1440;
constexpr int pageHeight = 900;

struct EditCase
{
    const char* name;
    int seconds;
    int sections; // 0: the default layout
    double targetMs;
};

const EditCase editCases[] = {
    { "1min", 60, 0, 16.0 },
    { "3min", 180, 0, 16.0 },
    { "10min", 600, 0, 50.0 },
    { "10min-49", 600, 49, 50.0 },
};

constexpr int firstRenderSeconds = 600;
constexpr double firstRenderTarget = 0.1; // of ffmpeg's time
constexpr int memoryEdits = 20;
constexpr double memoryTargetMiB = 420.0;

using Clock = std::chrono::steady_clock;

double msBetween (Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli> (to - from).count();
}

double quantile (std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto n = values.size();

    if (q == 0.5)
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);

    return values[std::min (n - 1, static_cast<size_t> (q * static_cast<double> (n)))];
}

double median (const std::vector<double>& values)
{
    return quantile (values, 0.5);
}

std::string loadAverage()
{
    std::ifstream in ("/proc/loadavg");
    double one = 0.0, five = 0.0, fifteen = 0.0;
    in >> one >> five >> fifteen;
    char text[96];
    std::snprintf (text, sizeof (text), "load average %.2f, %.2f, %.2f on %d cores", one, five, fifteen,
                   juce::SystemStats::getNumCpus());
    return text;
}

double peakMiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_maxrss) / 1024.0; // KiB on Linux
}

double residentMiB()
{
    std::ifstream in ("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Delivers every message posted before the call and gives the time at which the last of them had
// run (a marker posted now runs after them).
Clock::time_point deliverPosted()
{
    auto arrived = std::make_shared<std::optional<Clock::time_point>>();
    juce::MessageManager::callAsync ([arrived]
                                     {
                                         *arrived = Clock::now();
                                     });
    test::pumpUntil ([&arrived]
                     {
                         return arrived->has_value();
                     });
    return arrived->value_or (Clock::now());
}

// Set on the page as its cached image: collects what the page and its children ask to repaint,
// which a window's peer would paint at its next frame.
class DirtyRegion final : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}

    bool invalidateAll() override
    {
        everything = true;
        return false;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        region.add (area);
        return false;
    }

    void releaseResources() override {}

    // What must be painted since the last call, within the bounds.
    juce::RectangleList<int> take (juce::Rectangle<int> bounds)
    {
        auto result = everything ? juce::RectangleList<int> (bounds) : region;
        result.clipTo (bounds);
        region.clear();
        everything = false;
        return result;
    }

private:
    juce::RectangleList<int> region;
    bool everything = false;
};

// Stands between the kernel and the page: times the page's handling of each render notice (the
// waveform, the undo copy, the debug view) and notes when the last notice came, which is when
// the engine's part of an edit ended.
class NoticeTimer final : public AudioKernelDelegate
{
public:
    explicit NoticeTimer (AudioKernelDelegate& pageToUse)
        : page (pageToUse)
    {}

    void songDidRender (bool pushSnapshot) override
    {
        const auto start = Clock::now();
        lastNotice = start;
        handlingBefore = handling;
        page.songDidRender (pushSnapshot);
        handling += msBetween (start, Clock::now());
    }

    void reset()
    {
        lastNotice.reset();
        handling = handlingBefore = 0.0;
    }

    AudioKernelDelegate& page;
    std::optional<Clock::time_point> lastNotice;
    double handling = 0.0; // all notices
    double handlingBefore = 0.0; // the notices before the last
};

class PrintingAlertPresenter final : public AlertPresenter
{
public:
    void presentWarning (const juce::String& title, const juce::String& message) override
    {
        std::fprintf (stderr, "app-bench: %s %s\n", title.toRawUTF8(), message.toRawUTF8());
        failed = true;
    }

    bool failed = false;
};

class NoSaves final : public PlayerPageDelegate
{
public:
    void saveRequested() override {}
};

// The clip of the given size and length in the clips folder, made by ffmpeg when missing (into a
// file beside it first, so that a run cut short leaves no broken clip).
juce::File demoClip (const juce::File& folder, int width, int height, int seconds)
{
    folder.createDirectory();
    const auto name = "testsrc2-" + std::to_string (width) + "x" + std::to_string (height) + "-" + std::to_string (seconds) + "s";
    const auto clip = folder.getChildFile (name + ".mp4");

    if (clip.existsAsFile())
        return clip;

    std::printf ("making a %d x %d clip of %d s with ffmpeg...\n", width, height, seconds);
    std::fflush (stdout);
    const auto partial = folder.getChildFile (name + ".partial.mp4");
    const auto made = makeDemoClip (partial.getFullPathName().toStdString(), width, height, seconds);

    if (! made.succeeded() || ! partial.moveFileTo (clip))
    {
        std::fprintf (stderr, "app-bench: ffmpeg could not make the clip (%s)\n%s", made.describe().c_str(), made.output.c_str());
        partial.deleteFile();
        return {};
    }

    return clip;
}

// The player page as the application makes it, 1440 × 900 and without a window, over the real
// kernel and the first demo universe.
class PageWorld
{
public:
    bool setUp (const juce::File& universes)
    {
        if (! loadDemoUniverse (assets, universes, reporter))
        {
            std::fprintf (stderr, "app-bench: cannot read the demo universes in %s\n", universes.getFullPathName().toRawUTF8());
            return false;
        }

        manager.setPackageId (assets.getCurrentPackage()->id);
        page = std::make_unique<PlayerPage> (&delegate, &assets, &kernel, &manager, &client, alerts);
        page->setSize (pageWidth, pageHeight);
        page->setVisible (true);
        dirty = new DirtyRegion();
        page->setCachedComponentImage (dirty);
        notices = std::make_unique<NoticeTimer> (*page);
        kernel.setDelegate (notices.get());
        return true;
    }

    ~PageWorld()
    {
        kernel.setDelegate (nullptr);
        page.reset();
        deliverPosted();
        assetFolder.deleteRecursively();
    }

    // Puts the clip on show in the video player, as an import does before its sections are laid
    // out; the project takes it as its video.
    bool showClip (const juce::File& clip)
    {
        bool loaded = false;
        page->getVideoPlayer().loadVideo (juce::URL (clip), [&loaded]
                                          {
                                              loaded = true;
                                          });

        if (! test::pumpUntil ([&]
                               {
                                   return loaded || alerts.failed;
                               })
            || ! loaded)
        {
            std::fprintf (stderr, "app-bench: the clip did not load\n");
            return false;
        }

        manager.setVideoUrl (juce::URL (clip));
        return true;
    }

    // The rest of the import: the video already on show, the page lays out its sections and
    // renders the new piece (the completion of PlayerPage::loadVideo runs at once).
    void layOutImport() { page->loadVideo (false, true); }

    // The sections cut into the given number and the piece arranged afresh for them, as an import
    // into a project of that layout renders it.
    void cutInto (int sections)
    {
        layOutDemoSections (manager, manager.getTempo(), manager.getDuration(), sections);
        manager.getScore()->clear();
        page->loadVideo (true, true);
    }

    // What a window would paint now, painted into the image; returns the time it took.
    double paintDirty()
    {
        const auto region = dirty->take (page->getLocalBounds());
        const auto start = Clock::now();

        if (! region.isEmpty())
        {
            juce::Graphics g (image);
            g.reduceClipRegion (region);
            page->paintEntireComponent (g, false);
        }

        return msBetween (start, Clock::now());
    }

    // Lets earlier work settle: posted messages delivered, the repaints they asked for painted.
    void settle()
    {
        deliverPosted();
        paintDirty();
    }

    ScoreView& scoreView() { return page->getVideoPlayer().getTransport().getSlider().getScoreView(); }

    AlertBase reporter;
    BackendClient client { "http://127.0.0.1:9/" };
    juce::File assetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-app-bench-assets", "");
    AssetManager assets { client, assetFolder };
    AudioKernel kernel;
    SectionSettingsManager manager { &assets };
    PrintingAlertPresenter alerts;
    NoSaves delegate;
    std::unique_ptr<PlayerPage> page;
    std::unique_ptr<NoticeTimer> notices;
    DirtyRegion* dirty = nullptr; // owned by the page
    juce::Image image { juce::Image::RGB, pageWidth, pageHeight, true };
};

// An edit's span: its call, in which the engine arranges and renders (up to the last render
// notice), the page handles the notices (waveform, undo copy) and the views follow; then the
// messages it posted; then the paint.
struct Span
{
    double call = 0.0;
    double engine = 0.0;
    double notices = 0.0;
    double posted = 0.0;
    double paint = 0.0;

    double total() const { return call + posted + paint; }
    double views() const { return std::max (0.0, call - engine - notices); }
};

// One edit timed from its call until the page has painted.
Span timeEdit (PageWorld& world, const std::function<void()>& edit)
{
    world.settle();
    world.notices->reset();
    Span span;
    const auto start = Clock::now();
    edit();
    const auto called = Clock::now();
    const auto delivered = deliverPosted();
    span.call = msBetween (start, called);
    span.engine = world.notices->lastNotice.has_value() ? msBetween (start, *world.notices->lastNotice) - world.notices->handlingBefore : 0.0;
    span.engine = std::max (0.0, span.engine);
    span.notices = world.notices->handling;
    span.posted = msBetween (called, delivered);
    span.paint = world.paintDirty();
    return span;
}

// The edits of the player page, each as the page's own controls start it; the section edited is
// the Climax of the default layout, or the middle one of many.
class Edits
{
public:
    explicit Edits (PageWorld& worldToUse)
        : world (worldToUse),
          manager (worldToUse.manager),
          page (*worldToUse.page)
    {
        edited = manager.getSectionCount() > 5 ? manager.getSectionCount() / 2 : 2;
    }

    TimeMarker* section() { return manager.getSection (edited); }

    // The section settings pop-up's reshuffle button.
    void reshuffle() { page.reshuffleSection (section()); }

    // Its brand-melody switch, turned the other way each time.
    void brandMelody() { page.setUsesTheme (! section()->usesTheme, section()); }

    // Its type menu: Climax and Build Up in turn.
    void typeChange() { page.setSectionType (section()->type == climaxType ? buildUpType : climaxType, section()); }

    // The section's left edge dragged one beat later, or back, and released.
    void move()
    {
        auto& view = *world.scoreView().getSectionView (edited);
        const auto beats = static_cast<int32_t> (std::lround (totalBeats (section()->scoreTime)));
        const auto target = scoreTimeFromBeats (beats + (movedLater ? -1 : 1));
        movedLater = ! movedLater;
        world.scoreView().sectionEdgeDragged (&view, false, positionOfSectionStart (target, manager.getTempo(), manager.getDuration()), true);
    }

    // The "+" button with the playhead in the middle of the section: splits it.
    void add()
    {
        const auto start = toSeconds (section()->scoreTime, manager.getTempo());
        const auto next = edited + 1 < manager.getSectionCount() ? toSeconds (manager.getSection (edited + 1)->scoreTime, manager.getTempo())
                                                                 : manager.getDuration();
        auto& transport = page.getVideoPlayer().getTransport();
        transport.setPosition (0.5 * (start + next));
        transport.getAddButton().onClick();
    }

    // The remove-section pop-up's "Remove" on the section after the edited one (the one add made).
    void remove() { page.getEditor().removeSection (manager.getSection (edited + 1)); }

    // Edit > Undo and Edit > Redo, as the application runs them.
    void undo()
    {
        if (manager.undo())
            restore (false);
    }

    void redo()
    {
        if (manager.redo())
            restore (false);
    }

    // File > Open of a saved project over the same video, as the application runs it once the
    // file is read.
    void open (const nlohmann::json& saved)
    {
        if (manager.loadFromJson (saved).failed())
            return;

        manager.clearHistory();
        restore (true);
    }

private:
    void restore (bool snapshot)
    {
        page.pausePlayback();
        page.showCurrentPackageName();
        page.loadVideo (true, snapshot);
    }

    PageWorld& world;
    SectionSettingsManager& manager;
    PlayerPage& page;
    int edited = 2;
    bool movedLater = false;
};

struct EditKind
{
    const char* name;
    std::function<void()> before; // untimed, before each timed run
    std::function<void()> edit;
    std::function<void()> after = {}; // untimed, after each timed run
};

int runEditCase (const EditCase& editCase, const juce::File& universes, const juce::File& clips, int runs)
{
    const auto clip = demoClip (clips, 640, 360, editCase.seconds);

    if (clip == juce::File())
        return 1;

    PageWorld world;

    if (! world.setUp (universes) || ! world.showClip (clip))
        return 1;

    world.layOutImport();

    if (editCase.sections > 0)
        world.cutInto (editCase.sections);

    world.settle();

    if (world.manager.getSectionCount() < 3 || world.kernel.getMainSong() == nullptr)
    {
        std::fprintf (stderr, "app-bench: the page laid out no piece\n");
        return 1;
    }

    Edits edits (world);
    auto& manager = world.manager;
    nlohmann::json saved;

    const EditKind kinds[] = {
        { "reshuffle", {}, [&]
          {
              edits.reshuffle();
          } },
        { "brand melody", {}, [&]
          {
              edits.brandMelody();
          } },
        { "type change", {}, [&]
          {
              edits.typeChange();
          } },
        { "move", {}, [&]
          {
              edits.move();
          } },
        { "add", {}, [&]
          {
              edits.add();
          },
          [&]
          {
              edits.remove();
          } },
        { "remove", [&]
          {
              edits.add();
          },
          [&]
          {
              edits.remove();
          } },
        { "undo", [&]
          {
              edits.reshuffle();
          },
          [&]
          {
              edits.undo();
          } },
        { "redo", [&]
          {
              edits.reshuffle();
              edits.undo();
          },
          [&]
          {
              edits.redo();
          } },
        { "open", [&]
          {
              saved = manager.toJson();
              edits.reshuffle();
          },
          [&]
          {
              edits.open (saved);
          } },
    };

    const auto events = manager.getScore()->events.size();
    std::printf ("\n%s: %d s video, %d sections, %zu events, tempo %.0f, %s at %.0f Hz; %d runs each, %s\n", editCase.name,
                 editCase.seconds, manager.getSectionCount(), events, manager.getTempo(),
                 world.kernel.getNumChannels() == 2 ? "stereo" : "mono", world.kernel.getRate(), runs, loadAverage().c_str());
    std::printf ("  %-14s %9s %9s  %7s %7s %7s %7s %7s  %s\n", "edit", "median", "p90", "engine", "notice", "views", "posted",
                 "paint", "median / target");

    for (const auto& kind : kinds)
    {
        std::vector<double> totals, engine, notices, views, posted, paints;

        for (int run = 0; run < runs; ++run)
        {
            // An add between the removes, and a remove after each add, keep the section count.
            if (kind.before)
                kind.before();

            const auto span = timeEdit (world, kind.edit);
            totals.push_back (span.total());
            engine.push_back (span.engine);
            notices.push_back (span.notices);
            views.push_back (span.views());
            posted.push_back (span.posted);
            paints.push_back (span.paint);

            if (kind.after)
                kind.after();
        }

        std::printf ("  %-14s %6.1f ms %6.1f ms  %7.1f %7.1f %7.1f %7.1f %7.1f  %.2f of %.0f ms\n", kind.name, median (totals),
                     quantile (totals, 0.9), median (engine), median (notices), median (views), median (posted),
                     median (paints), median (totals) / editCase.targetMs, editCase.targetMs);
    }

    world.settle();
    juce::Graphics g (world.image);
    const auto fullStart = Clock::now();
    world.page->paintEntireComponent (g, false);
    std::printf ("  (for scale: one full paint of the page %.1f ms; peak memory %.0f MiB)\n", msBetween (fullStart, Clock::now()), peakMiB());
    std::fflush (stdout);
    return 0;
}

// One first render at 10 minutes in this fresh process, then ffmpeg mixing its events; prints one
// line for the parent: "first-render <ms> engine <ms> ... ffmpeg <ms> events <n>".
int runFirstRender (const juce::File& universes, const juce::File& clips)
{
    const auto clip = demoClip (clips, 640, 360, firstRenderSeconds);

    if (clip == juce::File())
        return 1;

    PageWorld world;

    if (! world.setUp (universes) || ! world.showClip (clip))
        return 1;

    world.settle();
    const auto span = timeEdit (world, [&]
                                {
                                    world.layOutImport();
                                });
    const auto& events = world.manager.getScore()->events;

    if (world.kernel.getMainSong() == nullptr || events.empty())
    {
        std::fprintf (stderr, "app-bench: the page rendered no piece\n");
        return 1;
    }

    const auto output = juce::File::createTempFile (".raw");
    const auto rate = world.kernel.getRate();
    const auto command = ffmpegMixCommand (events, world.manager.getTempo(), rate,
                                           static_cast<int64_t> (std::ceil (rate * firstRenderSeconds)),
                                           output.getFullPathName().toStdString());
    const auto start = Clock::now();
    const auto mixed = runProcess (command, { ChildOutput::discard, ChildOutput::inherit, {} });
    const auto ffmpeg = msBetween (start, Clock::now());
    output.deleteFile();

    if (! mixed.succeeded())
    {
        std::fprintf (stderr, "app-bench: ffmpeg failed (%s)\n", mixed.describe().c_str());
        return 1;
    }

    std::printf ("first-render %.3f engine %.3f notice %.3f views %.3f posted %.3f paint %.3f ffmpeg %.3f events %zu\n",
                 span.total(), span.engine, span.notices, span.views(), span.posted, span.paint, ffmpeg, events.size());
    return 0;
}

// Peak memory with the 1080p clip of 10 minutes open: its import, frames on show at several
// places, and 20 edits.
int runMemory (const juce::File& universes, const juce::File& clips)
{
    const auto clip = demoClip (clips, 1920, 1080, firstRenderSeconds);

    if (clip == juce::File())
        return 1;

    PageWorld world;

    if (! world.setUp (universes) || ! world.showClip (clip))
        return 1;

    world.layOutImport();
    world.settle();

    Edits edits (world);
    auto& player = world.page->getVideoPlayer();
    auto& view = player.getVideoView();
    const auto saved = world.manager.toJson();
    const std::function<void()> cycle[] = {
        [&]
        {
            edits.reshuffle();
        },
        [&]
        {
            edits.brandMelody();
        },
        [&]
        {
            edits.typeChange();
        },
        [&]
        {
            edits.move();
        },
        [&]
        {
            edits.add();
        },
        [&]
        {
            edits.remove();
        },
        [&]
        {
            edits.undo();
        },
        [&]
        {
            edits.redo();
        },
        [&]
        {
            edits.open (saved);
        },
    };

    for (int i = 0; i < memoryEdits; ++i)
    {
        cycle[static_cast<size_t> (i) % std::size (cycle)]();
        world.settle();

        // A frame from somewhere else in the video on show after each edit.
        const auto seconds = std::fmod (29.0 * (i + 1), firstRenderSeconds - 1.0);
        player.seekVideo (static_cast<float> (seconds));
        test::pumpUntil ([&]
                         {
                             return std::abs (view.getCurrentFrame().time - seconds) < 0.05;
                         });
        player.timerCallback();
        world.settle();
    }

    const auto* song = world.kernel.getMainSong();
    const auto trackMiB = song != nullptr ? static_cast<double> (song->getLength() * static_cast<uint64_t> (song->getNumChannels()) * sizeof (float)) / (1024.0 * 1024.0) : 0.0;
    const auto frame = view.getCurrentFrame().image;
    std::printf ("\nmemory: 1920 x 1080 clip of %d s open, %d edits, %s\n", firstRenderSeconds, memoryEdits, loadAverage().c_str());
    std::printf ("  peak resident memory        %8.1f MiB   %.2f of %.0f MiB\n", peakMiB(), peakMiB() / memoryTargetMiB, memoryTargetMiB);
    std::printf ("  resident now                %8.1f MiB\n", residentMiB());
    std::printf ("  of which the track          %8.1f MiB, decoded samples cached %.1f MiB; frame on show %d x %d\n", trackMiB,
                 static_cast<double> (world.kernel.getSampleCache().getBytes()) / (1024.0 * 1024.0), frame.getWidth(), frame.getHeight());
    std::fflush (stdout);
    return 0;
}

struct Options
{
    int runs = 15;
    int freshRuns = 5;
    juce::File universes { ORLAVO_DEMO_UNIVERSES_DIR };
    juce::File clips = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orlavo-app-bench-clips");
    std::string only;
};

std::vector<std::string> childArguments (const std::string& self, const Options& options, const std::string& only)
{
    return { self, "--runs", std::to_string (options.runs), "--universes", options.universes.getFullPathName().toStdString(),
             "--clips", options.clips.getFullPathName().toStdString(), "--only", only };
}

// The first renders, each in a process of its own; prints their medians beside ffmpeg's.
int firstRenders (const std::string& self, const Options& options)
{
    std::vector<double> totals, engine, notices, views, posted, paints, ffmpeg;
    size_t events = 0;

    for (int run = 0; run < options.freshRuns; ++run)
    {
        const auto result = runProcess (childArguments (self, options, "first-render-once"), { ChildOutput::capture, ChildOutput::inherit, {} });
        const auto line = result.output.find ("first-render ");
        double t = 0, e = 0, n = 0, v = 0, p = 0, pa = 0, f = 0;

        if (! result.succeeded() || line == std::string::npos
            || std::sscanf (result.output.c_str() + line,
                            "first-render %lf engine %lf notice %lf views %lf posted %lf paint %lf ffmpeg %lf events %zu", &t, &e,
                            &n, &v, &p, &pa, &f, &events)
                   != 8)
        {
            std::fprintf (stderr, "app-bench: first render: %s\n%s", result.describe().c_str(), result.output.c_str());
            return 1;
        }

        totals.push_back (t);
        engine.push_back (e);
        notices.push_back (n);
        views.push_back (v);
        posted.push_back (p);
        paints.push_back (pa);
        ffmpeg.push_back (f);
    }

    std::printf ("\nfirst render: %d s video, the import's layout to the painted page, %zu events; medians of %d fresh processes, %s\n",
                 firstRenderSeconds, events, options.freshRuns, loadAverage().c_str());
    std::printf ("  first render                %8.1f ms (engine %.1f, notice %.1f, views %.1f, posted %.1f, paint %.1f)\n",
                 median (totals), median (engine), median (notices), median (views), median (posted), median (paints));
    std::printf ("  ffmpeg, same events         %8.1f ms\n", median (ffmpeg));
    std::printf ("  first render / ffmpeg       %8.3f     target %.2f\n", median (totals) / median (ffmpeg), firstRenderTarget);
    std::fflush (stdout);
    return 0;
}

} // namespace
} // namespace orlavo

int main (int argc, char** argv)
{
    using namespace orlavo;

    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        if (arg == "--runs" && i + 1 < argc)
            options.runs = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--fresh-runs" && i + 1 < argc)
            options.freshRuns = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--universes" && i + 1 < argc)
            options.universes = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--clips" && i + 1 < argc)
            options.clips = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--only" && i + 1 < argc)
            options.only = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: orlavo_app_bench [--runs N] [--fresh-runs N] [--clips DIR] [--only CASE]\n");
            return 2;
        }
    }

    if (! runProcess ({ "ffmpeg", "-version" }).succeeded())
    {
        std::fprintf (stderr, "app-bench: ffmpeg is needed on the PATH\n");
        return 1;
    }

    const auto self = juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName().toStdString();

    if (! options.only.empty())
    {
        if (options.only == "first-render")
            return firstRenders (self, options);

        juce::ScopedJuceInitialiser_GUI juce;

        if (options.only == "first-render-once")
            return runFirstRender (options.universes, options.clips);

        if (options.only == "memory")
            return runMemory (options.universes, options.clips);

        for (const auto& editCase : editCases)
            if (options.only == editCase.name)
                return runEditCase (editCase, options.universes, options.clips, options.runs);

        std::fprintf (stderr, "app-bench: no case %s\n", options.only.c_str());
        return 2;
    }

    int status = 0;

    for (const auto& editCase : editCases)
    {
        const auto result = runProcess (childArguments (self, options, editCase.name), { ChildOutput::inherit, ChildOutput::inherit, {} });

        if (! result.succeeded())
        {
            std::fprintf (stderr, "app-bench: %s: %s\n", editCase.name, result.describe().c_str());
            status = 1;
        }
    }

    status = std::max (status, firstRenders (self, options));
    const auto memory = runProcess (childArguments (self, options, "memory"), { ChildOutput::inherit, ChildOutput::inherit, {} });

    if (! memory.succeeded())
    {
        std::fprintf (stderr, "app-bench: memory: %s\n", memory.describe().c_str());
        status = 1;
    }

    return status;
}
