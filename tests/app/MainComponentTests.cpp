// The root component in the real main window on a (virtual) display, before and after
// onboarding: pages, menu bar, shortcuts and the quit gate, also during an export.
#include "app/MainWindow.h"

#include "ScriptedShellDialogs.h"
#include "SilentKeyring.h"
#include "TestWindowOptions.h"
#include "app/MenuCommands.h"
#include "app/ProjectFile.h"
#include "app/Settings.h"
#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "model/JsonValues.h"
#include "model/SectionLayout.h"
#include "support/ChildProcesses.h"
#include "support/DemoLibrary.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TestCatalogue.h"
#include "support/TestAudioDeviceType.h"
#include "VideoTestClips.h"
#include "ui/export/ExportFiles.h"
#include "ui/pages/LoginPage.h"
#include "ui/pages/OnBoardingPage.h"
#include "ui/player/PlayerPage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace orlavo
{
namespace
{
// Records every command the command manager carries out.
struct CommandLog final : public juce::ApplicationCommandManagerListener
{
    // Ids are stored in invocation order, so a test can check that exactly one command ran, and
    // which one.
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override { ids.push_back (info.commandID); }
    void applicationCommandListChanged() override {}

    std::vector<int> ids;
};

// Each test gets a fresh main window over the test audio device, scripted dialogs and a work
// folder, with a listener that sees every command carried out.
class MainComponentTest : public ::testing::Test
{
protected:
    MainComponentTest()
    {
        window = std::make_unique<MainWindow> ("Orlavo", makeOptions());
        main().getCommandManager().addListener (&commands);
    }

    // The options of every window here: the test device, scripted boxes, the files in the work
    // folder, no password kept.
    MainComponent::Options makeOptions()
    {
        auto scripted = std::make_unique<test::ScriptedShellDialogs>();
        // The dialogs' ownership moves into the options; the raw pointer lets tests script answers
        // and read what was shown.
        dialogs = scripted.get();
        // The quit callback only counts, so a test sees whether and when a quit went through
        // without the process ending.
        return test::testWindowOptions (work, client, device, alerts, std::move (scripted), [this]
                                        {
                                            ++quits;
                                        });
    }

    ~MainComponentTest() override
    {
        // The listener goes before the window is destroyed, while the command manager it listens
        // to still exists.
        main().getCommandManager().removeListener (&commands);
        window = nullptr;
        work.deleteRecursively();
    }

    MainComponent& main() { return window->getMainComponent(); }

    // A key as the window system delivers it to the focused component.
    void pressKey (const juce::KeyPress& key)
    {
        main().grabKeyboardFocus();
        deliverKey (key);
    }

    // A key as the window system delivers it, wherever the focus is now (the window itself when
    // no component has it).
    void deliverKey (const juce::KeyPress& key)
    {
        // A window without a peer has no native side to deliver keys to, so the test stops here.
        ASSERT_NE (window->getPeer(), nullptr);
        // The key enters through the peer, as real key events do, so focus handling and the key
        // mappings both take part.
        window->getPeer()->handleKeyPress (key);
        // Runs what the key posted, such as asynchronous command invocations, before the test
        // checks anything.
        ASSERT_TRUE (test::deliverPostedMessages());
    }

    // createTempFile only picks a name; tests that need the folder create it themselves.
    juce::File work = juce::File::createTempFile ("main");
    BackendClient client { "http://127.0.0.1:1/" }; // nothing listens there: requests fail at once
    std::shared_ptr<test::TestAudioDeviceState> device = std::make_shared<test::TestAudioDeviceState>();
    std::shared_ptr<test::RecordingAlertPresenter> alerts = std::make_shared<test::RecordingAlertPresenter>();
    test::ScriptedShellDialogs* dialogs = nullptr;
    int quits = 0;
    CommandLog commands;
    std::unique_ptr<MainWindow> window;
};

// The command modifier is the platform's main shortcut modifier.
const auto undoKey = juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0);

TEST_F (MainComponentTest, AtStartOnlyTheLoginPageShowsAndNoMenuOrShortcutWorks)
{
    EXPECT_EQ (window->getName(), "Orlavo - v1.1.11");
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (main().getLoginPage().isShowing());
    // Pages not yet shown have no parent.
    EXPECT_EQ (main().getOnBoardingPage().getParentComponent(), nullptr);
    EXPECT_EQ (main().getPlayerPage().getParentComponent(), nullptr);
    EXPECT_FALSE (main().getMenuBarComponent().isVisible());
    EXPECT_TRUE (main().getMenuBarNames().isEmpty());

    pressKey (undoKey);
    // Before onboarding no key mapping is active, so the undo key invokes nothing.
    EXPECT_TRUE (commands.ids.empty());

    // Nothing to lose yet: a quit goes through at once.
    main().quit();
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (dialogs->shown.empty());
}

// What killed saves and exports left is removed as the application starts, not only at the next
// save or export: here a record of each journal that cannot be read (the sweep's own tests cover
// the rest of what it removes and keeps).
TEST_F (MainComponentTest, AStartSweepsTheJournalsOfSavesAndExports)
{
    // The window is rebuilt below, so the listener is removed first, while the old command manager
    // exists.
    main().getCommandManager().removeListener (&commands);
    window = nullptr;

    // One record in the save journal and one in the export journal, each with text that cannot be
    // read as a record.
    const juce::File records[] { defaultSaveJournal().getChildFile ("left.record"), defaultExportJournal().getChildFile ("left.record") };

    for (const auto& record : records)
    {
        ASSERT_TRUE (record.getParentDirectory().createDirectory());
        ASSERT_TRUE (record.replaceWithText ("not a record"));
    }

    window = std::make_unique<MainWindow> ("Orlavo", makeOptions());
    main().getCommandManager().addListener (&commands);

    // The sweep may finish after the start, so the test waits for both files to go instead of
    // checking at once.
    EXPECT_TRUE (test::pumpUntil ([&records]
                                  {
                                      return ! records[0].exists() && ! records[1].exists();
                                  }));
}

TEST_F (MainComponentTest, ASilentKeyringHoldsTheLoginPageBackOnlyBriefly)
{
    const test::SilentKeyring keyring;
    ASSERT_TRUE (keyring.isReady());

    window = nullptr;
    const auto settingsFile = work.getChildFile ("Orlavo.settings");
    // Saved with no credential store, so the next start finds an address in the file and has to
    // ask the keyring for its password.
    Settings (settingsFile, nullptr).setCredentials ("ana@orlavo.example", {}); // an earlier run's sign-in

    auto options = makeOptions();
    // The system store, talking to the silent keyring, replaces the test options' store.
    options.credentialStore = makeSystemCredentialStore();
    const auto started = std::chrono::steady_clock::now();
    window = std::make_unique<MainWindow> ("Orlavo", std::move (options));
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

    // The keyring waits far less than this; a start that waits for the bus to give up (25 s per call) does not.
    std::cout << "The window with the login page opened after " << seconds << " s" << std::endl;
    EXPECT_LT (seconds, 15.0);
    EXPECT_TRUE (main().getLoginPage().isShowing());
    // The address comes prefilled from the file; the password stays empty because the keyring gave
    // none.
    EXPECT_EQ (main().getLoginPage().getEmailEditor().getText(), "ana@orlavo.example");
    EXPECT_TRUE (main().getLoginPage().getPasswordEditor().getText().isEmpty());
}

TEST_F (MainComponentTest, TheWindowKeepsItsMinimumSize)
{
    // Smaller than the minimum on both axes, so both are raised to the minimum.
    window->setBoundsConstrained ({ 0, 0, 300, 200 });
    EXPECT_EQ (window->getWidth(), MainWindow::minimumWidth);
    EXPECT_EQ (window->getHeight(), MainWindow::minimumHeight);

    // A size above the minimum passes unchanged.
    window->setBoundsConstrained ({ 0, 0, 1200, 800 });
    EXPECT_EQ (window->getWidth(), 1200);
    EXPECT_EQ (window->getHeight(), 800);
}

TEST_F (MainComponentTest, AfterOnboardingThePlayerSitsUnderTheMenuBarAndShortcutsWork)
{
    main().onBoardingFinished();

    EXPECT_TRUE (main().getPlayerPage().isShowing());
    // The login page stays a child of the root component after onboarding.
    EXPECT_EQ (main().getLoginPage().getParentComponent(), &main());
    // The player takes the whole height below the menu bar.
    EXPECT_EQ (main().getPlayerPage().getY(), MainComponent::menuBarHeight);
    EXPECT_EQ (main().getPlayerPage().getHeight(), main().getHeight() - MainComponent::menuBarHeight);
    EXPECT_TRUE (main().getMenuBarComponent().isVisible());
    EXPECT_EQ (main().getMenuBarNames(), juce::StringArray ({ "File", "Edit", "Export", "Help" }));

    pressKey (undoKey);
    // Now the undo key invokes exactly one command.
    EXPECT_EQ (commands.ids, std::vector<int> { 6 });
}

TEST_F (MainComponentTest, ThePagesKeysAndTheShortcutsWorkWhereverTheFocusIsOutsideABox)
{
    testcatalogue::fillStandard (main().getAssetManager());
    main().onBoardingFinished();
    auto& player = main().getPlayerPage();
    auto& video = player.getVideoPlayer();
    bool loaded = false;
    // Playback needs a loaded video; the callback fires once loading finishes, so the test pumps
    // until then.
    video.loadVideo (juce::URL (test::VideoTestClips::get().mp4), [&loaded]
                     {
                         loaded = true;
                     });
    ASSERT_TRUE (test::pumpUntil ([&loaded]
                                  {
                                      return loaded;
                                  }));

    // Space starts playback, Shift-Space stops it (the pause icon goes), Ctrl-K toggles the debug
    // view.
    const auto space = juce::KeyPress (juce::KeyPress::spaceKey);
    const auto shiftSpace = juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0);
    const auto ctrlK = juce::KeyPress ('K', juce::ModifierKeys::ctrlModifier, 0);

    struct Case
    {
        const char* focus;
        std::function<void()> place;
    };

    // The three places the focus can be when a key arrives: the root component, nowhere, or a
    // button on the page.
    const Case cases[] {
        { "the root component, as after onboarding", [this]
          {
              main().grabKeyboardFocus();
          } },
        { "no component, as after a box or a chooser closed", []
          {
              juce::Component::unfocusAllComponents();
          } },
        { "a button of the page", [&video]
          {
              video.getSaveButton().grabKeyboardFocus();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.focus);
        c.place();
        deliverKey (space);
        EXPECT_TRUE (video.isPauseIconShown());
        EXPECT_TRUE (video.getVideoView().isPlaying());
        deliverKey (shiftSpace);
        EXPECT_FALSE (video.isPauseIconShown());
        EXPECT_FALSE (video.getVideoView().isPlaying());
        deliverKey (ctrlK);
        EXPECT_TRUE (video.getDebugView().isVisible());
        deliverKey (ctrlK);
        EXPECT_FALSE (video.getDebugView().isVisible());

        // Cleared for each case, so only the undo key of this case is counted.
        commands.ids.clear();
        deliverKey (undoKey);
        EXPECT_EQ (commands.ids, std::vector<int> { 6 });
    }

    // An open box keeps the keys: Space neither plays nor reaches the page behind it.
    player.audioUniverseClicked();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.getOpenCallOut() != nullptr;
                                  }));
    deliverKey (space);
    deliverKey (ctrlK);
    // Neither playback nor the debug view reacted while the box was open.
    EXPECT_FALSE (video.getVideoView().isPlaying());
    EXPECT_FALSE (video.getDebugView().isVisible());
    player.closePopUp();
    // Runs what the close posted before the keys are tried again.
    ASSERT_TRUE (test::deliverPostedMessages());
    deliverKey (space);
    EXPECT_TRUE (video.getVideoView().isPlaying());
    deliverKey (space);
    EXPECT_FALSE (video.getVideoView().isPlaying());
}

TEST_F (MainComponentTest, EveryCommandFromAMenuOrAKeyClosesAnOpenPopUpFirst)
{
    testcatalogue::fillStandard (main().getAssetManager());
    main().onBoardingFinished();
    auto& player = main().getPlayerPage();

    player.audioUniverseClicked();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.getOpenCallOut() != nullptr;
                                  }));
    // The key both closes the box and runs its command; the box goes asynchronously, hence the
    // pump.
    pressKey (undoKey);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.getOpenCallOut() == nullptr;
                                  }));

    player.audioUniverseClicked();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.getOpenCallOut() != nullptr;
                                  }));
    main().getCommandManager().invoke ({ 11 }, false); // as the Help menu's item does
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.getOpenCallOut() == nullptr;
                                  }));
}

TEST_F (MainComponentTest, AQuitDuringAnExportEndsItFirstAndLeavesNoChildNorTemporaryFile)
{
    // A piece of 3 s from the first demo universe, and a project video for the export.
    auto& assets = main().getAssetManager();
    test::loadDemoUniverses (assets, juce::File (ORLAVO_DEMO_UNIVERSES_DIR));
    main().onBoardingFinished();
    auto& manager = main().getSectionSettingsManager();
    const auto& package = *assets.getCurrentPackage();
    manager.setPackageId (package.id);
    SectionLayoutInput input;
    // A 3 s piece with a fresh, reset layout at the package's tempo.
    input.duration = 3.0;
    input.tempo = package.tempo;
    input.freshLayout = true;
    input.reset = true;
    layoutSectionMarkers (manager.getProject().sections, input);
    // The layout over so short a video removed a marker that a section view on the page points
    // at: the views are built anew, as the page does after its own layouts.
    main().getPlayerPage().getVideoPlayer().rebuildSections();
    manager.setDuration (3.0);
    // The song is built for the same 3 s, over the layout's markers and score.
    main().getKernel().createMainSong (assets, 3.0, manager.getTimeMarkerValues(), manager.getScore(), false);
    ASSERT_TRUE (work.createDirectory());
    const auto video = work.getChildFile ("video.mp4");
    // Only a file for the project to point at.
    video.replaceWithText ("a video");
    manager.setVideoUrl (juce::URL (video));

    // ffmpeg hangs.
    const auto log = work.getChildFile ("arguments");
    // The fake ffmpeg writes its arguments to this file, so its existence shows the child has
    // started; the hang mode keeps it from finishing.
    setenv ("ORLAVO_FAKE_FFMPEG_LOG", log.getFullPathName().toRawUTF8(), 1);
    setenv ("ORLAVO_FAKE_FFMPEG_MODE", "hang", 1);
    auto& player = main().getPlayerPage();
    player.getExporter().setFfmpeg (juce::File (ORLAVO_FAKE_FFMPEG));
    // The child processes before the export, kept to compare against.
    const auto children = test::childProcesses();
    const auto target = work.getChildFile ("scored.mp4");
    player.exportVideo (target);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return log.existsAsFile();
                                  }));
    // Exactly one more child: the export's ffmpeg.
    EXPECT_EQ (test::childProcesses().size(), children.size() + 1);

    // The quit must end the export first; the quit callback runs only after that, hence the pump.
    main().quit();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return quits == 1;
                                  }));
    EXPECT_FALSE (player.isExporting());
    // The same child processes as before the export: the hanging one is gone.
    EXPECT_EQ (test::childProcesses(), children);
    // No temporary file is left beside the target, and no target is written.
    EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".orlavo-*"), 0) << "no file beside the target";
    EXPECT_FALSE (target.exists());
    // No temporary audio render is left in the temporary folder either.
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::tempDirectory).getNumberOfChildFiles (juce::File::findFiles, "orlavo-*_scored.wav"), 0);

    // Unset, so later tests in the same process run the fake ffmpeg normally.
    unsetenv ("ORLAVO_FAKE_FFMPEG_MODE");
    unsetenv ("ORLAVO_FAKE_FFMPEG_LOG");
}

TEST_F (MainComponentTest, ALargeProjectOpensBehindTheCardOnThePlayerPageAndAQuitDropsItsRead)
{
    auto& assets = main().getAssetManager();
    test::loadDemoUniverses (assets, juce::File (ORLAVO_DEMO_UNIVERSES_DIR));
    main().onBoardingFinished();
    ASSERT_TRUE (work.createDirectory());

    // The current project over a clip, with a member this version does not know of a megabyte.
    auto document = main().getSectionSettingsManager().toJson();
    document["videoUrl"] = juce::URL (test::VideoTestClips::get().mp4).toString (true).toStdString();
    // A member of offThreadOpenBytes characters takes the file over the size at which the
    // controller reads it off the message thread.
    document["extra"] = std::string (static_cast<size_t> (ProjectController::offThreadOpenBytes), 'x');
    const auto file = work.getChildFile ("large.olvp");
    ASSERT_TRUE (writeProjectFile (file, document));
    auto& page = main().getPlayerPage();
    auto& controller = main().getProjectController();

    for (const bool quit : { true, false })
    {
        SCOPED_TRACE (quit ? "quit meanwhile" : "read to the end");
        main().openUrl (juce::URL (file));
        // The progress card shows at once, while the current project URL stays empty until the
        // read ends.
        ASSERT_NE (page.getOpenProgress(), nullptr);
        EXPECT_TRUE (page.getOpenProgress()->isVisible());
        EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::String());

        if (quit)
            main().quit();

        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return ! controller.isOpening() && ! controller.isReadingOffThread();
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_EQ (page.getOpenProgress(), nullptr);
        EXPECT_EQ (quits, quit ? 1 : 0) << "a quit does not wait for the read";
        quits = 0;
        // After a quit the read's result is dropped; otherwise the file becomes the current
        // project.
        EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), quit ? juce::String() : juce::URL (file).toString (true));
        EXPECT_TRUE (dialogs->shown.empty());
    }
}

// While the card of an open shows, the project under it takes no edit, from a key, a menu or the
// page: what was done then would be lost without a question when the opened project comes in.
// The commands that work on the project on show are disabled meanwhile, and work again after.
TEST_F (MainComponentTest, WhileAnOpensCardShowsTheCommandsAndKeysLeaveTheProjectUnderItAlone)
{
    test::loadDemoUniverses (main().getAssetManager(), juce::File (ORLAVO_DEMO_UNIVERSES_DIR));
    main().onBoardingFinished();
    ASSERT_TRUE (work.createDirectory());
    auto& manager = main().getSectionSettingsManager();
    auto& page = main().getPlayerPage();
    auto& controller = main().getProjectController();

    // The project on show: over a clip, from a file, with a step to undo.
    auto document = manager.toJson();
    document["videoUrl"] = juce::URL (test::VideoTestClips::get().mp4).toString (true).toStdString();
    const auto current = work.getChildFile ("current.olvp");
    ASSERT_TRUE (writeProjectFile (current, document));
    main().openUrl (juce::URL (current));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return page.isVideoLoaded() && manager.getHistorySize() == 1;
                                  }));
    // Adds an undo step, so the undo command is enabled before the open begins.
    manager.snapshot();
    const auto currentText = current.loadFileAsString();

    // A large project, whose read goes on until the test lets it end.
    document["extra"] = std::string (static_cast<size_t> (ProjectController::offThreadOpenBytes), 'x');
    const auto large = work.getChildFile ("large.olvp");
    ASSERT_TRUE (writeProjectFile (large, document));
    auto release = std::make_shared<std::atomic<bool>> (false);
    // The reader blocks until release is set or the open is stopped, so the read lasts exactly as
    // long as the test needs.
    controller.setReader ([release] (const juce::File& file, const ProjectLimits& limits, const std::atomic<bool>* stop)
                          {
                              const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (2); // only a failed test
                              while (! release->load() && ! stop->load() && std::chrono::steady_clock::now() < giveUp)
                                  std::this_thread::sleep_for (std::chrono::milliseconds (1));

                              return readProjectFile (file, limits, stop);
                          });
    // Opening over a project with a step to undo asks a question; the scripted answer lets the
    // open go on without saving.
    dialogs->questionAnswers = { ShellDialogs::dontSaveAnswer };
    main().openUrl (juce::URL (large));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return page.getOpenProgress() != nullptr;
                                  }));
    // Clears the question just shown, so the checks below see only what the commands might show.
    dialogs->shown.clear();
    // The project's text and undo position, compared after every command.
    const auto projectText = toCompactText (manager.toJson());
    const auto position = manager.getHistoryPosition();

    const struct
    {
        const char* name;
        int id;
        juce::KeyPress key; // none for a command without a shortcut
    } cases[] = {
        { "Undo", undoCommand, undoKey },
        { "Redo", redoCommand, juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0) },
        { "Save Project", saveProjectCommand, juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0) },
        { "Save Project As ...", saveProjectAsCommand, juce::KeyPress ('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0) },
        { "Export Video", exportVideoCommand, {} },
        { "Export Audio", exportAudioCommand, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ApplicationCommandInfo info (c.id);
        main().getCommandInfo (c.id, info);
        EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << "shown disabled in its menu";

        commands.ids.clear();

        if (c.key.isValid())
        {
            pressKey (c.key);
            EXPECT_TRUE (commands.ids.empty()) << "the key does nothing";
        }

        // invokeDirectly returns false when the command is not carried out.
        EXPECT_FALSE (main().getCommandManager().invokeDirectly (c.id, false)) << "nor the menu";
        ASSERT_TRUE (test::deliverPostedMessages());

        EXPECT_TRUE (controller.isOpening());
        EXPECT_EQ (toCompactText (manager.toJson()), projectText);
        EXPECT_EQ (manager.getHistoryPosition(), position);
        EXPECT_EQ (current.loadFileAsString(), currentText);
        EXPECT_TRUE (dialogs->shown.empty());
        EXPECT_FALSE (page.isExporting());
        // No modal component, so no file chooser opened.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "no chooser";
    }

    // Nor do the page's own keys act, as its clicks do not.
    pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (page.getVideoPlayer().getVideoView().isPlaying());
    // The player kernel did not start either.
    EXPECT_FALSE (main().getKernel().isPlaying());

    // Lets the blocked reader go on, and the open completes.
    release->store (true);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return ! controller.isOpening() && ! controller.isReadingOffThread();
                                  }));
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (large).toString (true));
    EXPECT_EQ (page.getOpenProgress(), nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ApplicationCommandInfo info (c.id);
        main().getCommandInfo (c.id, info);
        // Once the open is done, every command in the list is enabled again.
        EXPECT_EQ (info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << "available again";
    }
}

TEST_F (MainComponentTest, AProjectAskedForBeforeSignInOpensOnceThePlayerIsShown)
{
    const auto missing = work.getChildFile ("gone.olvp");
    // The file does not exist; asking for it before onboarding shows nothing yet.
    main().openUrl (juce::URL (missing));
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_TRUE (dialogs->shown.empty());

    main().onBoardingFinished();
    // Once the player shows, the deferred open runs, fails and shows the one "could not load" box.
    EXPECT_EQ (dialogs->shown, std::vector<std::string> { "could not load" });
}
} // namespace
} // namespace orlavo
