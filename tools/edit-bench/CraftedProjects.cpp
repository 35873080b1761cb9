/*
 * Times how long the player page, driven without a window over a generated demo clip, takes to
 * open crafted project files and to answer edits on them. craftedProject turns a package's samples
 * (split and sorted by sampleIdsOf, listed in rotation by idList) and a list of section beats into
 * a project document, and craftedCases holds named builders that size sections, events and part
 * lists from the project limits. PageRig owns the client, asset manager, kernel, section manager,
 * alert recorder and page; its open, addSection and clickLastSection drive the page and pump the
 * message loop until a history entry or an alert shows the step has ended. runCraftedProjects and
 * runStackedClicks each make a fresh temporary folder, build one rig, time every case beside a
 * peer project, print medians and delete the folder.
 */
#include "tools/edit-bench/CraftedProjects.h"

#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "engine/SampleKinds.h"
#include "model/ProjectLimits.h"
#include "model/SectionSettingsManager.h"
#include "support/ComponentTesting.h"
#include "support/DemoLibrary.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/common/DemoClip.h"
#include "ui/player/PlayerPage.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace orlavo
{
namespace
{

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the wall clock during the call cannot skew the result.
double millisecondsOf (const std::function<void()>& action)
{
    const auto start = Clock::now();
    action();
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Taken by value, so the sort leaves the caller's vector as it was; an even count gives the upper
// middle value ({1, 2, 3, 4} gives 3), and an empty one gives 0.
double medianOf (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The demo universe's samples by kind, for filling crafted lists.
struct SampleIds
{
    // Pointers taken from package.samples; nothing here owns or frees them.
    std::vector<const Sample*> loops, oneOffs;
};

// Null samples and samples of zero length are dropped; the sort compares seconds (frames over
// fileRate), so 132,300 frames at 44,100 Hz (3 s) comes before 96,000 at 48,000 Hz (2 s), and
// being stable it keeps one-offs of equal duration in package order.
SampleIds sampleIdsOf (const Package& package)
{
    SampleIds ids;

    for (const auto* sample : package.samples)
        if (sample != nullptr && sample->length > 0)
            (isLoop (*sample) ? ids.loops : ids.oneOffs).push_back (sample);

    // The longest one-off first: the riser that piles up on one beat.
    std::stable_sort (ids.oneOffs.begin(), ids.oneOffs.end(), [] (const Sample* a, const Sample* b)
                      {
                          return a->length / a->fileRate > b->length / b->fileRate;
                      });
    return ids;
}

// Starts at offset and wraps with the modulo, so a short list repeats ids: three samples, count 4
// and offset 2 give samples 2, 0, 1, 2. An empty sample vector yields an empty array and no modulo
// by zero.
nlohmann::json idList (const std::vector<const Sample*>& samples, size_t count, size_t offset)
{
    auto list = nlohmann::json::array();

    for (size_t i = 0; i < count && ! samples.empty(); ++i)
        list.push_back (samples[(offset + i) % samples.size()]->id);

    return list;
}

// Start and length are whole beats converted to score time; the fade-out is a default-constructed
// score time.
nlohmann::json eventJson (const Sample& sample, int32_t startBeat, int32_t lengthBeats)
{
    return nlohmann::json { { "audioFileId", sample.id },
                            { "fadeOutTime", formatScoreTime ({}) },
                            { "length", formatScoreTime (scoreTimeFromBeats (lengthBeats)) },
                            { "start", formatScoreTime (scoreTimeFromBeats (startBeat)) } };
}

// A project file as the crafted ones: the sections at the given beats, one part per
// section holding the given numbers of loop and event ids, and the events.
nlohmann::json craftedProject (const Package& package, const juce::URL& video, const std::vector<int32_t>& sectionBeats,
                               size_t loopIds, size_t eventIds, nlohmann::json events)
{
    const auto ids = sampleIdsOf (package);
    auto sections = nlohmann::json::array();
    auto parts = nlohmann::json::array();

    // Section 0 gets the Start type and every later one Build Up; each marker is a real time
    // marker serialised through its own toJson rather than written by hand.
    for (size_t i = 0; i < sectionBeats.size(); ++i)
    {
        auto marker = makeTimeMarker (i == 0 ? startType : buildUpType, "");
        marker->scoreTime = scoreTimeFromBeats (sectionBeats[i]);
        sections.push_back (nlohmann::json { { "timeMarker", marker->toJson() } });
        // Part i's lists start at offset i, so neighbouring parts get the same sorted ids shifted
        // by one.
        parts.push_back (nlohmann::json { { "currentPartName", "Part" },
                                          { "eventCount", (int) eventIds },
                                          { "eventList", idList (ids.oneOffs, eventIds, i) },
                                          { "loopCount", (int) loopIds },
                                          { "loopList", idList (ids.loops, loopIds, i) },
                                          { "theme", -1 } });
    }

    return nlohmann::json { { "packageId", package.id },
                            { "score", { { "events", std::move (events) }, { "parts", std::move (parts) } } },
                            { "sections", std::move (sections) },
                            { "videoUrl", video.toString (true).toStdString() } };
}

// A named project builder; make gets the current package, the clip's URL and the limits in force.
struct CraftedCase
{
    const char* name;
    std::function<nlohmann::json (const Package&, const juce::URL&, const ProjectLimits&)> make;
};

// Beats 0, step, 2·step and on: spreadBeats (4, 2) gives 0, 2, 4, 6.
std::vector<int32_t> spreadBeats (size_t count, int32_t step)
{
    std::vector<int32_t> beats (count);

    for (size_t i = 0; i < count; ++i)
        beats[i] = static_cast<int32_t> (i) * step;

    return beats;
}

const CraftedCase craftedCases[] = {
    { "sections spread to the bound", [] (const Package& package, const juce::URL& video, const ProjectLimits& limits)
      {
          // Every section 2 beats long, each with two loops and four one-off events of its own.
          const auto ids = sampleIdsOf (package);
          // The case needs at least one loop and one one-off in the package, since both vectors
          // are indexed modulo their size.
          const auto beats = spreadBeats (limits.maxSections, 2);
          auto events = nlohmann::json::array();

          for (size_t i = 0; i < beats.size(); ++i)
          {
              // The samples rotate with the section index, so each section's events are its
              // neighbour's shifted by one.
              for (size_t k = 0; k < 2; ++k)
                  events.push_back (eventJson (*ids.loops[(i + k) % ids.loops.size()], beats[i], 2));

              for (size_t k = 0; k < 4; ++k)
                  events.push_back (eventJson (*ids.oneOffs[(i + k) % ids.oneOffs.size()], beats[i], 1));
          }

          // Every part lists two loops and two one-offs whatever events the section holds.
          return craftedProject (package, video, beats, 2, 2, std::move (events));
      } },
    { "every section at 0", [] (const Package& package, const juce::URL& video, const ProjectLimits& limits)
      {
          const auto ids = sampleIdsOf (package);
          auto events = nlohmann::json::array();

          // Four one-off events per section, every one on beat 0 like the sections themselves.
          for (size_t i = 0; i < limits.maxSections * 4; ++i)
              events.push_back (eventJson (*ids.oneOffs[i % ids.oneOffs.size()], 0, 1));

          return craftedProject (package, video, std::vector<int32_t> (limits.maxSections, 0), 2, 2, std::move (events));
      } },
    { "one-off events piled on one beat", [] (const Package& package, const juce::URL& video, const ProjectLimits& limits)
      {
          // 22,702 sections of 11 copies each of the longest one-off, all on beat 4.
          const auto ids = sampleIdsOf (package);
          // The front of the duration-sorted one-offs, the longest one.
          const auto& riser = *ids.oneOffs.front();
          // Seconds times beats per second, rounded up so the event covers the whole sample: 5.6 s
          // at tempo 120 gives 11.2, so 12 beats.
          const auto riserBeats = static_cast<int32_t> (std::ceil (riser.length / riser.fileRate * package.tempo / 60.0));
          const size_t sections = 22702;
          auto events = nlohmann::json::array();

          // The number of copies is sections times the limit on events per section, read from the
          // limits.
          for (size_t i = 0; i < sections * limits.maxEventsPerSection; ++i)
              events.push_back (eventJson (riser, 4, riserBeats));

          // No loop or event ids in any part, so the load falls on the events alone.
          return craftedProject (package, video, spreadBeats (sections, 2), 0, 0, std::move (events));
      } },
    { "81,838 parts with full lists, 1 event", [] (const Package& package, const juce::URL& video, const ProjectLimits& limits)
      {
          const auto ids = sampleIdsOf (package);
          auto events = nlohmann::json::array ({ eventJson (*ids.oneOffs.front(), 0, 1) });
          // Every part's lists are as long as the per-part limits allow, with a single event in
          // the whole score.
          return craftedProject (package, video, spreadBeats (81838, 2), limits.maxLoopsPerPart, limits.maxEventsPerPart, std::move (events));
      } },
    { "90,197 parts of 11 sample ids each, 1 event", [] (const Package& package, const juce::URL& video, const ProjectLimits& limits)
      {
          const auto ids = sampleIdsOf (package);
          auto events = nlohmann::json::array ({ eventJson (*ids.oneOffs.front(), 0, 1) });
          auto project = craftedProject (package, video, spreadBeats (90197, 2), limits.maxLoopsPerPart, limits.maxEventsPerPart, std::move (events));

          // The same project, with each part's theme set to the id of the shortest one-off instead
          // of -1.
          for (auto& part : project["score"]["parts"])
              part["theme"] = ids.oneOffs.back()->id;

          return project;
      } },
};

// The player page over a demo clip, without a window, opened and edited as the app does it.
class PageRig
{
public:
    // Members are built in declaration order, which this list follows, so assets exists before
    // manager is given its address.
    PageRig (const juce::File& universes, const juce::File& folder)
        : client ("http://127.0.0.1:9/"),
          assets (client, folder.getChildFile ("assets")),
          manager (&assets)
    {
        // Assumes the universes leave a current package, whose id the manager takes before the
        // page is made.
        test::loadDemoUniverses (assets, universes);
        manager.setPackageId (assets.getCurrentPackage()->id);
        // The page keeps pointers to the rig's members; page is declared after them and mouse
        // after page, so mouse is destroyed first, then the page, then what it points to.
        page = std::make_unique<PlayerPage> (nullptr, &assets, &kernel, &manager, &client, alerts);
        page->setSize (1440, 900);
        // Made once: putting the page in its headless window is no part of a click.
        mouse = std::make_unique<test::TestMouse> (*page);
        clip = folder.getChildFile ("clip.mp4");
        // ready records whether the clip was made; both runners check it before timing anything.
        ready = makeDemoClip (clip.getFullPathName().toStdString(), 320, 180, 60).succeeded();
    }

    // What ProjectController::openProject does once the file is read, until the page has laid
    // out and rendered the project (a render records it in the history).
    bool open (const std::string& text)
    {
        const auto document = nlohmann::json::parse (text);
        // Passing these limits makes the load refuse a project beyond them, and open returns false
        // before the page is touched.
        const auto limits = projectLimits();

        if (manager.loadFromJson (document, &limits).failed())
            return false;

        // With the history emptied, a size above 0 can only come from the render of this project,
        // which is what the wait below looks for.
        manager.clearHistory();
        page->pausePlayback();
        page->showCurrentPackageName();
        page->loadVideo (true, true);
        // Waits until the project is rendered and the video loaded, or stops early on any alert
        // box; open succeeds only when no alert was recorded.
        return test::pumpUntil ([this]
                                {
                                    return (manager.getHistorySize() > 0 && page->isVideoLoaded()) || ! alerts.boxes.empty();
                                })
               && alerts.boxes.empty();
    }

    // The "+" button, until the piece is rendered again (at the bound of sections, with none added).
    bool addSection()
    {
        // The click counts as done once the history grows past this size, meaning the piece was
        // rendered again.
        const auto history = manager.getHistorySize();
        page->getVideoPlayer().getTransport().getAddButton().triggerClick();
        return test::pumpUntil ([&]
                                {
                                    return manager.getHistorySize() > history;
                                });
    }

    // A press on the body of the last section view, a one-pixel jitter and a release.
    void clickLastSection()
    {
        auto& strip = page->getVideoPlayer().getTransport().getSlider().getScoreView();
        // With no section views the lookup can come back null, and the check below returns without
        // clicking.
        auto* view = strip.getSectionView (strip.getNumSectionViews() - 1);

        if (view == nullptr)
            return;

        // The view's centre mapped into page coordinates, since the test mouse was made on the
        // page.
        const auto centre = page->getLocalPoint (view, view->getLocalBounds().getCentre()).toFloat();
        mouse->press (centre);
        // Press, a one-pixel move and the release at the moved point.
        mouse->drag (centre.translated (1.0f, 0.0f));
        mouse->release (centre.translated (1.0f, 0.0f));
    }

    juce::URL videoUrl() const { return juce::URL (clip); }
    const Package& package() const { return *assets.getCurrentPackage(); }

    BackendClient client;
    AssetManager assets;
    AudioKernel kernel;
    SectionSettingsManager manager;
    test::RecordingAlertPresenter alerts;
    std::unique_ptr<PlayerPage> page;
    std::unique_ptr<test::TestMouse> mouse; // gone before the page
    juce::File clip;
    bool ready = false;
};

} // namespace

int runCraftedProjects (const juce::File& universes, int runs, const juce::String& only)
{
    // A name not yet taken under the temporary folder, so runs never share files; every return
    // after it deletes the folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-edit-bench", "");
    folder.createDirectory();
    int result = 0;

    {
        // The rig lives in this inner scope, so the page and its files are released before the
        // folder is deleted.
        PageRig rig (universes, folder);

        if (! rig.ready)
        {
            std::fprintf (stderr, "edit-bench: cannot make the demo clip\n");
            folder.deleteRecursively();
            return 1;
        }

        const auto limits = projectLimits();

        // The peer: the default layout the page makes over the same clip, saved and opened again.
        rig.manager.setVideoUrl (rig.videoUrl());
        // With only a video address set, the page makes its default layout; the wait below ends
        // once that layout is rendered and the video loaded.
        rig.page->loadVideo (false, true);
        test::pumpUntil ([&]
                         {
                             return rig.manager.getHistorySize() > 0 && rig.page->isVideoLoaded();
                         });
        // The default layout serialised, opened again in every run as the peer.
        const auto usual = rig.manager.toJson().dump();
        std::vector<double> peerOpen, peerAdd;

        // Each "+" follows a fresh open, so every add starts from the project as the file has it.
        for (int run = 0; run < runs; ++run)
        {
            peerOpen.push_back (millisecondsOf ([&]
                                                {
                                                    rig.open (usual);
                                                }));
            peerAdd.push_back (millisecondsOf ([&]
                                               {
                                                   rig.addSection();
                                               }));
        }

        std::printf ("\ncrafted projects opened through the player page over a 60 s clip (tempo %d); medians of %d runs\n",
                     rig.package().tempo, runs);
        std::printf ("  %-46s %8s %8s %10s %10s %8s %8s\n", "project", "sections", "events", "MiB", "open ms", "+ ms", "open/peer");
        // The section count is read after the last "+", so one is taken off to show the count as
        // opened.
        std::printf ("  %-46s %8d %8s %10s %10.1f %8.1f %8.1f\n", "default layout (peer)", rig.manager.getSectionCount() - 1, "", "",
                     medianOf (peerOpen), medianOf (peerAdd), 1.0);

        for (const auto& crafted : craftedCases)
        {
            // An empty filter is contained in every name, so with no --project every case runs.
            if (! juce::String (crafted.name).contains (only))
                continue;

            // Built and dumped once; every run parses the same text.
            const auto text = crafted.make (rig.package(), rig.videoUrl(), limits).dump();
            std::vector<double> open, add;
            bool ok = true;
            size_t sections = 0, events = 0;

            // Stops after the first failure; sections and events are read right after the open,
            // before the "+".
            for (int run = 0; run < runs && ok; ++run)
            {
                open.push_back (millisecondsOf ([&]
                                                {
                                                    ok = rig.open (text);
                                                }));
                sections = (size_t) rig.manager.getSectionCount();
                events = rig.manager.getScore()->events.size();
                add.push_back (millisecondsOf ([&]
                                               {
                                                   // After a failed open no "+" is clicked, though its
                                                   // near-zero time is still recorded.
                                                   ok = ok && rig.addSection();
                                               }));
            }

            std::printf ("  %-46s %8zu %8zu %10.1f %10.1f %8.1f %8.1f%s\n", crafted.name, sections, events,
                         (double) text.size() / (1024.0 * 1024.0), medianOf (open), medianOf (add), medianOf (open) / medianOf (peerOpen),
                         ok ? "" : "  (REFUSED OR FAILED)");
            std::fflush (stdout);
            // Any failing case makes the exit status 1, and the cases after it still run.
            result = ok ? result : 1;
        }
    }

    folder.deleteRecursively();
    return result;
}

int runStackedClicks (const juce::File& universes, int runs, const std::vector<size_t>& counts)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-edit-bench", "");
    folder.createDirectory();

    {
        PageRig rig (universes, folder);

        if (! rig.ready)
        {
            std::fprintf (stderr, "edit-bench: cannot make the demo clip\n");
            folder.deleteRecursively();
            return 1;
        }

        std::printf ("\na click and release on a section body with every section at 0, through the player page; medians of %d runs\n", runs);
        std::printf ("  %-10s %12s %12s %8s\n", "sections", "click ms", "peer ms", "ratio");

        for (const auto count : counts)
        {
            // The peer: the same click on a project of five sections spread over the clip.
            const auto peer = craftedProject (rig.package(), rig.videoUrl(), { 0, 20, 40, 60, 80 }, 0, 0, nlohmann::json::array());
            const auto stacked = craftedProject (rig.package(), rig.videoUrl(), std::vector<int32_t> (count, 0), 0, 0, nlohmann::json::array());

            // Returns -1 when an open fails; the line printed for that count then shows -1.
            const auto timeClicks = [&] (const nlohmann::json& project)
            {
                std::vector<double> clicks;

                if (! rig.open (project.dump()))
                    return -1.0;

                // Opened again before each click, so that every click meets the project as the
                // file has it.
                for (int run = 0; run < runs; ++run)
                {
                    // Opened again before each click after the first, since the click may change
                    // the project.
                    if (run > 0 && ! rig.open (project.dump()))
                        return -1.0;

                    clicks.push_back (millisecondsOf ([&]
                                                      {
                                                          rig.clickLastSection();
                                                      }));
                }

                return medianOf (clicks);
            };

            const auto peerMs = timeClicks (peer);
            const auto clickMs = timeClicks (stacked);
            // The ratio guards only against a peer time that is not positive, printing 0 then.
            std::printf ("  %-10zu %12.2f %12.3f %8.1f\n", count, clickMs, peerMs, peerMs > 0.0 ? clickMs / peerMs : 0.0);
            std::fflush (stdout);
        }
    }

    // Reached only after the rig's scope has closed, so nothing still uses the folder's files.
    folder.deleteRecursively();
    return 0;
}

} // namespace orlavo
