// The player page without a display: keys, the audio-universe selector and its dimming, the
// pop-ups' wiring, imports and exports through scripted choosers, and the page going away while
// a box is open.
#include "ui/player/PlayerPage.h"

#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/JsonValues.h"
#include "model/ProjectLimits.h"
#include "model/SectionSettingsManager.h"
#include "support/ComponentTesting.h"
#include "support/DemoLibrary.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScriptedVideoFileChooser.h"
#include "ui/popups/AudioTrackSelectorPopUp.h"
#include "ui/popups/ExportPopUp.h"
#include "ui/popups/RemoveSectionPopUp.h"
#include "ui/popups/SectionSettingsPopUp.h"
#include "ui/timeline/ScoreView.h"
#include "ui/timeline/SectionView.h"
#include "VideoTestClips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orlavo
{
namespace
{

// Drives a PlayerPage built by PageWorld over the demo universes, with every outside party
// replaced: RecordingPageDelegate counts save requests, ScriptedExportFileChooser and
// test::ScriptedVideoFileChooser answer dialogs from queues, and RecordingAlertPresenter collects
// alert boxes instead of showing them. The scripted choosers deliver their answers through
// juce::MessageManager::callAsync, so nothing they decide happens inside the call that asked. Most
// tests therefore call a page method and then pump the message loop with test::pumpUntil or
// test::deliverPostedMessages before checking state. The page, kernel, asset manager and section
// settings manager are fields of one PageWorld, so a test reads results straight from those
// owners. Table-driven tests loop over Case arrays under SCOPED_TRACE and restore shared state
// between rows where a row would leave it changed.
class RecordingPageDelegate final : public PlayerPageDelegate
{
public:
    // Counts each call, so a test can check that one saveClicked reaches the delegate exactly
    // once, as SaveAndPlayStateGoToTheirOwners does.
    void saveRequested() override { ++saves; }
    int saves = 0;
};

// Answers export dialogs from a script, through the message loop, as the real dialogs do.
class ScriptedExportFileChooser final : public ExportFileChooser
{
public:
    // Logs the request, then takes the front of the answer queue; an empty queue answers with a
    // default juce::File, which the export test uses as a cancelled dialog.
    void chooseExportFile (ExportKind kind, const juce::File& suggested, Completion done) override
    {
        requests.push_back ({ kind, suggested });
        // The answer is read before the pop, so each request consumes at most one queued file:
        // with answers {a, b} the first call gets a, the second b, and a third gets an empty File.
        const auto answer = answers.empty() ? juce::File() : answers.front();

        if (! answers.empty())
            answers.pop_front();

        // The completion runs later on the message thread, never inside this call, so a caller
        // must pump messages before the page sees the chosen file.
        juce::MessageManager::callAsync ([answer, done = std::move (done)]
                                         {
                                             done (answer);
                                         });
    }

    // Same queue rule for the replace question: each call logs the file it was asked about and
    // consumes one answer; with nothing scripted it answers false, so an unscripted question keeps
    // the existing file.
    void askToReplace (const juce::File& existing, std::function<void (bool replace)> answer) override
    {
        questions.push_back (existing);
        const auto replace = replaceAnswers.empty() ? false : replaceAnswers.front();

        if (! replaceAnswers.empty())
            replaceAnswers.pop_front();

        // Answered asynchronously, so the export that asked cannot finish in the same call; the
        // extension test pumps until a result or a question appears.
        juce::MessageManager::callAsync ([replace, answer = std::move (answer)]
                                         {
                                             answer (replace);
                                         });
    }

    // One logged export dialog: the kind asked for and the file the page suggested, which the
    // export test compares with the name built from clip and universe.
    struct Request
    {
        ExportKind kind;
        juce::File suggested;
    };

    // Consumed front first; tests assign them before triggering an export.
    std::deque<juce::File> answers;
    // Every chooseExportFile call in order, including ones answered with an empty File, so an
    // empty vector proves no dialog was asked for.
    std::vector<Request> requests;
    // Consumed front first; once empty, every further question is answered false.
    std::deque<bool> replaceAnswers;
    // Files the page asked about replacing, in order; the extension test clears it for each row
    // and compares it with one file or none.
    std::vector<juce::File> questions;
};

// A page over the demo universes, as the application makes it, 1440 × 900.
struct PageWorld
{
    // Loads the demo universes and points the section settings manager at the current package
    // before the page is sized, then hands the page a scripted export chooser and keeps a raw
    // pointer to it.
    PageWorld()
    {
        test::loadDemoUniverses (assets, juce::File (ORLAVO_DEMO_UNIVERSES_DIR));
        // getCurrentPackage is dereferenced here, so the demo load must leave a current package.
        manager.setPackageId (assets.getCurrentPackage()->id);
        page->setSize (1440, 900);
        auto chooser = std::make_unique<ScriptedExportFileChooser>();
        exportChooser = chooser.get();
        page->setExportFileChooser (std::move (chooser));
        // Export outcomes are captured into results instead of shown, so tests can count them and
        // read the message.
        page->showExportResult = [this] (bool ok, const juce::String& message)
        {
            results.push_back ({ ok, message });
        };
    }

    // Destroys the page first and then delivers the messages it posted while going away, so they
    // run while the kernel, manager and assets still exist; the temporary asset folder is deleted
    // last.
    ~PageWorld()
    {
        page.reset();
        test::deliverPostedMessages();
        assetFolder.deleteRecursively();
    }

    // Imports the clip through the page's chooser and waits until its sections are laid out.
    bool import (const juce::File& clip)
    {
        // A fresh one-answer video chooser for each import, so a second import never reuses the
        // previous file.
        auto chooser = std::make_unique<test::ScriptedVideoFileChooser> (std::deque<juce::File> { clip });
        page->setVideoFileChooser (std::move (chooser));
        // Success is judged by the undo history growing: a completed import pushes one entry,
        // while a failed one raises an alert box instead.
        const auto entries = manager.getHistorySize();
        page->importVideoClicked();
        // Waits for either outcome, then reports success only if no alert exists; alerts.boxes is
        // never cleared here, so after one failed import every later import in the same world
        // returns false.
        return test::pumpUntil ([&]
                                {
                                    return manager.getHistorySize() > entries || ! alerts.boxes.empty();
                                })
               && alerts.boxes.empty();
    }

    // The score view sits under the player's transport slider; section and waveform checks go
    // through it.
    ScoreView& scoreView() { return page->getVideoPlayer().getTransport().getSlider().getScoreView(); }

    template <typename PopUp>
    PopUp* openPopUp()
    {
        auto* box = page->getOpenCallOut();

        if (box == nullptr)
            return nullptr;

        for (auto* child : box->getChildren())
            if (auto* popUp = dynamic_cast<PopUp*> (child))
                return popUp;

        return nullptr;
    }

    BackendClient client { "http://127.0.0.1:9/" };
    // A temp child that does not exist yet, so each world gets its own asset folder; the
    // destructor deletes it, and the export tests put their folder beside it.
    juce::File assetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-assets", "");
    AssetManager assets { client, assetFolder };
    AudioKernel kernel;
    // Declared after assets because it is built with a pointer to it; members are constructed in
    // declaration order.
    SectionSettingsManager manager { &assets };
    test::RecordingAlertPresenter alerts;
    RecordingPageDelegate delegate;
    // Declared after every object it is handed, so it is built after them and destroyed before
    // them.
    std::unique_ptr<PlayerPage> page = std::make_unique<PlayerPage> (&delegate, &assets, &kernel, &manager, &client, alerts);
    // Non-owning; set in the constructor to the chooser whose unique_ptr was moved into the page,
    // so it is only usable while page exists.
    ScriptedExportFileChooser* exportChooser = nullptr;
    // Each export outcome as reported through showExportResult: the success flag and the message.
    std::vector<std::pair<bool, juce::String>> results;
};

// For each key press in the table, checks whether keyPressed reports it consumed and whether the
// debug view's visibility flipped; the two ctrl+k rows therefore show it and then hide it again.
TEST (PlayerPage, SpaceWithAnyModifierAndCtrlKAreTheOnlyKeysItTakes)
{
    PageWorld world;
    auto& debugView = world.page->getVideoPlayer().getDebugView();

    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool consumed;
        bool togglesDebugView;
    };

    using M = juce::ModifierKeys;
    // Space is consumed with any mix of modifiers but never toggles the view; ctrl+k is accepted
    // in either letter case, while ctrl+shift+k, alt+k, bare k and ctrl+j pass through unconsumed.
    const Case cases[] {
        { "space", juce::KeyPress (juce::KeyPress::spaceKey), true, false },
        { "shift+space", juce::KeyPress (juce::KeyPress::spaceKey, M::shiftModifier, 0), true, false },
        { "ctrl+space", juce::KeyPress (juce::KeyPress::spaceKey, M::ctrlModifier, 0), true, false },
        { "alt+ctrl+shift+space", juce::KeyPress (juce::KeyPress::spaceKey, M::altModifier | M::ctrlModifier | M::shiftModifier, 0), true, false },
        { "ctrl+k", juce::KeyPress ('K', M::ctrlModifier, 0), true, true },
        { "ctrl+k as X11 reports it, in lower case", juce::KeyPress ('k', M::ctrlModifier, 0), true, true },
        { "ctrl+shift+k", juce::KeyPress ('K', M::ctrlModifier | M::shiftModifier, 0), false, false },
        { "alt+k", juce::KeyPress ('K', M::altModifier, 0), false, false },
        { "k", juce::KeyPress ('K'), false, false },
        { "ctrl+j", juce::KeyPress ('J', M::ctrlModifier, 0), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto shown = debugView.isVisible();
        EXPECT_EQ (world.page->keyPressed (c.key), c.consumed);
        // Comparing against the visibility just before the press makes each row independent of how
        // many toggles came before it.
        EXPECT_EQ (debugView.isVisible() != shown, c.togglesDebugView);
    }
}

// Opens the selector once per way of closing it and checks that the overlay covers the whole page
// while it is open, that a click on a universe starts the kernel's preview, and that every way of
// closing ends with the overlay hidden, the preview stopped and no previewed package.
TEST (PlayerPage, TheSelectorDimsThePageAndEveryWayOfClosingItUndimsAndStopsThePreview)
{
    PageWorld world;
    // Package 1 is the universe that the pop-up's button 1 previews, so the demo library must hold
    // at least two universes.
    auto& other = world.assets.getPackages()->at (1);

    struct Case
    {
        const char* name;
        std::function<void (AudioTrackSelectorPopUp&)> close;
    };

    const Case cases[] {
        { "the X button", [] (AudioTrackSelectorPopUp& popUp)
          {
              test::TestMouse (popUp.getCloseButton()).click ({ 5.0f, 5.0f });
          } },
        { "selecting the universe", [] (AudioTrackSelectorPopUp& popUp)
          {
              auto& select = popUp.getSelectButton();
              test::TestMouse (select).click (select.getLocalBounds().getCentre().toFloat());
          } },
        { "a menu command", [&] (AudioTrackSelectorPopUp&)
          {
              world.page->closePopUp();
          } },
        { "another pop-up", [&] (AudioTrackSelectorPopUp&)
          {
              // Opening the export pop-up replaces the selector, which must then close and undim
              // the page like any other close.
              world.page->exportClicked();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        world.page->audioUniverseClicked();
        EXPECT_TRUE (world.page->getBlackOverlay().isVisible());
        EXPECT_EQ (world.page->getBlackOverlay().getBounds(), world.page->getLocalBounds());
        auto* popUp = world.openPopUp<AudioTrackSelectorPopUp>();
        ASSERT_NE (popUp, nullptr);
        EXPECT_EQ (popUp->getWidth(), 720);
        EXPECT_EQ (popUp->getHeight(), 590);

        // A click on a universe previews it.
        auto* button = popUp->getButtons().getButton (1);
        ASSERT_NE (button, nullptr);
        test::TestMouse (*button).click (button->getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (world.page->getEditor().getPreviewedPackage(), &other);
        EXPECT_TRUE (world.kernel.isPreviewPlaying());

        // The SafePointer turns null if the box is deleted, so the check below passes whether the
        // box is already gone or only no longer modal.
        juce::Component::SafePointer<juce::CallOutBox> box (world.page->getOpenCallOut());
        c.close (*popUp);
        EXPECT_FALSE (box != nullptr && box->isCurrentlyModal()) << "the box closes at once";
        // The overlay is hidden asynchronously, so the test pumps until it goes instead of
        // checking at once.
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return ! world.page->getBlackOverlay().isVisible();
                                      }));
        EXPECT_FALSE (world.kernel.isPreviewPlaying());
        EXPECT_EQ (world.page->getEditor().getPreviewedPackage(), nullptr);
        // Closes whatever the row left open, such as the export pop-up from the last row, before
        // the next row opens the selector again.
        world.page->closePopUp();
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return world.page->getOpenCallOut() == nullptr;
                                      }));
        // Pressing Select in the second row changes the current package; going back to the first
        // keeps every row starting from the same universe.
        world.assets.setCurrentPackage (&world.assets.getPackages()->front());
    }
}

// Records the pop-up's centre relative to the page centre when opened and requires the same offset
// at three more sizes, ending at the original 1440 × 900.
TEST (PlayerPage, TheSelectorStaysCentredAsThePageResizes)
{
    PageWorld world;
    world.page->audioUniverseClicked();
    auto* popUp = world.openPopUp<AudioTrackSelectorPopUp>();
    ASSERT_NE (popUp, nullptr);

    // Where the pop-up sits against the page's middle, as opened, stays so at every size.
    const auto fromMiddle = [&]
    {
        // getLocalArea maps the pop-up's bounds into page coordinates, so the offset includes
        // wherever the call-out box placed it.
        return world.page->getLocalArea (popUp, popUp->getLocalBounds()).getCentre() - world.page->getLocalBounds().getCentre();
    };
    const auto opened = fromMiddle();
    // A negative y shows the selector opens above the page's middle, not at it.
    EXPECT_LT (opened.y, 0) << "above the middle";

    for (const auto& size : { juce::Point<int> (1000, 700), juce::Point<int> (1920, 1080), juce::Point<int> (1440, 900) })
    {
        SCOPED_TRACE (size.toString());
        world.page->setSize (size.x, size.y);
        EXPECT_EQ (fromMiddle(), opened);
    }

    world.page->closePopUp();
}

// A box that closes through a posted message must not clear the page's record of the box opened
// after it, nor undim a page that the newer selector still dims.
TEST (PlayerPage, ABoxThatClosesLateLeavesItsSuccessorAlone)
{
    PageWorld world;
    world.page->audioUniverseClicked();
    world.page->audioUniverseClicked(); // the first box closes while the second is open
    auto* second = world.page->getOpenCallOut();
    ASSERT_NE (second, nullptr);
    // Delivering the first box's posted close is the point at which a stale close could reset the
    // box that is open now.
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (world.page->getOpenCallOut(), second);
    EXPECT_TRUE (world.page->getBlackOverlay().isVisible());

    world.page->exportClicked(); // the selector closes while the export pop-up is open
    auto* exportBox = world.page->getOpenCallOut();
    ASSERT_NE (exportBox, nullptr);
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (world.page->getOpenCallOut(), exportBox);
    // The export pop-up does not dim the page, so once the selector's close is delivered the
    // overlay is gone.
    EXPECT_FALSE (world.page->getBlackOverlay().isVisible());
    world.page->closePopUp();
}

// Previews universe 1 and then presses Select; the choice reaches the asset manager, the project's
// package id and the audio button's text without pumping, and only the box's removal has to be
// waited for.
TEST (PlayerPage, SelectingAUniverseMakesItCurrentAndTheProjectsOne)
{
    PageWorld world;
    auto& other = world.assets.getPackages()->at (1);
    world.page->audioUniverseClicked();
    auto* popUp = world.openPopUp<AudioTrackSelectorPopUp>();
    ASSERT_NE (popUp, nullptr);

    auto* button = popUp->getButtons().getButton (1);
    test::TestMouse (*button).click (button->getLocalBounds().getCentre().toFloat());
    auto& select = popUp->getSelectButton();
    test::TestMouse (select).click (select.getLocalBounds().getCentre().toFloat());

    EXPECT_EQ (world.assets.getCurrentPackage(), &other);
    EXPECT_EQ (world.manager.getPackageId(), other.id);
    EXPECT_EQ (world.page->getVideoPlayer().getMediaSelector().getAudioButton().getButtonText(), juce::String (other.name));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return world.page->getOpenCallOut() == nullptr;
                                  }));
}

TEST (PlayerPage, AFailedImportKeepsTheOldVideoAndAGoodOneLaysOutTheSections)
{
    PageWorld world;
    const auto& clips = test::VideoTestClips::get();

    ASSERT_TRUE (world.import (clips.mp4));
    EXPECT_EQ (world.manager.getVideoUrl().getLocalFile(), clips.mp4);
    EXPECT_TRUE (world.page->isVideoLoaded());
    EXPECT_FALSE (world.page->isFreshLayout());
    EXPECT_EQ (world.manager.getSectionCount(), 4); // 4 seconds: the short default layout
    EXPECT_EQ (world.scoreView().getNumSectionViews(), 4);
    // The main song length is in samples: four seconds times the kernel's rate, so at a rate of
    // 48000 it would be 192000.
    EXPECT_EQ (world.kernel.getMainSongLength(), static_cast<uint64_t> (4.0 * world.kernel.getRate()));
    EXPECT_EQ (world.scoreView().getWaveform().isVisible(), true);
    // The import pushes exactly one history entry, which the failed import below must leave at
    // one.
    EXPECT_EQ (world.manager.getHistorySize(), 1u);
    auto& fileButton = world.page->getVideoPlayer().getMediaSelector().getFileButton();
    EXPECT_EQ (fileButton.getButtonText(), "testsrc.mp4"); // without a paint of the panel

    // A file that is not a video changes nothing but the box: the video stays open where it was,
    // the panel and the project keep naming it, and it still plays.
    auto& player = world.page->getVideoPlayer();
    // Seeking first lets the failed import show that it left the play position alone: it must
    // still read about 2 seconds afterwards.
    player.seekVideo (2.0f);
    // The import returns false because an alert was raised; that one box is the only visible
    // effect.
    EXPECT_FALSE (world.import (clips.text));
    ASSERT_EQ (world.alerts.boxes.size(), 1u);
    EXPECT_EQ (world.manager.getVideoUrl().getLocalFile(), clips.mp4);
    EXPECT_EQ (world.manager.getHistorySize(), 1u);
    EXPECT_TRUE (world.page->isVideoLoaded());
    EXPECT_EQ (player.getVideoView().getVideoURL().getLocalFile(), clips.mp4);
    EXPECT_TRUE (player.getVideoView().isVisible());
    EXPECT_FALSE (player.getPlaceholder().isVisible());
    EXPECT_NEAR (player.getVideoView().getPlayPosition(), 2.0, 0.05);
    EXPECT_EQ (player.getMediaSelector().getVideoFileName(), clips.mp4.getFileName());
    EXPECT_EQ (fileButton.getButtonText(), "testsrc.mp4");

    player.togglePlayPause();
    EXPECT_TRUE (player.getVideoView().isPlaying());
    // The video view starts at once, but the kernel follows asynchronously, so the test pumps
    // until it reports playing.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return world.kernel.isPlaying();
                                  }));
    world.page->pausePlayback();
}

TEST (PlayerPage, AfterTheEndOfTheVideoOrAnEditWhilePlayingTheButtonOffersToPlay)
{
    PageWorld world;
    auto& player = world.page->getVideoPlayer();
    // A shared atomic clock replaces the video view's time source: a row can move time forward,
    // and the lambda's copy of the shared_ptr keeps the clock alive for as long as the view holds
    // the lambda.
    const auto now = std::make_shared<std::atomic<double>> (50.0);
    player.getVideoView().setTimeSource ([now]
                                         {
                                             return now->load();
                                         });
    ASSERT_TRUE (world.import (test::VideoTestClips::get().mp4));
    test::TestMouse mouse (player.getPlayButton());

    struct Case
    {
        const char* name;
        std::function<void()> stop;
    };

    const Case cases[] {
        { "the end of the video", [&]
          {
              // Five seconds more than the 4-second clip passes its end from any play position.
              now->store (now->load() + 5.0);
          } },
        { "a reshuffle", [&]
          {
              world.page->reshuffleSection (world.manager.getSection (1));
          } },
        { "a type change", [&]
          {
              auto* marker = world.manager.getSection (2);
              // Flips between silence and build-down, so the type really changes whatever section
              // 2 started as.
              world.page->setSectionType (marker->type == silenceType ? buildDownType : silenceType, marker);
          } },
        { "moved sections", [&]
          {
              world.page->sectionsMoved();
          } },
        { "another universe", [&]
          {
              world.page->choosePackage (&world.assets.getPackages()->at (1));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row starts playback with a real click on the play button, so the button's icon is
        // exercised both ways.
        mouse.click (player.getPlayButton().getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (player.getVideoView().isPlaying());
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return world.kernel.isPlaying();
                                      }));
        EXPECT_TRUE (player.isPauseIconShown());

        c.stop();
        // The end arrives from the playback thread; then the video's stop report is delivered.
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return ! player.getVideoView().isPlaying();
                                      }));
        // Only after this delivery may the kernel and the icon be checked; before it they can
        // still show playing.
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_FALSE (world.kernel.isPlaying());
        EXPECT_FALSE (player.isPauseIconShown());
    }

    // The button that offers to play plays.
    mouse.click (player.getPlayButton().getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (player.getVideoView().isPlaying());
    EXPECT_TRUE (player.isPauseIconShown());
    world.page->pausePlayback();
}

TEST (PlayerPage, NewProjectLeavesNoWaveformOfThePieceBefore)
{
    PageWorld world;
    ASSERT_TRUE (world.import (test::VideoTestClips::get().mp4));
    // The reducer holds data from the imported clip, so its absence later proves New Project
    // cleared it.
    ASSERT_TRUE (world.scoreView().getWaveform().getReducer().hasData());

    // New Project as the application runs it: a default project without a video.
    world.page->pausePlayback();
    world.manager.reset();
    world.page->setFreshLayout (true);
    world.page->showCurrentPackageName();
    // Called with the project reset to no video; the work it posts must be delivered before the
    // waveform and file button are checked.
    world.page->loadVideo (false, true);
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_EQ (world.kernel.getMainSongLength(), 0u);
    EXPECT_FALSE (world.scoreView().getWaveform().getReducer().hasData());
    EXPECT_TRUE (world.scoreView().getWaveform().getBars().isEmpty());
    // With no video named, the file button falls back to its placeholder text.
    EXPECT_EQ (world.page->getVideoPlayer().getMediaSelector().getFileButton().getButtonText(), "[video_file]");
}

TEST (PlayerPage, SectionPopUpsReachTheEditsOfTheirMarker)
{
    PageWorld world;
    ASSERT_TRUE (world.import (test::VideoTestClips::get().mp4));
    // Section view 1 and its marker are used by both pop-ups; the marker is read directly to check
    // the edits and, after removal, only compared.
    auto* view = world.scoreView().getSectionView (1);
    ASSERT_NE (view, nullptr);
    auto* marker = view->getMarker();

    world.page->sectionClicked (view);
    auto* settings = world.openPopUp<SectionSettingsPopUp>();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getHeight(), 248);
    EXPECT_EQ (settings->getWidth(), 300);
    const auto entries = world.manager.getHistorySize();
    // The pop-up's callbacks are called directly to exercise the page's wiring; negating usesTheme
    // guarantees a real change and so one new history entry.
    settings->onBrandMelodyChanged (! marker->usesTheme);
    EXPECT_EQ (world.manager.getHistorySize(), entries + 1);
    // This counts as an edit only while section 1 is not already silence in the import's default
    // layout; an unchanged type pushes nothing.
    settings->onTypeChanged (silenceType);
    EXPECT_EQ (marker->type, silenceType);
    EXPECT_EQ (world.manager.getHistorySize(), entries + 2);
    world.page->closePopUp();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return world.page->getOpenCallOut() == nullptr;
                                  }));

    // "Cancel" removes nothing; "Yes, remove" removes the section and closes the box.
    world.page->removeSectionClicked (view);
    auto* removal = world.openPopUp<RemoveSectionPopUp>();
    ASSERT_NE (removal, nullptr);
    EXPECT_EQ (removal->getHeight(), 104);
    // Cancel closes the box without touching the project, so the count stays at the four sections
    // the import laid out.
    removal->onCancel();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return world.page->getOpenCallOut() == nullptr;
                                  }));
    EXPECT_EQ (world.manager.getSectionCount(), 4);

    // Index 1 still holds marker, since Cancel removed nothing, so this removal targets the same
    // section.
    world.page->removeSectionClicked (world.scoreView().getSectionView (1));
    removal = world.openPopUp<RemoveSectionPopUp>();
    ASSERT_NE (removal, nullptr);
    removal->onRemove();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return world.page->getOpenCallOut() == nullptr;
                                  }));
    EXPECT_EQ (world.manager.getSectionCount(), 3);
    // indexOfSection gives -1 for the removed marker, proving it left the project.
    EXPECT_EQ (world.manager.indexOfSection (marker), -1);
    EXPECT_EQ (world.scoreView().getNumSectionViews(), 3);
    // Three edits were pushed in all: brand melody, type and removal.
    EXPECT_EQ (world.manager.getHistorySize(), entries + 3);
}

// Edits through the page's own controls that change nothing leave the undo history as it was:
// no copy of the project is pushed, so the next undo steps back over the last real edit.
TEST (PlayerPage, AnEditThatChangesNothingLeavesTheHistoryAndUndoStepsBackOverTheLastRealEdit)
{
    PageWorld world;
    ASSERT_TRUE (world.import (test::VideoTestClips::get().mp4));
    auto& manager = world.manager;
    auto& page = *world.page;
    auto& player = page.getVideoPlayer();

    // Serialises the whole project compactly, so two states compare as strings and any change,
    // however small, shows.
    const auto projectText = [&]
    {
        return toCompactText (manager.toJson());
    };

    // Length of section i in beats: up to the next section's start or, for the last section, up to
    // the video's duration converted to score time at the project tempo.
    const auto sectionBeats = [&] (int i)
    {
        const auto end = i + 1 < manager.getSectionCount() ? manager.getSection (i + 1)->scoreTime
                                                           : scoreTimeFromSeconds (manager.getTempo(), manager.getDuration());
        return totalBeats (end - manager.getSection (i)->scoreTime);
    };

    // Undo and redo as the menu runs them: the restored copy is rendered, nothing is pushed.
    const auto step = [&] (bool back)
    {
        // Returns false when there is nothing to undo or redo, which the ASSERT_TRUE calls turn
        // into a failure; otherwise the restored copy is rendered and its posted work delivered.
        if (! (back ? manager.undo() : manager.redo()))
            return false;

        page.pausePlayback();
        page.loadVideo (true, false);
        return test::deliverPostedMessages();
    };

    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };

    const Case cases[] {
        { "\"+\" over a section too short to halve", [&]
          {
              // Finds the first section shorter than 4 beats; the import's layout must contain
              // one, or the row fails.
              int tooShort = -1;

              for (int i = 0; i < manager.getSectionCount() && tooShort < 0; ++i)
                  if (sectionBeats (i) < 4.0)
                      tooShort = i;

              ASSERT_GE (tooShort, 0);
              // 0.01 seconds past the section's start puts the playhead inside that section rather
              // than on its boundary.
              const auto seconds = toSeconds (manager.getSection (tooShort)->scoreTime, manager.getTempo()) + 0.01;
              player.seekVideo (static_cast<float> (seconds));
              player.getTransport().setPosition (seconds);
              player.getTransport().getAddButton().triggerClick();
              ASSERT_TRUE (test::deliverPostedMessages());
          } },
        { "the type the section has", [&]
          {
              auto* marker = manager.getSection (1);
              // This row and the two after it pass the value the section or page already has,
              // which must not count as an edit.
              page.setSectionType (marker->type, marker);
          } },
        { "the brand melody the section has", [&]
          {
              auto* marker = manager.getSection (1);
              page.setUsesTheme (marker->usesTheme, marker);
          } },
        { "the universe that is current", [&]
          {
              page.choosePackage (world.assets.getCurrentPackage());
          } },
        { "a boundary dragged away and back", [&]
          {
              // Presses 4 pixels inside the right edge of section 0 to grab its boundary, drags 20
              // and then 40 pixels right, and releases where it started, so the net move is zero.
              auto* view = world.scoreView().getSectionView (0);
              ASSERT_NE (view, nullptr);
              // getLocalPoint converts the view-relative point into page coordinates because the
              // mouse is driven on the page.
              const auto from = page.getLocalPoint (view, juce::Point<float> ((float) view->getWidth() - 4.0f, (float) view->getHeight() / 2.0f));
              test::TestMouse mouse (page);
              mouse.press (from);
              mouse.drag (from + juce::Point<float> (20.0f, 0.0f));
              mouse.drag (from + juce::Point<float> (40.0f, 0.0f));
              mouse.drag (from);
              mouse.release (from);
              ASSERT_TRUE (test::deliverPostedMessages());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A real edit first: the first section's brand melody switched.
        const auto beforeTheEdit = projectText();
        auto* first = manager.getSection (0);
        page.setUsesTheme (! first->usesTheme, first);
        ASSERT_TRUE (test::deliverPostedMessages());
        const auto afterTheEdit = projectText();
        ASSERT_NE (afterTheEdit, beforeTheEdit);

        const auto entries = manager.getHistorySize();
        const auto position = manager.getHistoryPosition();
        c.edit();
        // A fatal failure inside the row's lambda returns only from the lambda, so this check
        // stops the loop body as well.
        ASSERT_FALSE (HasFatalFailure());
        EXPECT_EQ (manager.getHistorySize(), entries);
        EXPECT_EQ (manager.getHistoryPosition(), position);
        EXPECT_EQ (projectText(), afterTheEdit);

        // Undo must land on the state before the real edit, proving the no-op pushed nothing in
        // between; redo must return to the state after it.
        ASSERT_TRUE (step (true));
        EXPECT_EQ (projectText(), beforeTheEdit);
        ASSERT_TRUE (step (false));
        EXPECT_EQ (projectText(), afterTheEdit);
    }
}

TEST (PlayerPage, ExportsAskWhereWithTheDefaultNameAndShowTheResult)
{
    PageWorld world;
    // With no video loaded, both export entry points return without asking for a file.
    world.page->chooseAudioExportFile();
    world.page->chooseVideoExportFile();
    EXPECT_TRUE (world.exportChooser->requests.empty()) << "no video, no dialog";

    const auto& clips = test::VideoTestClips::get();
    ASSERT_TRUE (world.import (clips.mp4));
    const juce::TemporaryFile target (".wav");
    // The first answer serves the audio export; the second, an empty File, cancels the video
    // export later on.
    world.exportChooser->answers = { target.getFile(), juce::File() };

    // The preview is started by hand so the test can see that starting an export stops it.
    world.kernel.setPreviewPlaying (true);
    world.page->exportClicked();
    auto* popUp = world.openPopUp<ExportPopUp>();
    ASSERT_NE (popUp, nullptr);
    popUp->onExportAudio();
    EXPECT_FALSE (world.kernel.isPreviewPlaying());
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return world.results.size() == 1 && world.page->getOpenCallOut() == nullptr;
                                  }));

    ASSERT_EQ (world.exportChooser->requests.size(), 1u);
    const auto& request = world.exportChooser->requests.front();
    EXPECT_EQ (request.kind, ExportKind::audio);
    // The suggestion is the clip's base name, " - ", the current universe's name and ".wav",
    // inside defaultExportFolder.
    EXPECT_EQ (request.suggested, defaultExportFolder().getChildFile (clips.mp4.getFileNameWithoutExtension() + " - "
                                                                      + juce::String (world.assets.getCurrentPackage()->name) + ".wav"));
    EXPECT_EQ (world.results.front(), std::make_pair (true, juce::String ("Your audio file has been successfully exported.")));
    EXPECT_TRUE (target.getFile().existsAsFile());

    // A cancelled dialog: nothing written, nothing shown.
    world.page->chooseVideoExportFile();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return world.exportChooser->requests.size() == 2;
                                  }));
    // Delivers the cancelled dialog's completion; with no result added, a cancel shows nothing.
    test::deliverPostedMessages();
    EXPECT_EQ (world.results.size(), 1u);
}

TEST (PlayerPage, ANameChosenWithoutItsExtensionAsksBeforeTheFileOfTheFinalNameIsReplaced)
{
    PageWorld world;
    ASSERT_TRUE (world.import (test::VideoTestClips::get().mp4));
    // A sibling of the asset folder, so the world's destructor does not remove it; it is deleted
    // at the end of this test.
    const auto folder = world.assetFolder.getSiblingFile (world.assetFolder.getFileName() + "-exports");
    ASSERT_TRUE (folder.createDirectory());
    const auto holiday = folder.getChildFile ("holiday.wav");
    const juce::String oldContents ("the file that was there");

    struct Case
    {
        const char* chosen;
        bool exists;
        std::optional<bool> answer; // none: no question
        bool written;
    };

    // Rows: the name without its extension over an existing holiday.wav, answered keep and then
    // replace; the same name with no file there, so no question; and the full name, about which
    // the page does not ask again.
    const Case cases[] {
        { "holiday", true, false, false },
        { "holiday", true, true, true },
        { "holiday", false, std::nullopt, true },
        { "holiday.wav", true, std::nullopt, true }, // the dialog asked about this name itself
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.chosen) + (c.exists ? ", existing" : ", new") + (c.answer ? (*c.answer ? ", replace" : ", keep") : ""));
        // Each row starts from a known state: holiday.wav deleted, recreated with the old text
        // only when the row needs it, and the per-row logs cleared.
        holiday.deleteFile();

        if (c.exists)
            holiday.replaceWithText (oldContents);

        world.results.clear();
        world.exportChooser->questions.clear();
        world.exportChooser->answers = { folder.getChildFile (c.chosen) };

        if (c.answer)
            world.exportChooser->replaceAnswers = { *c.answer };

        world.page->chooseAudioExportFile();
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          // Waits for the outcome the row expects: a result when
                                          // something is written, otherwise the replace question,
                                          // since a declined question produces no result to wait
                                          // for.
                                          return c.written ? ! world.results.empty() : ! world.exportChooser->questions.empty();
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_FALSE (world.page->isExporting());

        EXPECT_EQ (world.exportChooser->questions, c.answer ? std::vector<juce::File> { holiday } : std::vector<juce::File> {});
        EXPECT_EQ (world.results.size(), c.written ? 1u : 0u);
        // The old text survives only when the file existed and nothing was written, which is the
        // keep row.
        EXPECT_EQ (holiday.loadFileAsString() == oldContents, c.exists && ! c.written);
        EXPECT_TRUE (holiday.existsAsFile());
        // The extensionless name itself is never created; what is written or kept is always
        // holiday.wav.
        EXPECT_FALSE (folder.getChildFile ("holiday").exists());
    }

    folder.deleteRecursively();
}

TEST (PlayerPage, AnExportShowsItsProgressOverTheDimmedPageUntilCancelEndsIt)
{
    PageWorld world;
    ASSERT_TRUE (world.import (test::VideoTestClips::get().mp4));
    const auto folder = world.assetFolder.getSiblingFile (world.assetFolder.getFileName() + "-exports");
    ASSERT_TRUE (folder.createDirectory());
    const auto log = folder.getChildFile ("arguments");
    // setenv with 1 overwrites any earlier value; the two variables give the program set through
    // setFfmpeg a file for its arguments and the mode named hang, so the export runs until Cancel
    // ends it.
    setenv ("ORLAVO_FAKE_FFMPEG_LOG", log.getFullPathName().toRawUTF8(), 1);
    setenv ("ORLAVO_FAKE_FFMPEG_MODE", "hang", 1);
    world.page->getExporter().setFfmpeg (juce::File (ORLAVO_FAKE_FFMPEG));
    const auto target = folder.getChildFile ("stuck.mp4");

    world.page->exportVideo (target);
    auto* progress = world.page->getExportProgress();
    ASSERT_NE (progress, nullptr);
    EXPECT_TRUE (progress->isVisible());
    EXPECT_EQ (progress->getParentComponent(), world.page.get());
    // The progress card is a direct child of the page, 300 × 104, centred in it.
    EXPECT_EQ (progress->getBounds(), world.page->getLocalBounds().withSizeKeepingCentre (300, 104));

    // The page behind is dimmed and takes no click while the export runs.
    world.page->setVisible (true);
    // setVisible lets getComponentAt hit-test; what it finds at (20, 20) must be a BlackOverlay
    // other than the pop-ups' overlay, so the export dims the page with its own.
    const auto behind = world.page->getComponentAt (20, 20);
    ASSERT_NE (behind, nullptr);
    EXPECT_NE (dynamic_cast<BlackOverlay*> (behind), nullptr);
    EXPECT_NE (behind, &world.page->getBlackOverlay());

    // Another export waits for this one: no dialog opens.
    world.page->chooseAudioExportFile();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return log.existsAsFile() && progress->getShownProgress() < 0.0;
                                  }));
    EXPECT_TRUE (world.exportChooser->requests.empty());

    {
        // A simulated click on Cancel rather than triggerClick, so the button's mouse handling is
        // used.
        test::TestMouse mouse (progress->getCancelButton());
        mouse.click (progress->getCancelButton().getLocalBounds().getCentre().toFloat());
    }

    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return ! world.page->isExporting();
                                  }));
    // Once the export has ended the card is gone and nothing at (20, 20) is an overlay.
    EXPECT_EQ (world.page->getExportProgress(), nullptr);
    EXPECT_EQ (dynamic_cast<BlackOverlay*> (world.page->getComponentAt (20, 20)), nullptr);
    ASSERT_TRUE (test::deliverPostedMessages());
    // A cancelled export reports no result and leaves no output file.
    EXPECT_TRUE (world.results.empty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only the fake's log";

    // Environment variables are process-wide, so they are removed before any other test runs.
    unsetenv ("ORLAVO_FAKE_FFMPEG_MODE");
    unsetenv ("ORLAVO_FAKE_FFMPEG_LOG");
    folder.deleteRecursively();
}

TEST (PlayerPage, AnOpenShowsTheExportsCardOverTheDimmedPageAndItsCancelComesOneMessageLaterUntilItSaysItIsFinishing)
{
    PageWorld world;
    int cancels = 0;

    // The cancel callback passed here is what the card's Cancel button reaches; the counter
    // records how often.
    world.page->showOpenProgress ("Opening big.olvp", [&cancels]
                                  {
                                      ++cancels;
                                  });
    auto* card = world.page->getOpenProgress();
    ASSERT_NE (card, nullptr);
    EXPECT_TRUE (card->isVisible());
    EXPECT_EQ (card->getParentComponent(), world.page.get());
    EXPECT_EQ (card->getBounds(), world.page->getLocalBounds().withSizeKeepingCentre (300, 104));
    EXPECT_LT (card->getShownProgress(), 0.0) << "how far a read is is not known";

    // The page behind is dimmed and takes no click while the file is read.
    world.page->setVisible (true);
    EXPECT_NE (dynamic_cast<BlackOverlay*> (world.page->getComponentAt (20, 20)), nullptr);

    {
        test::TestMouse mouse (card->getCancelButton());
        mouse.click (card->getCancelButton().getLocalBounds().getCentre().toFloat());
    }

    EXPECT_EQ (cancels, 0) << "the card whose button is still calling stays until the message";
    // The callback arrives only once the message posted by the click is delivered.
    ASSERT_TRUE (test::pumpUntil ([&cancels]
                                  {
                                      return cancels == 1;
                                  }));

    // The open's last step, which nothing stops once it runs: shown again without a cancel, the
    // card says so and offers no "Cancel", and a click where the button was does nothing.
    const auto buttonArea = card->getCancelButton().getBounds();
    // An empty callback shows the card in its finishing state: a new title and no visible Cancel
    // button.
    world.page->showOpenProgress ("Finishing opening big.olvp", {});
    card = world.page->getOpenProgress();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getTitleText(), "Finishing opening big.olvp");
    EXPECT_TRUE (card->isVisible());
    EXPECT_FALSE (card->getCancelButton().isVisible());
    EXPECT_NE (dynamic_cast<BlackOverlay*> (world.page->getComponentAt (20, 20)), nullptr) << "the page still takes no click";

    {
        test::TestMouse mouse (*card);
        mouse.click (buttonArea.getCentre().toFloat());
    }

    // Even a programmatic click on the hidden button must not reach the callback: the count stays
    // at 1 and the same card remains.
    card->getCancelButton().triggerClick();
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (cancels, 1);
    EXPECT_EQ (world.page->getOpenProgress(), card);

    // hideOpenProgress removes the card and its overlay at once, with no message to deliver.
    world.page->hideOpenProgress();
    EXPECT_EQ (world.page->getOpenProgress(), nullptr);
    EXPECT_EQ (dynamic_cast<BlackOverlay*> (world.page->getComponentAt (20, 20)), nullptr);
}

// For each kind of pop-up, destroys the page while its call-out box is open, waits for the box to
// be deleted, and checks that the kernel still holds its main song.
TEST (PlayerPage, GoingAwayWithABoxOpenLeavesNothingBehind)
{
    for (const auto* which : { "selector", "export", "section settings" })
    {
        SCOPED_TRACE (which);
        auto world = std::make_unique<PageWorld>();
        ASSERT_TRUE (world->import (test::VideoTestClips::get().mp4));

        if (juce::String (which) == "selector")
            world->page->audioUniverseClicked();
        else if (juce::String (which) == "export")
            world->page->exportClicked();
        else
            world->page->sectionClicked (world->scoreView().getSectionView (0));

        // The SafePointer turns null when the box is deleted, which may happen only after the page
        // is gone.
        juce::Component::SafePointer<juce::CallOutBox> box (world->page->getOpenCallOut());
        ASSERT_NE (box.getComponent(), nullptr);
        world->page.reset();
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return box == nullptr;
                                      }));
        // The kernel belongs to the world, not to the page, so the song loaded by the import
        // remains after the page is destroyed.
        EXPECT_EQ (world->kernel.getMainSong() != nullptr, true);
    }
}

TEST (PlayerPage, SaveAndPlayStateGoToTheirOwners)
{
    PageWorld world;
    world.page->saveClicked();
    EXPECT_EQ (world.delegate.saves, 1);

    ASSERT_TRUE (world.import (test::VideoTestClips::get().mp4));
    world.page->playStateChanged (true, 1.5f);
    EXPECT_TRUE (world.kernel.isPlaying());
    // The kernel's position is in samples: 1.5 seconds at a rate of 48000 would be 72000.
    EXPECT_EQ (world.kernel.getMainSong()->getPosition(), static_cast<int64_t> (1.5 * world.kernel.getRate()));
    world.page->pausePlayback();
    EXPECT_FALSE (world.kernel.isPlaying());
}

// Files written to hurt, each made from a project the editor saved over a clip: sections before
// the start are refused as the project controller refuses them (nothing changes); sections at the
// largest start a file can give, and a part name of 100,000 characters, open, take an edge drag
// and a body drag, and render, with nothing overflowing (the sanitizer builds end the test on any
// undefined behaviour) and without the hidden debug view laying the name out.
TEST (PlayerPage, ProjectsAtTheEdgesOfWhatAFileHoldsAreRefusedOrOpenDragAndRender)
{
    PageWorld world;
    const auto& clips = test::VideoTestClips::get();
    ASSERT_TRUE (world.import (clips.mp4));
    // Every row edits a copy of this saved project; it needs at least two sections and a parts
    // array for the rows to index.
    const auto saved = world.manager.toJson();
    ASSERT_GE (saved["sections"].size(), 2u);
    ASSERT_TRUE (saved["score"]["parts"].is_array());

    const std::string longName (100000, 'n');
    // The largest 32-bit signed integer followed by ".3", written as a string like the other score
    // times.
    const std::string largestStart = "2147483647.3";

    struct Case
    {
        const char* what;
        std::function<void (nlohmann::json&)> edit;
        bool opens;
    };

    const Case cases[] = {
        { "a section a beat before the start", [] (auto& f)
          {
              // Starts before zero must be refused by loadFromJson with a message mentioning the
              // start; the second row does the same far out, 8,000,000 bars back.
              f["sections"][0]["timeMarker"]["scoreTime"] = "-1.3";
          },
          false },
        { "a section 8,000,000 bars before the start", [] (auto& f)
          {
              f["sections"][1]["timeMarker"]["scoreTime"] = "-8000000.0";
          },
          false },
        { "the last section at the largest start", [&] (auto& f)
          {
              f["sections"].back()["timeMarker"]["scoreTime"] = largestStart;
          },
          true },
        { "every section type at the largest start, counts at their largest", [&] (auto& f)
          {
              f["sections"] = nlohmann::json::array();

              // Replaces all sections with one of each listed type, all at the largest start, and
              // sets every part's loop and event counts to the 32-bit maximum.
              for (const auto* type : { "Start", "Build Up", "Climax", "Build Down", "Sonic Logo", "Silence" })
                  f["sections"].push_back ({ { "timeMarker", { { "scoreTime", largestStart }, { "type", type }, { "usesTheme", true } } } });

              for (auto& part : f["score"]["parts"])
              {
                  part["loopCount"] = 2147483647;
                  part["eventCount"] = 2147483647;
              }
          },
          true },
        { "a part name of 100,000 characters", [&] (auto& f)
          {
              f["score"]["parts"][0]["currentPartName"] = longName;
          },
          true },
    };

    auto& debugView = world.page->getVideoPlayer().getDebugView();
    // The limits handed to loadFromJson in each row.
    const auto limits = projectLimits();

    // Shown, the view lists the piece with every name cut; then it is hidden again.
    const auto listsEveryNameCut = [&] (bool firstPartHasTheLongName)
    {
        world.page->getVideoPlayer().toggleDebugView();
        juce::StringArray lines;
        lines.addLines (debugView.getText());
        EXPECT_TRUE (lines[0].startsWith ("Part : ")) << lines[0];

        for (const auto& line : lines)
            EXPECT_LE (line.length(), debugViewNameLength + 20) << line.substring (0, 40);

        if (firstPartHasTheLongName)
        {
            // The long name is cut to debugViewNameLength characters followed by three dots.
            EXPECT_EQ (lines[0], "Part : " + juce::String (longName.substr (0, static_cast<size_t> (debugViewNameLength))) + "...");
        }

        world.page->getVideoPlayer().toggleDebugView();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto document = saved;
        c.edit (document);
        ASSERT_FALSE (debugView.isVisible());
        // Captured while the view is hidden, so the reload can be shown to leave its text
        // untouched.
        const auto shownBefore = debugView.getText();
        const auto before = world.manager.toJson();

        // What the project controller does with a file it has read.
        const auto loaded = world.manager.loadFromJson (document, &limits);
        EXPECT_EQ (loaded.wasOk(), c.opens) << loaded.getErrorMessage();

        if (! c.opens)
        {
            EXPECT_TRUE (loaded.getErrorMessage().contains ("before the start")) << loaded.getErrorMessage();
            EXPECT_EQ (world.manager.toJson(), before) << "the open project stays as it was";
            continue;
        }

        // With the history cleared, the reload's first pushed entry, or an alert, marks the end of
        // the wait below.
        world.manager.clearHistory();
        world.page->pausePlayback();
        world.page->showCurrentPackageName();
        world.page->loadVideo (true, true);
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return world.manager.getHistorySize() > 0 || ! world.alerts.boxes.empty();
                                      }));
        EXPECT_TRUE (world.alerts.boxes.empty());
        EXPECT_EQ (debugView.getText(), shownBefore) << "the hidden debug view lays nothing out";
        listsEveryNameCut (document["score"]["parts"][0]["currentPartName"] == longName);

        // An edge drag from the last section's left edge to the middle of the strip, then a body
        // drag of the first section to the strip's end.
        auto& strip = world.scoreView();
        ASSERT_GE (strip.getNumSectionViews(), 2);
        // Every press and drag uses the same height, three quarters of the way down the strip.
        const auto middleY = static_cast<float> (strip.getHeight()) * 0.75f;
        const auto width = static_cast<float> (strip.getWidth());
        const auto opened = world.manager.toJson()["sections"];
        {
            test::TestMouse mouse (strip);
            const auto* last = strip.getSectionView (strip.getNumSectionViews() - 1);
            // One pixel right of the last section's left edge grabs that edge; a 10-pixel step
            // comes before the jump to the strip's middle.
            const auto edge = static_cast<float> (last->getX()) + 1.0f;
            mouse.press ({ edge, middleY });
            mouse.drag ({ edge - 10.0f, middleY });
            mouse.drag ({ width * 0.5f, middleY });
            mouse.release ({ width * 0.5f, middleY });
            test::deliverPostedMessages();

            const auto* first = strip.getSectionView (0);
            // The first section's centre is a body press; dragging to one pixel short of the
            // strip's right end moves it as far as the strip reaches.
            const auto body = static_cast<float> (first->getBounds().getCentreX());
            mouse.press ({ body, middleY });
            mouse.drag ({ body + 10.0f, middleY });
            mouse.drag ({ width - 1.0f, middleY });
            mouse.release ({ width - 1.0f, middleY });
            test::deliverPostedMessages();
        }

        EXPECT_NE (world.manager.toJson()["sections"], opened) << "the drags moved sections";

        // A render of whatever the drags left.
        const auto entries = world.manager.getHistorySize();
        // Completion of the render is detected by a new history entry.
        world.page->layoutSections (false, false, true);
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return world.manager.getHistorySize() > entries;
                                      }));

        // No section may end up before the start, even after drags over sections at the largest
        // start.
        for (int i = 0; i < world.manager.getSectionCount(); ++i)
            EXPECT_GE (totalBeats (world.manager.getSection (i)->scoreTime), 0.0) << "section " << i;

        listsEveryNameCut (false);
    }
}

} // namespace
} // namespace orlavo
