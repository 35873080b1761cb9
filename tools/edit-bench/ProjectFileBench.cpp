/*
 * Times project-file opens and saves through ProjectController, using a player that does nothing
 * and dialog boxes that only count, and prints tables for crafted files that stress its parsing.
 * throughController builds a fresh controller around the file for each trial, times one action on
 * it, and treats any box shown as a failure. openThroughController and saveThroughController are
 * its two actions. The three run functions write each case into a file in the given folder, open
 * it repeatedly or in a forked child, and print each time beside the first case's time as the
 * peer. The last table reads a file on a thread and stops that read once the file has been closed,
 * timing how long the read runs on after the stop.
 */
#include "tools/edit-bench/ProjectFileBench.h"

#include "app/PlayerControls.h"
#include "app/ProjectController.h"
#include "app/ProjectFile.h"
#include "app/Settings.h"
#include "app/ShellDialogs.h"
#include "model/AssetLibrary.h"
#include "model/PackagesReader.h"
#include "model/ProjectLimits.h"
#include "model/SamplesReader.h"
#include "model/SectionSettingsManager.h"
#include "support/FileCloseWatch.h"
#include "support/ForkedChild.h"
#include "tools/common/CraftedProjectText.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace orlavo
{

namespace
{
// Answers the controller as a player that is showing with no video loaded; every other call does
// nothing, and showOpenProgress drops its callback, so that callback is never run.
class SilentPlayer final : public PlayerControls
{
public:
    bool isPlayerShowing() const override { return true; }
    bool isVideoLoaded() const override { return false; }
    void pausePlayback() override {}
    void showCurrentPackageName() override {}
    void loadVideo (bool, bool) override {}
    void setFreshLayout (bool) override {}
    void showOpenProgress (const juce::String&, std::function<void()>) override {}
    void hideOpenProgress() override {}
};

// Boxes that only count: every box is a failure of the open or save that showed it.
class CountingDialogs final : public ShellDialogs
{
public:
    void showCouldNotLoad() override { ++failures; }
    void showSaveFailed (const juce::File&) override { ++failures; }
    void showTooLargeToSave (const juce::File&, const juce::String&) override { ++failures; }
    void showMissingVideo (std::function<void (bool)>) override { ++failures; }
    void askToSaveChanges (std::function<void (int)>) override { ++failures; }
    void askToReplace (const juce::File&, std::function<void (bool)>) override { ++failures; }
    void chooseProjectToOpen (FileAnswer) override { ++failures; }
    void chooseProjectToSave (const juce::File&, FileAnswer) override { ++failures; }
    void chooseVideo (FileAnswer) override { ++failures; }

    // Read once the action has returned; any non-zero count makes the trial fail.
    int failures = 0;
};

// Builds a new player, dialogs, settings and controller for every trial, then runs action exactly
// once under a steady clock; only action is timed, not the setup before it.
template <typename Action>
ProjectFileTrial throughController (AssetLibrary& library, SectionSettingsManager& manager, const juce::File& file, Action action)
{
    SilentPlayer player;
    CountingDialogs dialogs;
    Settings settings (file.getSiblingFile ("bench.settings"), nullptr);
    ProjectController controller (manager, library, settings, player, dialogs);
    controller.setPlayerReady();

    // The whole cost of the open in the call, as if every file were read on the message thread.
    controller.setOffThreadOpenBytes (std::numeric_limits<int64_t>::max());

    ProjectFileTrial trial;
    const auto start = std::chrono::steady_clock::now();
    action (controller);
    trial.milliseconds = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    // Any box at all, a question included, counts as a failure, so success means the action
    // finished without showing one.
    trial.succeeded = dialogs.failures == 0;
    // Read after the action, so a save reports the size of the file it has just written.
    trial.bytes = file.getSize();
    return trial;
}

// Sorts its own copy; an even count returns the upper of the two middle values, as [1,2,3,4] gives
// 3, and an empty list gives 0.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

ProjectFileTrial openThroughController (AssetLibrary& library, SectionSettingsManager& manager, const juce::File& file)
{
    return throughController (library, manager, file, [&file] (ProjectController& controller)
                              {
                                  // file is captured by reference, which holds because the lambda
                                  // runs inside throughController before this call returns.
                                  controller.openProject (juce::URL (file));
                              });
}

ProjectFileTrial saveThroughController (AssetLibrary& library, SectionSettingsManager& manager, const juce::File& file)
{
    return throughController (library, manager, file, [&file] (ProjectController& controller)
                              {
                                  controller.saveToUrl (juce::URL (file));
                              });
}

namespace
{
// A catalogue of one package with a loop (id 1) and a one-off event (id 3).
void fillBenchLibrary (AssetLibrary& library)
{
    library.setCatalogue (parsePackages (R"([{"id":3,"name":"Calm","brand":"B","tempo":120,"sonicLogo":"logo3.wav","sonicLogoUrl":"","introParts":"intro","climaxParts":"climax"}])", nullptr),
                          parseSamples (R"([{"id":1,"name":"a.wav","type":"loop","subType":"drums","package":3,"isTheme":0,"gain":0},
                                           {"id":3,"name":"c.wav","type":"event","subType":"crash","package":3,"isTheme":0,"gain":0}])",
                                        nullptr));
    // Makes the package with id 3, parsed just above, the current one.
    library.setCurrentPackage (library.findPackageById (3));
}

// Whether the file opened through the controller, and the median time of its opens.
std::pair<bool, double> medianOpen (AssetLibrary& library, const juce::File& file, int runs)
{
    std::vector<double> times;
    bool opened = false;

    for (int run = 0; run < runs; ++run)
    {
        // A fresh manager for each run keeps one open's sections from carrying into the next,
        // while the library is shared by all runs.
        SectionSettingsManager manager (&library);
        const auto trial = openThroughController (library, manager, file);
        times.push_back (trial.milliseconds);
        // Overwritten on every run, so the result returned is the last run's outcome.
        opened = trial.succeeded;
    }

    return { opened, median (times) };
}
// A three-section project over a stand-in video in the folder, with the score given as text.
std::function<std::string (const std::string&)> craftedProjects (const juce::File& folder)
{
    const auto video = folder.getChildFile ("clip.mp4");
    video.replaceWithText ("the open does not read the video");
    const auto videoText = juce::URL (video).toString (true).toStdString();

    return [videoText] (const std::string& score)
    {
        return crafted::projectText (score, crafted::listOf (3, crafted::section, false), videoText);
    };
}

double loadAverage()
{
    double load = 0.0;
    // getloadavg returns how many samples it filled; since one is asked for, anything but 1 is a
    // failure and gives 0.0.
    return ::getloadavg (&load, 1) == 1 ? load : 0.0;
}

void writeText (const juce::File& file, const std::string& text)
{
    file.replaceWithData (text.data(), text.size());
}

} // namespace

int runCraftedFiles (const juce::File& folder, int runs)
{
    AssetLibrary library;
    fillBenchLibrary (library);

    const auto video = folder.getChildFile ("clip.mp4");
    video.replaceWithText ("the open does not read the video");
    const auto videoText = juce::URL (video).toString (true).toStdString();
    // Captures videoText by reference; it is used only while cases is built below.
    const auto project = [&] (const std::string& score)
    {
        return crafted::projectText (score, crafted::listOf (3, crafted::section, false), videoText);
    };
    using crafted::event;
    using crafted::listOf;
    const auto part = [] (const std::string& loops)
    {
        return crafted::partListing (loops);
    };

    // Every case text is built in full up front, so the million-entry texts are all held in memory
    // for the whole run; the first case is the plain project every other time is divided by.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "plain project (peer)", project (R"({"parts":[)" + part ("[1,1]") + "]}") },
        { "loop list of 1,000,000, as an array", project (R"({"parts":[)" + part (listOf (1000000, "1", false)) + "]}") },
        { "the same loop list, as a 1,000,000-key object", project (R"({"parts":[)" + part (listOf (1000000, "1", true)) + "]}") },
        { "\"parts\" as an object holding that array", project (R"({"parts":{"only":)" + part (listOf (1000000, "1", false)) + "}}") },
        { "150,000 events, as an array", project (R"({"events":)" + listOf (150000, event, false) + "}") },
        { "the same events, as a 150,000-key object", project (R"({"events":)" + listOf (150000, event, true) + "}") },
    };

    std::printf ("\ncrafted project files through ProjectController::openProject, three sections; medians of %d runs\n", runs);
    double peer = 0.0;

    for (const auto& c : cases)
    {
        // Every case is written over the same crafted.olvp, which is left in the folder
        // afterwards.
        const auto file = folder.getChildFile ("crafted.olvp");
        file.replaceWithData (c.text.data(), c.text.size());
        const auto [opened, time] = medianOpen (library, file, runs);

        // The first case sets the peer; were its median exactly 0.0, the next case would take its
        // place.
        if (peer == 0.0)
            peer = time;

        // The divisor is at least 1e-3 ms, so a zero peer cannot divide by zero.
        std::printf ("  %-48s %10zu bytes  %-7s %10.1f ms  (%.0f x the plain project)\n", c.name, c.text.size(), opened ? "opened" : "refused",
                     time, time / std::max (peer, 1e-3));
    }

    std::fflush (stdout);
    return 0;
}

int runAddresses (const juce::File& folder, int runs)
{
    AssetLibrary library;
    fillBenchLibrary (library);

    const auto video = folder.getChildFile ("clip.mp4");
    video.replaceWithText ("the open does not read the video");
    const auto written = juce::URL (video).toString (true);
    // 1 << 20 is 1,048,576, the MiB the case names use.
    const auto megabyte = 1 << 20;
    const auto repeated = [] (const char* piece, int count)
    {
        return juce::String::repeatedString (piece, count);
    };

    // The peer comes first. In the two 1 MiB address cases the counts subtract the address and its
    // "?" or "#", so the "&" case is exactly 1,048,576 characters and the escape case, made of
    // whole three-character %41 pieces, is at most that.
    const struct
    {
        const char* name;
        juce::String address;
    } cases[] = {
        { "the clip's address (peer)", written },
        { "20,000 \"&\" after \"?\"", written + "?" + repeated ("&", 20000) },
        { "40,000 \"&\" after \"?\"", written + "?" + repeated ("&", 40000) },
        { "80,000 \"&\" after \"?\"", written + "?" + repeated ("&", 80000) },
        { "1 MiB of \"&\" after \"?\"", written + "?" + repeated ("&", megabyte - written.length() - 1) },
        { "1 MiB fragment of escapes", written + "#" + repeated ("%41", (megabyte - written.length() - 1) / 3) },
        { "1 MiB scheme of letters", repeated ("f", megabyte) },
    };

    // The framework's share of the open as it was: each address built as a juce::URL and its
    // local file read, once to find the video and once to load the project.
    const auto frameworkMs = [] (const juce::String& address)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int pass = 0; pass < 2; ++pass)
        {
            const juce::URL url (address);

            if (url.isLocalFile())
                (void) url.getLocalFile();
        }

        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    };

    std::printf ("\nvideo addresses in project files through ProjectController::openProject; medians of %d runs\n", runs);
    std::printf ("  the framework's parsing of the same address, as the open did it before, is timed once up to 80,000 characters\n");
    double peer = 0.0;

    for (const auto& c : cases)
    {
        // Every address goes into the same plain project, so the video address is the only thing
        // that differs from the peer.
        const auto file = folder.getChildFile ("address.olvp");
        const auto text = crafted::projectText (R"({"parts":[)" + crafted::partListing ("[1,1]") + "]}", crafted::listOf (3, crafted::section, false),
                                                c.address.toStdString());
        file.replaceWithData (text.data(), text.size());
        const auto [opened, time] = medianOpen (library, file, runs);

        if (peer == 0.0)
            peer = time;

        // The framework timing runs once, not as a median, and only for addresses up to 80,100
        // characters; the megabyte cases, at or near 1,048,576, print "not run".
        const auto before = c.address.length() <= 80100 ? juce::String (frameworkMs (c.address), 1) + " ms" : juce::String ("not run");
        std::printf ("  %-30s %9zu bytes  %-10s %8.2f ms  (%5.1f x the peer)   framework before: %s\n", c.name, text.size(),
                     opened ? "opened" : "not opened", time, time / std::max (peer, 1e-3), before.toRawUTF8());
        std::fflush (stdout);
    }

    return 0;
}

int runNestingFiles (const juce::File& folder)
{
    AssetLibrary library;
    fillBenchLibrary (library);
    const auto project = craftedProjects (folder);
    using crafted::Nesting;
    using crafted::nestedText;
    // Decimal megabytes of 1,000,000 bytes, not MiB.
    constexpr size_t megabytes = 1000 * 1000;

    const struct
    {
        const char* name;
        // Each case holds a generator rather than text, so each large string is built only when
        // its turn comes.
        std::function<std::string()> text;
    } cases[] = {
        { "plain project (peer)", [&project]
          {
              return project (R"({"parts":[)" + crafted::partListing ("[1,1]") + "]}");
          } },
        { "\"[\" x 1e7 (10 MB)", []
          {
              return nestedText (Nesting::arrays, 10 * megabytes, false);
          } },
        { "\"[\" x 1e8 (100 MB)", []
          {
              return nestedText (Nesting::arrays, 100 * megabytes, false);
          } },
        { "not JSON, 100 MB (peer: the read alone)", []
          {
              return std::string (100 * megabytes, 'x');
          } },
        { "\"[\" up to the cap", []
          {
              // Sized to maxProjectFileBytes of the same projectLimits() that readProjectFile is
              // given below.
              return nestedText (Nesting::arrays, static_cast<size_t> (maxProjectFileBytes (projectLimits())), false);
          } },
        { "nested arrays [...], 50 MB", []
          {
              // 25 million levels at the two bytes of "[" and "]" give the name's 50 MB.
              return nestedText (Nesting::arrays, 25 * megabytes, true);
          } },
        { "nested objects {\"a\":...}, 50 MB", []
          {
              // 50 MB divided by six, the bytes of one {"a": ... } level, to reach the name's
              // size.
              return nestedText (Nesting::objects, 50 * megabytes / 6, true);
          } },
    };

    std::printf ("\nnesting through ProjectController::openProject, each in a forked child of its own (processor: the child's\n"
                 "user and system time, which the machine's load does not stretch); load average %.1f\n",
                 loadAverage());
    std::printf ("  %-34s %12s  %-7s %12s %12s %12s %12s  %s\n", "file", "bytes", "", "to refusal", "processor", "peak RSS", "above start",
                 "budget: the file + 64 MiB");
    const auto file = folder.getChildFile ("nesting.olvp");

    for (const auto& c : cases)
    {
        // The text lives only inside this lambda, so the parent frees it before forking and the
        // child starts without it.
        const auto bytes = [&]
        {
            const auto text = c.text();
            writeText (file, text);
            return static_cast<int64_t> (text.size());
        }();

        // The child exits 0 when the open succeeds and 1 when it is refused; any other result
        // prints "failed".
        const auto run = test::runInForkedChild ([&library, &file]
                                                 {
                                                     SectionSettingsManager manager (&library);
                                                     return openThroughController (library, manager, file).succeeded ? 0 : 1;
                                                 });
        const auto mib = [] (int64_t value)
        {
            return static_cast<double> (value) / (1024.0 * 1024.0);
        };
        // The budget allows the file's size plus 64 MiB of growth above the child's start.
        const auto budget = bytes + 64 * 1024 * 1024;

        std::printf ("  %-34s %12lld  %-7s %9.1f ms %9.1f ms %8.1f MiB %8.1f MiB  %s\n", c.name, static_cast<long long> (bytes),
                     run.returned (0) ? "opened" : run.returned (1) ? "refused"
                                                                    : "failed",
                     run.workMilliseconds, run.processorMilliseconds, mib (run.peakBytes), mib (run.grownBytes()),
                     run.grownBytes() <= budget ? "within" : "over");
        std::fflush (stdout);
    }

    // Cancel: the stop is set as soon as the read has the file's text, while its first pass runs.
    const struct
    {
        const char* name;
        std::function<std::string()> text;
    } stopped[] = {
        { "\"[\" x 1e8 (100 MB)", []
          {
              return nestedText (Nesting::arrays, 100 * megabytes, false);
          } },
        { "a part name of 280 MB", [&project]
          {
              return project (R"({"parts":[{"currentPartName":")" + std::string (280 * megabytes, 'x') + R"(","eventCount":0,"eventList":null,"loopCount":0,"loopList":[1],"theme":-1}]})");
          } },
    };

    std::printf ("\nreadProjectFile stopped once it has read the file: how long it runs on after the stop\n");

    for (const auto& c : stopped)
    {
        writeText (file, c.text());
        std::atomic<bool> stop { false };
        // Created before the reader thread, so it is already watching when the read opens the
        // file.
        test::FileCloseWatch watch (file.getFullPathName().toStdString());
        ProjectFileRead read;
        std::chrono::steady_clock::time_point ended;

        // The thread writes read and ended; both are used only after join, which orders those
        // writes before the print.
        std::thread reader ([&]
                            {
                                read = readProjectFile (file, projectLimits(), &stop);
                                ended = std::chrono::steady_clock::now();
                            });

        // Waits up to two minutes for the read to close the file, taken as the point it has the
        // text; without a close the stop is still set, and the printed line says so.
        const auto closed = watch.waitForClose (std::chrono::minutes (2));
        const auto stoppedAt = std::chrono::steady_clock::now();
        stop = true;
        reader.join();

        // ended minus stoppedAt is the run-on time, and read.reason shows how the read ended.
        std::printf ("  %-34s %12lld bytes  %s  %8.1f ms after the stop (%s)\n", c.name, static_cast<long long> (file.getSize()),
                     closed ? "" : "(no close seen)", std::chrono::duration<double, std::milli> (ended - stoppedAt).count(), read.reason.toRawUTF8());
        std::fflush (stdout);
    }

    // Only nesting.olvp is removed; the other files written into the folder stay.
    file.deleteFile();
    return 0;
}

} // namespace orlavo
