// Projects made only through the player page's own edits over the demo universes and clips that
// ffmpeg makes, saved and opened again through project open as the application runs it: whatever
// the editor made opens with its sections and events as saved, whichever video the file names by
// then and whichever universes the catalogue still offers.
#include "app/PlayerControls.h"
#include "app/ProjectController.h"
#include "app/Settings.h"
#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/JsonValues.h"
#include "model/SectionSettingsManager.h"
#include "platform/ProcessRunner.h"
#include "ScriptedShellDialogs.h"
#include "support/DemoLibrary.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScriptedVideoFileChooser.h"
#include "ui/player/PlayerPage.h"
#include "ui/timeline/TransportComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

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
    void pausePlayback() override { page.pausePlayback(); }
    void showCurrentPackageName() override { page.showCurrentPackageName(); }
    void loadVideo (bool keepSections, bool snapshot) override { page.loadVideo (keepSections, snapshot); }
    void setFreshLayout (bool fresh) override { page.setFreshLayout (fresh); }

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

    // A small silent clip of that many seconds.
    juce::File clipOf (int seconds, const juce::String& name)
    {
        const auto clip = folder.getChildFile (name);
        const auto made = runFfmpeg ({ "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=" + std::to_string (seconds), "-c:v", "libx264",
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
                transport.setPosition (toSeconds (manager.getSection (i)->scoreTime, manager.getTempo()));
                transport.getAddButton().triggerClick();
                ASSERT_TRUE (test::deliverPostedMessages());
            }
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
        transport.setPosition (seconds);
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

} // namespace
} // namespace orlavo
