// Projects made only through the player page's own edits over the demo universes and clips that
// ffmpeg makes, saved and opened again through project open as the application runs it: whatever
// the editor made opens with its sections and events as saved, whichever video the file names by
// then and whichever universes the catalogue still offers.
#include "app/PlayerControls.h"
#include "app/ProjectFile.h"
#include "app/ProjectController.h"
#include "app/ProjectFile.h"
#include "app/Settings.h"
#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "engine/Song.h"
#include "model/JsonValues.h"
#include "model/NameTables.h"
#include "model/ProjectLimits.h"
#include "model/SectionSettingsManager.h"
#include "platform/ProcessRunner.h"
#include "ScriptedShellDialogs.h"
#include "support/ComponentTesting.h"
#include "support/DemoLibrary.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedVideoFileChooser.h"
#include "ui/player/PlayerPage.h"
#include "ui/timeline/ScoreView.h"
#include "ui/timeline/SectionView.h"
#include "ui/timeline/TransportComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>

namespace orlavo
{
namespace
{

class NoSaves final : public PlayerPageDelegate
{
public:
    void saveRequested() override {}
};

// What the root component passes on to its player page for project open, save and new.
class PageControls final : public PlayerControls
{
public:
    explicit PageControls (PlayerPage& pageToUse)
        : page (pageToUse)
    {
    }

    bool isPlayerShowing() const override { return true; }
    bool isVideoLoaded() const override { return page.isVideoLoaded(); }
    void showCurrentPackageName() override { page.showCurrentPackageName(); }
    void loadVideo (bool keepSections, bool snapshot) override { page.loadVideo (keepSections, snapshot); }
    void setFreshLayout (bool fresh) override { page.setFreshLayout (fresh); }
    void hideOpenProgress() override { page.hideOpenProgress(); }

    // An opened project is put in place from here on.
    void pausePlayback() override
    {
        cardWhenPutInPlace = describeCard();
        page.pausePlayback();
    }

    void showOpenProgress (const juce::String& title, std::function<void()> cancel) override
    {
        page.showOpenProgress (title, std::move (cancel));

        if (afterCardShown)
            afterCardShown();
    }

    // The open's card as it stands: its title and whether it offers "Cancel"; "none" without one.
    std::string describeCard() const
    {
        auto* card = page.getOpenProgress();

        if (card == nullptr)
            return "none";

        return card->getTitleText().toStdString() + (card->getCancelButton().isVisible() ? ", Cancel" : ", no Cancel");
    }

    std::string cardWhenPutInPlace;
    std::function<void()> afterCardShown;

private:
    PlayerPage& page;
};

std::string sectionsOf (const nlohmann::json& project)
{
    return toCompactText (project.at ("sections"));
}

std::string sectionsAndScoreOf (const nlohmann::json& project)
{
    return sectionsOf (project) + toCompactText (project.at ("score"));
}

// A second editor over the same universes, as a fresh start of the application has it: its own
// engine, document and page, opening projects through its own controller.
class FreshEditor final
{
public:
    FreshEditor (AssetManager& assets, BackendClient& client, test::RecordingAlertPresenter& alerts, Settings& settings, ShellDialogs& dialogs)
        : manager (&assets),
          page (&delegate, &assets, &kernel, &manager, &client, alerts),
          controller (manager, assets, settings, controls, dialogs)
    {
        page.setSize (1440, 900);
        controller.setPlayerReady();
    }

    NoSaves delegate;
    AudioKernel kernel;
    SectionSettingsManager manager;
    PlayerPage page;
    PageControls controls { page };
    ProjectController controller;
};

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

// Positions equal field by field, the fraction bit for bit.
::testing::AssertionResult samePosition (const ScoreTime& saved, const ScoreTime& reopened)
{
    if (saved.bar == reopened.bar && saved.beat == reopened.beat && sameBits (saved.fraction, reopened.fraction))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << saved.bar << "." << saved.beat << " + " << saved.fraction << " reopened as " << reopened.bar << "."
                                         << reopened.beat << " + " << reopened.fraction;
}

// The page over the demo universes with project open and save, and the clips in a folder of
// their own.
class ProjectRoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::loadDemoUniverses (assets, juce::File (ORLAVO_DEMO_UNIVERSES_DIR));
        manager.setPackageId (assets.getCurrentPackage()->id);
        page->setSize (1440, 900);
        controller.setPlayerReady();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        page.reset();
        test::deliverPostedMessages();
        assetFolder.deleteRecursively();
        folder.deleteRecursively();
    }

    // A small silent clip of that many seconds (tenths at most).
    juce::File clipOf (double seconds, const juce::String& name)
    {
        const auto clip = folder.getChildFile (name);
        const auto made = runFfmpeg ({ "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=" + juce::String (seconds).toStdString(), "-c:v", "libx264",
                                       "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-y", clip.getFullPathName().toStdString() });
        EXPECT_TRUE (made.succeeded()) << made.describe() << "\n"
                                       << made.output;
        return clip;
    }

    // Imports the clip through the page's chooser and waits until its piece is rendered.
    void import (const juce::File& clip)
    {
        page->setVideoFileChooser (std::make_unique<test::ScriptedVideoFileChooser> (std::deque<juce::File> { clip }));
        const auto entries = manager.getHistorySize();
        page->importVideoClicked();
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return manager.getHistorySize() > entries || ! alerts.boxes.empty();
                                      }));
        ASSERT_TRUE (alerts.boxes.empty()) << alerts.text();
        ASSERT_EQ (manager.getVideoUrl().getLocalFile(), clip);
    }

    // Puts the playhead where a click on the timeline does: the video is sought there too, so the
    // player's timer, which keeps the playhead on the video's position, leaves it there until the
    // posted click of "+" arrives.
    void placePlayhead (double seconds)
    {
        page->getVideoPlayer().seekVideo (static_cast<float> (seconds));
        page->getVideoPlayer().getTransport().setPosition (seconds);
    }

    // Presses "+" with the playhead at the start of every section, again and again, until no
    // press adds one: as many sections as the video allows.
    void addSectionsUntilNoneFits()
    {
        auto& transport = page->getVideoPlayer().getTransport();

        for (auto before = -1; before != manager.getSectionCount();)
        {
            before = manager.getSectionCount();

            for (int i = 0; i < before; ++i)
            {
                placePlayhead (toSeconds (manager.getSection (i)->scoreTime, manager.getTempo()));
                transport.getAddButton().triggerClick();
                ASSERT_TRUE (test::deliverPostedMessages());
            }
        }
    }

    // Presses "+" with the playhead just after the start of the given section, then just after
    // the start of the section that press made, and so on until a press adds none: each press
    // halves the section the one before made.
    void halveAgainAndAgain (int section)
    {
        auto& transport = page->getVideoPlayer().getTransport();
        const auto first = manager.getSectionCount();

        for (auto before = -1; before != manager.getSectionCount(); ++section)
        {
            before = manager.getSectionCount();
            placePlayhead (toSeconds (manager.getSection (section)->scoreTime, manager.getTempo()) + 0.01);
            transport.getAddButton().triggerClick();
            ASSERT_TRUE (test::deliverPostedMessages());
        }

        ASSERT_GT (manager.getSectionCount(), first);
    }

    // The index of the longest section over the video.
    int longestSection()
    {
        const auto end = scoreTimeFromSeconds (manager.getTempo(), page->getVideoPlayer().getTransport().getSlider().getDuration());
        int longest = 0;
        double beats = -1.0;

        for (int i = 0; i < manager.getSectionCount(); ++i)
        {
            const auto next = i + 1 < manager.getSectionCount() ? manager.getSection (i + 1)->scoreTime : end;

            if (totalBeats (next - manager.getSection (i)->scoreTime) > beats)
            {
                beats = totalBeats (next - manager.getSection (i)->scoreTime);
                longest = i;
            }
        }

        return longest;
    }

    // Drags the boundary between the section and the next one by that many pixels, as the
    // mouse does on the section's right handle.
    void dragBoundary (int section, float pixels)
    {
        auto* view = page->getVideoPlayer().getTransport().getSlider().getScoreView().getSectionView (section);
        ASSERT_NE (view, nullptr);
        const auto next = manager.getSection (section + 1)->scoreTime;
        const auto from = page->getLocalPoint (view, juce::Point<float> ((float) view->getWidth() - 4.0f, (float) view->getHeight() / 2.0f));
        test::TestMouse mouse (*page);
        mouse.press (from);
        mouse.drag (from + juce::Point<float> (pixels / 2.0f, 0.0f));
        mouse.drag (from + juce::Point<float> (pixels, 0.0f));
        mouse.release (from + juce::Point<float> (pixels, 0.0f));
        ASSERT_TRUE (test::deliverPostedMessages());
        ASSERT_NE (manager.getSection (section + 1)->scoreTime, next);
    }

    // Gives every loop of every universe a riser point: the first text to every other loop, the
    // second to the rest, as a catalogue writes them.
    void giveLoopsRiserPoints (const std::string& some, const std::string& others)
    {
        bool first = true;

        for (auto& package : *assets.getPackages())
            for (auto* sample : package.samples)
                if (sample->type == loopSample)
                {
                    sample->riserPoint = parseScoreTime (first ? some : others);
                    first = ! first;
                }
    }

    void choose (const Package& package)
    {
        page->choosePackage (assets.findPackageById (package.id));
        ASSERT_TRUE (test::deliverPostedMessages());
        ASSERT_EQ (assets.getCurrentPackage()->id, package.id);
    }

    juce::File save (const juce::String& name)
    {
        const auto file = folder.getChildFile (name + ".olvp");
        EXPECT_TRUE (controller.saveToUrl (juce::URL (file)));
        return file;
    }

    // Saves, opens again and checks that the sections and the events are as saved.
    void expectReopensAsSaved (const juce::String& name)
    {
        SCOPED_TRACE (name);
        const auto saved = manager.toJson();
        const auto file = save (name);
        expectOpensAs (file, sectionsAndScoreOf (saved));
    }

    void expectOpensAs (const juce::File& file, const std::string& savedSectionsAndScore)
    {
        // The open reads the whole file at once; the page then loads the video and renders.
        dialogs.shown.clear();
        controller.openProject (juce::URL (file));
        ASSERT_EQ (dialogs.shown, std::vector<std::string>());
        EXPECT_EQ (sectionsAndScoreOf (manager.toJson()), savedSectionsAndScore);
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          return manager.getHistorySize() == 1 || ! alerts.boxes.empty();
                                      }));
        EXPECT_TRUE (alerts.boxes.empty()) << alerts.text();
    }

    // Opens the file in the fresh editor through its own controller and waits until its piece is
    // rendered.
    void openInFresh (FreshEditor& fresh, const juce::File& file)
    {
        dialogs.shown.clear();
        fresh.controller.openProject (juce::URL (file));
        ASSERT_EQ (dialogs.shown, std::vector<std::string>());
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return fresh.manager.getHistorySize() == 1 || ! alerts.boxes.empty();
                                      }));
        ASSERT_TRUE (alerts.boxes.empty()) << alerts.text();
    }

    // The section starts in beats, in list order.
    std::vector<double> sectionBeats()
    {
        std::vector<double> beats;

        for (int i = 0; i < manager.getSectionCount(); ++i)
            beats.push_back (totalBeats (manager.getSection (i)->scoreTime));

        return beats;
    }

    int visibleSectionViews()
    {
        auto& strip = page->getVideoPlayer().getTransport().getSlider().getScoreView();
        int visible = 0;

        for (int i = 0; i < strip.getNumSectionViews(); ++i)
            visible += strip.getSectionView (i)->isVisible() && strip.getSectionView (i)->getWidth() > 0 ? 1 : 0;

        return visible;
    }

    // New Project, as the menu runs it ("Don't Save" when asked), until its empty piece is rendered.
    void newProject()
    {
        dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };
        controller.newProject();
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          return manager.getHistorySize() == 1 && manager.getVideoUrl().toString (false).isEmpty();
                                      }));
    }

    const Package& slowest() const
    {
        const auto& packages = *assets.getPackages();
        return *std::min_element (packages.begin(), packages.end(), [] (const Package& a, const Package& b)
                                  {
                                      return a.tempo < b.tempo;
                                  });
    }

    const Package& fastest() const
    {
        const auto& packages = *assets.getPackages();
        return *std::max_element (packages.begin(), packages.end(), [] (const Package& a, const Package& b)
                                  {
                                      return a.tempo < b.tempo;
                                  });
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-round-trip", "");
    BackendClient client { "http://127.0.0.1:9/" };
    juce::File assetFolder = folder.getSiblingFile (folder.getFileName() + "-assets");
    AssetManager assets { client, assetFolder };
    AudioKernel kernel;
    SectionSettingsManager manager { &assets };
    test::RecordingAlertPresenter alerts;
    NoSaves delegate;
    std::unique_ptr<PlayerPage> page = std::make_unique<PlayerPage> (&delegate, &assets, &kernel, &manager, &client, alerts);
    PageControls controls { *page };
    Settings settings { folder.getChildFile ("Orlavo.settings"), nullptr };
    test::ScriptedShellDialogs dialogs;
    ProjectController controller { manager, assets, settings, controls, dialogs };
};

TEST_F (ProjectRoundTripTest, WhatTheEditorMadeOpensAgainWhateverVideoAndUniversesThereAreNow)
{
    const auto thirty = clipOf (30, "thirty.mp4");
    const auto ten = clipOf (10, "ten.mp4");
    const auto two = clipOf (2, "two.mp4");
    const auto one = clipOf (1, "one.mp4");
    ASSERT_LT (slowest().tempo, fastest().tempo);

    // As many sections as 30 seconds allow at the fastest universe, then shorter and shorter
    // videos: the sections stay.
    choose (fastest());
    import (thirty);
    addSectionsUntilNoneFits();
    const auto most = manager.getSectionCount();
    EXPECT_GT (most, 20);
    expectReopensAsSaved ("thirty seconds, as many sections as they allow");

    for (const auto& clip : { ten, two, one })
    {
        import (clip);
        EXPECT_EQ (manager.getSectionCount(), most);
        expectReopensAsSaved ("then " + clip.getFileName());
    }

    // The slowest and the fastest universe over the shortest video.
    choose (slowest());
    expectReopensAsSaved ("the slowest universe");
    choose (fastest());
    expectReopensAsSaved ("the fastest universe");

    // The video file replaced by a shorter cut under the same name.
    const auto cut = folder.getChildFile ("cut.mp4");
    ASSERT_TRUE (thirty.copyFileTo (cut));
    import (cut);
    addSectionsUntilNoneFits();
    const auto beforeTheCut = sectionsAndScoreOf (manager.toJson());
    const auto cutProject = save ("cut");
    ASSERT_TRUE (one.copyFileTo (cut));
    expectOpensAs (cutProject, beforeTheCut);

    // "Retrieve video" with a shorter clip.
    const auto gone = folder.getChildFile ("gone.mp4");
    ASSERT_TRUE (thirty.copyFileTo (gone));
    import (gone);
    addSectionsUntilNoneFits();
    const auto beforeTheRetrieve = sectionsAndScoreOf (manager.toJson());
    const auto goneProject = save ("gone");
    ASSERT_TRUE (gone.deleteFile());
    dialogs.shown.clear();
    dialogs.missingVideoAnswers = { true };
    dialogs.videoAnswers = { one };
    controller.openProject (juce::URL (goneProject));
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return dialogs.shown.size() > 2 || (dialogs.shown.size() == 2 && manager.getHistorySize() == 1);
                                  }));
    EXPECT_EQ (dialogs.shown, (std::vector<std::string> { "missing video", "video chooser" }));
    EXPECT_EQ (manager.getVideoUrl().getLocalFile(), one);
    EXPECT_EQ (sectionsAndScoreOf (manager.toJson()), beforeTheRetrieve);
    EXPECT_TRUE (alerts.boxes.empty()) << alerts.text();

    // The fastest universe leaves the catalogue: its project opens with its sections, its
    // samples played by the universe that is current then.
    choose (fastest());
    import (thirty);
    addSectionsUntilNoneFits();
    const auto sections = sectionsOf (manager.toJson());
    const auto events = manager.getScore()->events.size();
    const auto fastProject = save ("fastest gone");
    const auto fastestId = fastest().id;
    choose (slowest());
    auto& packages = *assets.getPackages();
    packages.erase (std::find_if (packages.begin(), packages.end(), [fastestId] (const Package& p)
                                  {
                                      return p.id == fastestId;
                                  }));
    assets.setCurrentPackage (&packages.front());
    dialogs.shown.clear();
    controller.openProject (juce::URL (fastProject));
    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
    EXPECT_EQ (sectionsOf (manager.toJson()), sections);
    EXPECT_EQ (manager.getScore()->events.size(), events);
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return manager.getHistorySize() == 1 || ! alerts.boxes.empty();
                                  }));
    EXPECT_TRUE (alerts.boxes.empty()) << alerts.text();
}

// Loops with riser points start so that the point lands on the next section's start: before
// their section, or well into the next ones. Whatever the editor's own steps make of them opens
// again as saved.
TEST_F (ProjectRoundTripTest, WhatTheEditorMadeOverLoopsWithRiserPointsOpensAgain)
{
    const auto twoMinutes = clipOf (120, "two minutes.mp4");
    const auto thirty = clipOf (30, "thirty.mp4");

    struct Risers
    {
        const char* some;
        const char* others;
    };

    for (const auto& risers : { Risers { "1.0", "1.0" }, Risers { "4.0", "4.0" }, Risers { "0.2", "4.0" } })
    {
        SCOPED_TRACE (std::string ("riser points ") + risers.some + " and " + risers.others);
        giveLoopsRiserPoints (risers.some, risers.others);

        // New Project ("Don't Save" to the question): the video brings the default layout.
        dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };
        controller.newProject();
        ASSERT_TRUE (test::deliverPostedMessages());
        ASSERT_FALSE (page->isVideoLoaded());
        choose (fastest());
        import (twoMinutes);
        halveAgainAndAgain (2);
        expectReopensAsSaved ("halved again and again");

        ASSERT_TRUE (page->getEditor().removeSection (manager.getSection (4)));
        ASSERT_TRUE (test::deliverPostedMessages());
        dragBoundary (1, 60.0f);
        page->setSectionType (climaxType, manager.getSection (3));
        ASSERT_TRUE (test::deliverPostedMessages());
        halveAgainAndAgain (0);
        controller.undo();
        controller.undo();
        controller.redo();
        ASSERT_TRUE (test::deliverPostedMessages());
        expectReopensAsSaved ("removed, dragged, retyped, halved, undone and redone");

        choose (slowest());
        expectReopensAsSaved ("another universe");
        import (thirty);
        halveAgainAndAgain (longestSection());
        expectReopensAsSaved ("a shorter video");
    }
}

// A catalogue may name any tempo. The reader takes the universes whose projects a file carries:
// over each of them a long clip, a section retyped to Climax and "+" halving it again and again
// saves and opens again after every step. A faster universe is left out, and says so.
TEST_F (ProjectRoundTripTest, EveryUniverseTheReaderTakesMakesProjectsThatSaveHoweverFastItPlays)
{
    RecordingReporter reporter;
    test::loadDemoUniverses (assets, juce::File (ORLAVO_DEMO_UNIVERSES_DIR), &reporter, [] (nlohmann::json& catalogue)
                             {
                                 catalogue["packages"][0]["tempo"] = 60000;
                                 catalogue["packages"][1]["tempo"] = 240;
                             });
    const auto lines = reporter.takeLines();
    EXPECT_EQ (lines, std::vector<std::string> { "Package Harbour Lights: a tempo of 60000 beats per minute is beyond 240; the audio universe is left out." });

    std::vector<Package> taken (assets.getPackages()->begin(), assets.getPackages()->end());
    ASSERT_FALSE (taken.empty());
    EXPECT_EQ (fastest().tempo, 240);
    const auto clip = clipOf (400, "four hundred seconds.mp4");

    for (const auto& universe : taken)
    {
        SCOPED_TRACE (universe.name + " at " + std::to_string (universe.tempo) + " beats per minute");
        dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };
        controller.newProject();
        ASSERT_TRUE (test::deliverPostedMessages());
        choose (universe);
        import (clip);
        expectReopensAsSaved ("imported");

        page->setSectionType (climaxType, manager.getSection (3));
        ASSERT_TRUE (test::deliverPostedMessages());
        expectReopensAsSaved ("section 3 a Climax");

        // "+" just after the start of section 3, then of the section each press made.
        auto& transport = page->getVideoPlayer().getTransport();
        int presses = 0;

        for (int section = 3;; ++section, ++presses)
        {
            const auto before = manager.getSectionCount();
            placePlayhead (toSeconds (manager.getSection (section)->scoreTime, manager.getTempo()) + 0.01);
            transport.getAddButton().triggerClick();
            ASSERT_TRUE (test::deliverPostedMessages());

            if (manager.getSectionCount() == before)
                break;

            expectReopensAsSaved ("halved " + juce::String (presses + 1) + " times");
        }

        EXPECT_GE (presses, 5);
    }
}

// Whether every sample of the main piece's track is 0.
::testing::AssertionResult silentTrack (const AudioKernel& kernel)
{
    const auto* song = kernel.getMainSong();

    if (song == nullptr)
        return ::testing::AssertionFailure() << "no main piece";

    const auto& track = song->getTrack();

    for (int64_t channel = 0; channel < track.getNumChannels(); ++channel)
    {
        const auto* samples = track.getChannel (channel);
        const auto* loud = std::find_if (samples, samples + track.getLength(), [] (float sample)
                                         {
                                             return sample != 0.0f;
                                         });

        if (loud != samples + track.getLength())
            return ::testing::AssertionFailure() << "channel " << channel << " sounds at sample " << (loud - samples);
    }

    return ::testing::AssertionSuccess() << track.getLength() << " samples of silence";
}

// A piece the editor's own steps leave without a single event (every sample's riser point lies
// a thousand beats before the section it leads into, far before a one-second clip begins) is an
// arranged piece all the same: it opens in a fresh editor with the parts it was saved with, and
// silent, even once the catalogue would schedule those parts. Only a file without a score is
// arranged anew.
TEST_F (ProjectRoundTripTest, ASilentPieceOpensAgainAsSavedAndOnlyAFileWithoutAScoreIsArrangedAnew)
{
    const auto one = clipOf (1, "one.mp4");
    const auto ten = clipOf (10, "ten.mp4");

    // A file whose score was left out, over the ten-second clip.
    import (ten);
    auto document = manager.toJson();
    document.erase ("score");
    const auto withoutScore = folder.getChildFile ("without a score.olvp");
    ASSERT_TRUE (writeProjectFile (withoutScore, document));

    {
        SCOPED_TRACE ("a file without a score");
        FreshEditor fresh (assets, client, alerts, settings, dialogs);
        openInFresh (fresh, withoutScore);
        ASSERT_FALSE (HasFatalFailure());
        EXPECT_EQ (sectionsOf (fresh.manager.toJson()), sectionsOf (document));
        EXPECT_EQ (fresh.manager.getScore()->parts.size(), static_cast<size_t> (fresh.manager.getSectionCount()));
        EXPECT_FALSE (fresh.manager.getScore()->events.empty());
        EXPECT_FALSE (silentTrack (fresh.kernel));
    }

    std::vector<std::pair<Sample*, ScoreTime>> riserPoints;

    for (auto& package : *assets.getPackages())
    {
        for (auto* sample : package.samples)
            riserPoints.emplace_back (sample, sample->riserPoint);

        if (package.sonicLogo != nullptr)
            riserPoints.emplace_back (package.sonicLogo, package.sonicLogo->riserPoint);
    }

    for (auto& [sample, point] : riserPoints)
        sample->riserPoint = parseScoreTime ("1000.0");

    // The silent piece, made by an import, a type change and a reshuffle.
    import (one);
    ASSERT_GE (manager.getSectionCount(), 2);
    page->setSectionType (climaxType, manager.getSection (0));
    page->reshuffleSection (manager.getSection (1));
    ASSERT_TRUE (test::deliverPostedMessages());
    const auto& parts = manager.getScore()->parts;
    ASSERT_EQ (parts.size(), static_cast<size_t> (manager.getSectionCount()));
    ASSERT_TRUE (std::any_of (parts.begin(), parts.end(), [] (const ScorePart& part)
                              {
                                  return ! part.loopList.empty();
                              }));
    ASSERT_TRUE (manager.getScore()->events.empty());
    EXPECT_TRUE (silentTrack (kernel));
    const auto saved = sectionsAndScoreOf (manager.toJson());
    const auto silent = save ("silent");

    // The catalogue as it was: parts arranged or scheduled now would sound.
    for (auto& [sample, point] : riserPoints)
        sample->riserPoint = point;

    {
        SCOPED_TRACE ("the silent piece");
        FreshEditor fresh (assets, client, alerts, settings, dialogs);
        openInFresh (fresh, silent);
        ASSERT_FALSE (HasFatalFailure());
        EXPECT_EQ (sectionsAndScoreOf (fresh.manager.toJson()), saved);
        EXPECT_TRUE (fresh.manager.getScore()->events.empty());
        EXPECT_TRUE (silentTrack (fresh.kernel));
    }
}

TEST_F (ProjectRoundTripTest, AVideoThatIsThereButCannotBePlayedOpensTheProjectAndThePlayerSaysSo)
{
    import (clipOf (10, "ten.mp4"));
    const auto notAVideo = folder.getChildFile ("broken.mp4");
    ASSERT_TRUE (notAVideo.replaceWithText ("not a video"));
    manager.setVideoUrl (juce::URL (notAVideo));
    const auto saved = manager.toJson();
    const auto file = save ("broken");

    dialogs.shown.clear();
    controller.openProject (juce::URL (file));
    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (file).toString (true));
    EXPECT_EQ (sectionsAndScoreOf (manager.toJson()), sectionsAndScoreOf (saved));
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return ! alerts.boxes.empty();
                                  }));
    EXPECT_EQ (alerts.boxes.front().title, "Couldn't load the file!");
}

TEST_F (ProjectRoundTripTest, AReopenedProjectHasTheEventsItWasSavedWithAndSoundsTheSameSampleForSample)
{
    import (clipOf (60, "minute.mp4"));

    // The default layout, "+" pressed three times, then the other universe; after each, the
    // project is saved and opened in a fresh editor.
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "+ three times", [this]
          {
              auto& transport = page->getVideoPlayer().getTransport();

              for (int i = 0; i < 3; ++i)
              {
                  const auto entries = manager.getHistorySize();
                  placePlayhead (toSeconds (manager.getSection (i)->scoreTime, manager.getTempo()));
                  transport.getAddButton().triggerClick();
                  ASSERT_TRUE (test::pumpUntil ([&]
                                                {
                                                    return manager.getHistorySize() > entries;
                                                }));
              }
          } },
        { "another universe", [this]
          {
              const auto entries = manager.getHistorySize();
              choose (assets.getCurrentPackage()->id == slowest().id ? fastest() : slowest());
              ASSERT_TRUE (test::pumpUntil ([&]
                                            {
                                                return manager.getHistorySize() > entries;
                                            }));
          } },
    };

    for (const auto& [name, step] : steps)
    {
        SCOPED_TRACE (name);
        step();
        ASSERT_FALSE (HasFatalFailure());

        const auto saved = manager.getScore()->events;
        ASSERT_GT (std::count_if (saved.begin(), saved.end(), [] (const ScoreEvent& event)
                                  {
                                      return event.fadeOutTime.fraction != 0.0 || event.length.fraction != 0.0;
                                  }),
                   0)
            << "the piece has events cut at a transient or a fraction of a beat short";
        const auto file = save (juce::String (name).replace ("+", "plus"));

        FreshEditor fresh (assets, client, alerts, settings, dialogs);
        openInFresh (fresh, file);
        ASSERT_FALSE (HasFatalFailure());

        const auto& reopened = fresh.manager.getScore()->events;
        ASSERT_EQ (reopened.size(), saved.size());

        for (size_t i = 0; i < saved.size(); ++i)
        {
            SCOPED_TRACE ("event " + std::to_string (i));
            EXPECT_TRUE (samePosition (saved[i].start, reopened[i].start));
            EXPECT_TRUE (samePosition (saved[i].length, reopened[i].length));
            EXPECT_TRUE (samePosition (saved[i].fadeOutTime, reopened[i].fadeOutTime));
            EXPECT_EQ (saved[i].sample, reopened[i].sample);
        }

        // The same track, sample for sample, rendered afresh by the other engine.
        ASSERT_NE (kernel.getMainSong(), nullptr);
        ASSERT_NE (fresh.kernel.getMainSong(), nullptr);
        const auto& before = kernel.getMainSong()->getTrack();
        const auto& after = fresh.kernel.getMainSong()->getTrack();
        ASSERT_EQ (after.getLength(), before.getLength());
        ASSERT_EQ (after.getNumChannels(), before.getNumChannels());

        for (int64_t channel = 0; channel < before.getNumChannels(); ++channel)
        {
            const auto* a = before.getChannel (channel);
            const auto* b = after.getChannel (channel);
            const auto differs = std::mismatch (a, a + before.getLength(), b).first;
            EXPECT_EQ (differs, a + before.getLength()) << "channel " << channel << " first differs at sample " << (differs - a);
        }
    }
}

} // namespace
} // namespace orlavo

namespace orlavo
{
namespace
{

// A project whose video is there but cannot be played opens without a video, whatever was open
// before: the earlier project's video and piece end, the placeholder and the player's box show,
// with the opened sections and the name of its video, and nothing plays or takes an edit. The
// next import keeps every opened section with its share, as over the same project opened with
// its video.
TEST_F (ProjectRoundTripTest, AnUnplayableVideoOpensItsProjectAloneAndTheNextImportKeepsItsSections)
{
    const auto thirty = clipOf (30, "thirty.mp4");
    const auto twenty = clipOf (20, "twenty.mp4");
    const auto ten = clipOf (10, "ten.mp4");
    const auto notAVideo = folder.getChildFile ("broken.mp4");
    ASSERT_TRUE (notAVideo.replaceWithText ("not a video"));

    // Seven sections over 30 seconds ("+" twice, after the default five), saved over the clip and
    // over the file that is not a video.
    import (thirty);
    auto& transport = page->getVideoPlayer().getTransport();

    for (const auto seconds : { 3.0, 20.0 })
    {
        placePlayhead (seconds);
        transport.getAddButton().triggerClick();
        ASSERT_TRUE (test::deliverPostedMessages());
    }

    ASSERT_EQ (manager.getSectionCount(), 7);
    const auto saved = sectionsAndScoreOf (manager.toJson());
    const auto playable = save ("playable");
    manager.setVideoUrl (juce::URL (notAVideo));
    const auto unplayable = save ("unplayable");
    const auto missingVideo = folder.getChildFile ("missing.mp4");
    manager.setVideoUrl (juce::URL (missingVideo));
    const auto missing = save ("missing");
    const auto missingText = missing.loadFileAsString();

    // What an import of the 10 s clip makes of the project opened with its own video.
    expectOpensAs (playable, saved);
    import (ten);
    const auto keptOverTen = sectionBeats();
    ASSERT_EQ (keptOverTen.size(), 7u);

    const struct
    {
        const char* name;
        bool afterNew; // else over another project's 20 s video and piece
        bool retrieve; // the project names a missing video, and "Retrieve video" picks the bad file
    } cases[] = {
        { "over another project", false, false },
        { "after New", true, false },
        { "retrieved after New", true, true },
        { "retrieved over another project", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.afterNew)
            newProject();
        else
            import (twenty);

        alerts.boxes.clear();
        dialogs.shown.clear();
        dialogs.missingVideoAnswers = { true };
        dialogs.videoAnswers = { notAVideo };

        // "Retrieve video" wrote the bad file's name into the project file the last time.
        if (c.retrieve)
        {
            ASSERT_TRUE (missing.replaceWithText (missingText));
        }

        controller.openProject (juce::URL (c.retrieve ? missing : unplayable));
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          return ! alerts.boxes.empty();
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());

        // The opened piece (of no length) is rendered, and is the first step of the history.
        EXPECT_EQ (manager.getHistorySize(), 1u);

        // The box, the placeholder, the opened project's sections, events and video name.
        ASSERT_EQ (alerts.boxes.size(), 1u) << alerts.text();
        EXPECT_EQ (alerts.boxes.front().title, "Couldn't load the file!");
        auto& player = page->getVideoPlayer();
        EXPECT_FALSE (page->isVideoLoaded());
        EXPECT_TRUE (player.getPlaceholder().isVisible());
        EXPECT_FALSE (player.getVideoView().isVisible());
        EXPECT_EQ (player.getDuration(), 0.0);
        EXPECT_EQ (sectionsAndScoreOf (manager.toJson()), saved);
        EXPECT_EQ (player.getMediaSelector().getVideoFileName(), notAVideo.getFileName());
        EXPECT_EQ (manager.getVideoUrl().getLocalFile(), notAVideo);

        // The earlier piece has ended, and nothing plays or takes an edit.
        EXPECT_EQ (kernel.getMainSongLength(), 0u);
        EXPECT_EQ (visibleSectionViews(), 0);
        transport.setPosition (5.0);
        transport.getAddButton().triggerClick();
        player.togglePlayPause();
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_EQ (sectionsAndScoreOf (manager.toJson()), saved);
        EXPECT_FALSE (player.getVideoView().isPlaying());
        EXPECT_FALSE (kernel.isPlaying());

        // The next import keeps all seven sections with their shares, as over the project
        // opened with its own video.
        alerts.boxes.clear();
        import (ten);
        EXPECT_EQ (sectionBeats(), keptOverTen);
        EXPECT_EQ (visibleSectionViews(), 7);
        EXPECT_EQ (manager.getVideoUrl().getLocalFile(), ten);
    }
}

// The next import over a project opened without its video (the file there is no video) lays the
// sections out as over the same project opened with its video: each keeps its share of the video
// the project was made over, also where one-offs ring on past that video's end, and where the
// video does not last a whole number of beats. A file of an earlier version, which does not record
// the video's length, does so too where its last section's loops mark the end.
TEST_F (ProjectRoundTripTest, TheNextImportGivesTheSameStartsWhetherTheOpenedProjectsVideoPlayedOrNot)
{
    const auto notAVideo = folder.getChildFile ("overwritten.mp4");
    ASSERT_TRUE (notAVideo.replaceWithText ("not a video"));

    const struct
    {
        const char* name;
        double madeOver; // the clip the project is made over, in seconds
        std::vector<double> presses; // "+" with the playhead there, in seconds
        double imported; // the clip imported after the open
        bool earlierFileToo; // its last section's loops end with the video
        std::vector<double> starts; // the starts over the imported clip, where known
    } cases[] = {
        { "a short Build Up after the Sonic Logo, its crash past the end", 10.0, { 0.5, 2.5, 7.0 }, 30.0, true, { 0, 8, 12, 20, 24, 36, 48 } },
        { "the default layout, its Sonic Logo last", 10.0, {}, 30.0, false, {} },
        { "a video of 20.6 beats", 10.3, { 0.5, 2.5, 7.0 }, 30.0, false, {} },
        { "five sections, the Sonic Logo halved", 25.0, { 22.0 }, 12.0, true, {} },
        { "the last event ends with the video", 30.0, { 3.0, 20.0 }, 10.0, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto tag = juce::String (&c - cases);
        newProject();
        import (clipOf (c.madeOver, "made over " + tag + ".mp4"));
        auto& transport = page->getVideoPlayer().getTransport();

        for (const auto seconds : c.presses)
        {
            placePlayhead (seconds);
            transport.getAddButton().triggerClick();
            ASSERT_TRUE (test::deliverPostedMessages());
        }

        ASSERT_EQ (manager.getSectionCount(), (c.madeOver > 20.0 ? 5 : 4) + static_cast<int> (c.presses.size()));
        const auto saved = sectionsAndScoreOf (manager.toJson());
        const auto videoBeats = c.madeOver * manager.getTempo() / 60.0;
        double latestEnd = 0.0;

        for (const auto& event : manager.getScore()->events)
            latestEnd = std::max (latestEnd, totalBeats (event.start) + totalBeats (event.length));

        const auto playable = save ("playable " + tag);
        manager.setVideoUrl (juce::URL (notAVideo));
        const auto unplayable = save ("unplayable " + tag);

        // As an earlier version saved it: the same file without the video's length.
        auto document = readProjectFile (unplayable, projectLimits()).document;
        document.erase ("videoDuration");
        const auto earlier = folder.getChildFile ("earlier " + tag + ".olvp");
        ASSERT_TRUE (writeProjectFile (earlier, document));

        const auto clip = clipOf (c.imported, "imported " + tag + ".mp4");
        expectOpensAs (playable, saved);
        import (clip);
        const auto overPlayable = sectionBeats();

        if (! c.starts.empty())
        {
            EXPECT_GT (latestEnd, videoBeats) << "a one-off rings on past the end";
            EXPECT_EQ (overPlayable, c.starts);
        }

        std::vector<juce::File> opened { unplayable };

        if (c.earlierFileToo)
            opened.push_back (earlier);

        for (const auto& file : opened)
        {
            SCOPED_TRACE (file.getFileName());
            alerts.boxes.clear();
            controller.openProject (juce::URL (file));
            ASSERT_TRUE (test::pumpUntil ([this]
                                          {
                                              return ! alerts.boxes.empty();
                                          }));
            ASSERT_TRUE (test::deliverPostedMessages());
            EXPECT_FALSE (page->isVideoLoaded());
            EXPECT_EQ (sectionsAndScoreOf (manager.toJson()), saved);

            alerts.boxes.clear();
            import (clip);
            EXPECT_EQ (sectionBeats(), overPlayable);
        }
    }
}

// A "Cancel" clicked on the open's card after the read has posted its result either ends the open
// (clicked before that result arrived) or is no longer offered (clicked once it has): before the
// project is put in place, which holds the message thread, the card says that the open is
// finishing and shows no "Cancel".
TEST_F (ProjectRoundTripTest, ACancelClickedOnTheCardAfterTheReadEndedEndsTheOpenOrIsNotOffered)
{
    import (clipOf (10, "ten.mp4"));
    const auto saved = save ("read off the thread");
    import (clipOf (20, "twenty.mp4"));
    controller.setOffThreadOpenBytes (0);

    for (const bool once : { false, true })
    {
        SCOPED_TRACE (once ? "clicked once the card says that the open is finishing" : "clicked before the read's result arrived");
        const auto before = sectionsAndScoreOf (manager.toJson());
        const auto currentBefore = controller.getCurrentProjectUrl().toString (true);
        controls.cardWhenPutInPlace.clear();
        bool clicked = false;

        const auto clickCancel = [this, &clicked]
        {
            auto& button = page->getOpenProgress()->getCancelButton();
            test::TestMouse mouse (button);
            mouse.click (button.getLocalBounds().getCentre().toFloat());
            clicked = true;
        };

        controls.afterCardShown = [&]
        {
            if (once && page->getOpenProgress() != nullptr && controls.describeCard().find ("Finishing") == 0)
                clickCancel();
        };

        controller.openProject (juce::URL (saved));
        ASSERT_TRUE (controller.isOpening());
        EXPECT_EQ (controls.describeCard(), "Opening read off the thread.olvp, Cancel");

        if (! once)
        {
            // The worker posts its result, then returns; no message is delivered meanwhile.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (2); // only a failed test
            while (controller.isReadingOffThread() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            ASSERT_FALSE (controller.isReadingOffThread());
            clickCancel();
        }

        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          return ! controller.isOpening();
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());
        controls.afterCardShown = nullptr;
        EXPECT_TRUE (clicked);
        EXPECT_EQ (page->getOpenProgress(), nullptr);

        if (! once)
        {
            EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), currentBefore) << "the open ended";
            EXPECT_EQ (sectionsAndScoreOf (manager.toJson()), before);
            EXPECT_EQ (controls.cardWhenPutInPlace, "");
            continue;
        }

        EXPECT_EQ (controls.cardWhenPutInPlace, "Finishing opening read off the thread.olvp, no Cancel");
        EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (saved).toString (true));
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          return manager.getHistorySize() == 1 || ! alerts.boxes.empty();
                                      }));
        EXPECT_TRUE (alerts.boxes.empty()) << alerts.text();
    }
}

} // namespace
} // namespace orlavo
