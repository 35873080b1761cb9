// The whole application end to end, as a user drives it: the real main window on a (virtual)
// display, the real local backend with the demo universes and a demo user, the test sound device
// and the chooser seams. Each step writes a PNG of the window to build/e2e/; the run prints three
// times (start to login page, sign-in to player page, import to first render) without judging them.
#include "app/MainWindow.h"

#include "ScriptedShellDialogs.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/JsonValues.h"
#include "model/SectionSettingsManager.h"
#include "platform/ProcessRunner.h"
#include "support/ComponentTesting.h"
#include "support/LocalBackendProcess.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScriptedVideoFileChooser.h"
#include "support/TestAudioDeviceType.h"
#include "ui/pages/LoginPage.h"
#include "ui/pages/OnBoardingPage.h"
#include "ui/player/PlayerPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace orlavo
{
namespace
{
// A first render of the demo pieces takes seconds in a release build and far longer under the
// sanitizers on a loaded machine; the bound only ends a hung run.
constexpr int generousMs = 600000;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

void writeStep (juce::Component& window, const juce::String& name)
{
    const juce::File folder (ORLAVO_E2E_FOLDER);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    const auto image = test::renderComponent (window);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out)) << name;
}

// One value of ffprobe's report on a stream ("codec_name", "channels", ...).
std::string probe (const juce::File& file, const std::string& stream, const std::string& entry)
{
    const auto result = runProcess ({ "ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=" + entry,
                                      "-of", "default=noprint_wrappers=1:nokey=1", file.getFullPathName().toStdString() },
                                    { ChildOutput::capture, ChildOutput::discard, {} });
    EXPECT_TRUE (result.succeeded()) << result.describe();
    return juce::String (result.output).trim().toStdString();
}

// The md5 of a file's video packets as they are stored, without decoding them.
std::string videoPacketsMd5 (const juce::File& file)
{
    const auto result = runProcess ({ "ffmpeg", "-nostdin", "-v", "error", "-i", file.getFullPathName().toStdString(), "-map", "0:v",
                                      "-c", "copy", "-f", "md5", "-" },
                                    { ChildOutput::capture, ChildOutput::discard, {} });
    EXPECT_TRUE (result.succeeded()) << result.describe();
    return juce::String (result.output).trim().toStdString();
}

float peakOf (const Song& song)
{
    float peak = 0.0f;
    const auto& track = song.getTrack();

    for (int64_t c = 0; c < track.getNumChannels(); ++c)
        for (uint64_t i = 0; i < song.getLength(); ++i)
            peak = std::max (peak, std::abs (track.getChannel (c)[i]));

    return peak;
}

std::string sectionsAndScore (SectionSettingsManager& manager)
{
    const auto json = manager.toJson();
    return toCompactText (json.at ("sections")) + toCompactText (json.at ("score"));
}

TEST (EndToEnd, SignInImportPlayEditSaveReopenAndExport)
{
    const auto work = juce::File::createTempFile ("e2e");
    ASSERT_TRUE (work.createDirectory());
    const auto clip = work.getChildFile ("Clips/spot.mp4");
    ASSERT_TRUE (clip.getParentDirectory().createDirectory());
    const auto made = runFfmpeg ({ "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=24", "-f", "lavfi", "-i",
                                   "sine=frequency=330:duration=24", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                   "-shortest", clip.getFullPathName().toStdString() });
    ASSERT_TRUE (made.succeeded()) << made.describe() << made.output;

    const std::string email = "demo@orlavo.example";
    const std::string password = "e2e-" + juce::Uuid().toString().substring (0, 12).toStdString();
    test::LocalBackendProcess backend { { "--user", email + ":" + password, "--data", ORLAVO_DEMO_UNIVERSES_DIR } };
    BackendClient client { backend.baseAddress() };

    auto device = std::make_shared<test::TestAudioDeviceState>();
    auto scriptedDialogs = std::make_unique<test::ScriptedShellDialogs>();
    auto& dialogs = *scriptedDialogs;
    auto alerts = std::make_shared<test::RecordingAlertPresenter>();
    bool quitAsked = false;

    MainComponent::Options options;
    options.quitApplication = [&]
    {
        quitAsked = true;
    };
    options.prepareAudio = [device] (juce::AudioDeviceManager& manager)
    {
        manager.addAudioDeviceType (std::make_unique<test::TestAudioDeviceType> (device));
    };
    options.dialogs = std::move (scriptedDialogs);
    options.alertPresenter = alerts;
    options.openWebPage = [] (const juce::String&)
    {
        return true;
    };
    options.settingsFile = work.getChildFile ("Orlavo.settings");
    options.assetFolder = work.getChildFile ("Assets");
    options.installCrashHandler = false;
    options.backendClient = &client;

    // 1. Start, sign in, go through onboarding to the player.

    std::cout << "e2e step 1" << std::endl;
    const auto started = nowMs();
    MainWindow window ("Orlavo", std::move (options));
    auto& main = window.getMainComponent();
    auto& login = main.getLoginPage();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return login.isShowing();
                                  }));
    const auto startToLogin = nowMs() - started;
    writeStep (main, "e2e-1a-login");

    login.getEmailEditor().setText (email);
    login.getPasswordEditor().setText (password);
    const auto signedIn = nowMs();
    login.loginClicked();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return main.getOnBoardingPage().isShowing() || main.getPlayerPage().isShowing();
                                  },
                                  generousMs));
    writeStep (main, "e2e-1b-onboarding");
    auto& player = main.getPlayerPage();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.isShowing();
                                  },
                                  generousMs))
        << alerts->text();
    const auto signInToPlayer = nowMs() - signedIn;
    EXPECT_EQ (player.getY(), MainComponent::menuBarHeight);
    EXPECT_EQ (main.getMenuBarNames().size(), 4);
    writeStep (main, "e2e-1c-player");

    // 2. Import the clip: five sections are laid out and the piece is rendered.

    std::cout << "e2e step 2" << std::endl;
    auto& manager = main.getSectionSettingsManager();
    auto& kernel = main.getKernel();
    player.setVideoFileChooser (std::make_unique<test::ScriptedVideoFileChooser> (std::deque<juce::File> { clip }));
    const auto copiesBeforeImport = manager.getHistorySize();
    const auto clipUrl = juce::URL (clip).toString (true);
    const auto imported = nowMs();
    player.importVideoClicked();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getVideoUrl().toString (true) == clipUrl && kernel.getMainSong() != nullptr
                                             && manager.getHistorySize() > copiesBeforeImport;
                                  },
                                  generousMs))
        << alerts->text();
    const auto importToRender = nowMs() - imported;
    EXPECT_TRUE (player.isVideoLoaded());
    EXPECT_EQ (manager.getSectionCount(), 5);
    writeStep (main, "e2e-2-imported");

    // 3. The rendered track is not silent.

    std::cout << "e2e step 3" << std::endl;
    EXPECT_GT (peakOf (*kernel.getMainSong()), 0.01f);
    writeStep (main, "e2e-3-rendered");

    // 4. Play: the device hears the piece, and the piece follows the video.

    std::cout << "e2e step 4" << std::endl;
    auto& video = player.getVideoPlayer();
    device->resetPeaks();
    video.playVideo();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return video.getVideoView().getPlayPosition() > 1.5;
                                  },
                                  generousMs));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return ! device->peaks().empty() && device->peaks()[0] > 0.0f;
                                  },
                                  generousMs));
    const double videoSeconds = video.getVideoView().getPlayPosition();
    const double songSeconds = static_cast<double> (kernel.getMainSong()->getPosition()) / kernel.getMainSongRate();
    EXPECT_NEAR (songSeconds, videoSeconds, 0.75) << "one device block is " << 8192.0 / kernel.getMainSongRate() << " s";
    writeStep (main, "e2e-4-playing");
    player.pausePlayback();
    EXPECT_FALSE (kernel.isPlaying());

    // 5. Reshuffle one section (one more copy in the history), then undo and redo.

    std::cout << "e2e step 5" << std::endl;
    const auto copies = manager.getHistorySize();
    player.reshuffleSection (manager.getSection (1));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getHistorySize() == copies + 1;
                                  },
                                  generousMs));
    const auto reshuffled = sectionsAndScore (manager);
    auto& commands = main.getCommandManager();
    commands.invokeDirectly (6, false);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getHistoryPosition() + 1 == manager.getHistorySize();
                                  },
                                  generousMs));
    EXPECT_NE (sectionsAndScore (manager), reshuffled);
    commands.invokeDirectly (7, false);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getHistoryPosition() == manager.getHistorySize();
                                  },
                                  generousMs));
    EXPECT_EQ (sectionsAndScore (manager), reshuffled);
    EXPECT_EQ (manager.getHistorySize(), copies + 1);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return kernel.getMainSong() != nullptr;
                                  },
                                  generousMs));
    writeStep (main, "e2e-5-reshuffled");

    // 6. Save, New Project, open again: the same markers and score.

    std::cout << "e2e step 6" << std::endl;
    const auto project = work.getChildFile ("Projects/spot.olvp");
    dialogs.saveAnswers = { project };
    commands.invokeDirectly (4, false);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return project.existsAsFile();
                                  },
                                  generousMs));
    const auto saved = sectionsAndScore (manager);

    dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };
    commands.invokeDirectly (1, false);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getVideoUrl().toString (true).isEmpty();
                                  },
                                  generousMs));
    writeStep (main, "e2e-6a-new-project");

    main.openUrl (juce::URL (project));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.isVideoLoaded() && kernel.getMainSong() != nullptr && manager.getHistorySize() == 1;
                                  },
                                  generousMs));
    EXPECT_EQ (sectionsAndScore (manager), saved);
    EXPECT_EQ (main.getProjectController().getCurrentProjectUrl().toString (true), juce::URL (project).toString (true));
    writeStep (main, "e2e-6b-reopened");

    // 7. Export a WAV file: 24-bit PCM, two channels, at the piece's rate and length.

    std::cout << "e2e step 7" << std::endl;
    const auto wav = work.getChildFile ("Exports/spot.wav");
    ASSERT_TRUE (wav.getParentDirectory().createDirectory());
    player.exportAudio (wav);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return wav.existsAsFile() && ! player.isExporting();
                                  },
                                  generousMs));
    EXPECT_EQ (probe (wav, "a:0", "codec_name"), "pcm_s24le");
    EXPECT_EQ (probe (wav, "a:0", "channels"), "2");
    EXPECT_EQ (probe (wav, "a:0", "sample_rate"), std::to_string (static_cast<int> (kernel.getMainSongRate())));
    EXPECT_NEAR (std::stod (probe (wav, "a:0", "duration")), static_cast<double> (kernel.getMainSongLength()) / kernel.getMainSongRate(), 0.01);
    writeStep (main, "e2e-7-audio-exported");

    // 8. Export the video: its video packets are the input's, its sound is AAC.

    std::cout << "e2e step 8" << std::endl;
    const auto exported = work.getChildFile ("Exports/spot-scored.mp4");
    player.exportVideo (exported);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return exported.existsAsFile() && ! player.isExporting();
                                  },
                                  generousMs));
    EXPECT_EQ (videoPacketsMd5 (exported), videoPacketsMd5 (clip));
    EXPECT_EQ (probe (exported, "a:0", "codec_name"), "aac");
    writeStep (main, "e2e-8-video-exported");

    EXPECT_FALSE (quitAsked);
    EXPECT_TRUE (alerts->boxes.empty()) << alerts->text();

    std::cout << "e2e times: start to login page " << juce::roundToInt (startToLogin) << " ms, sign-in to player page "
              << juce::roundToInt (signInToPlayer) << " ms, import to first render " << juce::roundToInt (importToRender) << " ms"
              << std::endl;

    work.deleteRecursively();
}
} // namespace
} // namespace orlavo
