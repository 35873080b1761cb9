// The whole application end to end, as a user drives it: the real main window on a (virtual)
// display, the real local backend with the demo universes and a demo user, the test sound device
// and the chooser seams. Each step writes a PNG of the window to build/e2e/; the run prints three
// times (start to login page, sign-in to player page, import to first render) without judging them.
#include "EndToEndWorld.h"

#include "engine/AudioKernel.h"
#include "model/JsonValues.h"
#include "model/SectionSettingsManager.h"
#include "platform/ProcessRunner.h"
#include "support/MessageLoop.h"
#include "support/ScriptedVideoFileChooser.h"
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
using test::endToEndBoundMs;
using test::writeEndToEndStep;

// Milliseconds from JUCE's high-resolution counter; only differences between steps are used.
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// One value of ffprobe's report on a stream ("codec_name", "channels", ...).
std::string probe (const juce::File& file, const std::string& stream, const std::string& entry)
{
    // With nokey and noprint_wrappers, ffprobe prints only the entry's value for the selected
    // stream, e.g. 'aac' for codec_name, which is then trimmed of its line end.
    const auto result = runProcess ({ "ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=" + entry,
                                      "-of", "default=noprint_wrappers=1:nokey=1", file.getFullPathName().toStdString() },
                                    { ChildOutput::capture, ChildOutput::discard, {} });
    EXPECT_TRUE (result.succeeded()) << result.describe();
    return juce::String (result.output).trim().toStdString();
}

// The md5 of a file's video packets as they are stored, without decoding them.
std::string videoPacketsMd5 (const juce::File& file)
{
    // '-c copy' passes the packets through without re-encoding and the md5 muxer hashes them, so
    // equal hashes mean the video stream is unchanged.
    const auto result = runProcess ({ "ffmpeg", "-nostdin", "-v", "error", "-i", file.getFullPathName().toStdString(), "-map", "0:v",
                                      "-c", "copy", "-f", "md5", "-" },
                                    { ChildOutput::capture, ChildOutput::discard, {} });
    EXPECT_TRUE (result.succeeded()) << result.describe();
    return juce::String (result.output).trim().toStdString();
}

// Largest absolute sample over every channel up to the song's length; a value near 0 means a
// silent render.
float peakOf (const Song& song)
{
    float peak = 0.0f;
    const auto& track = song.getTrack();

    for (int64_t c = 0; c < track.getNumChannels(); ++c)
        for (uint64_t i = 0; i < song.getLength(); ++i)
            peak = std::max (peak, std::abs (track.getChannel (c)[i]));

    return peak;
}

// Compact JSON text of sections and score, so states can be compared as strings across undo, redo
// and reopening.
std::string sectionsAndScore (SectionSettingsManager& manager)
{
    const auto json = manager.toJson();
    return toCompactText (json.at ("sections")) + toCompactText (json.at ("score"));
}

TEST (EndToEnd, SignInImportPlayEditSaveReopenAndExport)
{
    test::EndToEndWorld world;
    const auto& work = world.work;
    const auto& clip = world.clip;
    auto& device = world.device;
    auto& dialogs = *world.dialogs;
    auto& alerts = world.alerts;

    // 1. Start, sign in, go through onboarding to the player.

    std::cout << "e2e step 1" << std::endl;
    const auto started = nowMs();
    MainWindow window ("Orlavo", world.makeOptions());
    auto& main = window.getMainComponent();
    auto& login = main.getLoginPage();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return login.isShowing();
                                  }));
    // Time from creating the window until the login page shows; it is printed at the end and never
    // checked.
    const auto startToLogin = nowMs() - started;
    writeEndToEndStep (main, "e2e-1a-login");

    login.getEmailEditor().setText (world.email);
    login.getPasswordEditor().setText (world.password);
    const auto signedIn = nowMs();
    // The wait accepts either page, since the player page may come directly or after onboarding.
    login.loginClicked();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return main.getOnBoardingPage().isShowing() || main.getPlayerPage().isShowing();
                                  },
                                  endToEndBoundMs));
    writeEndToEndStep (main, "e2e-1b-onboarding");
    auto& player = main.getPlayerPage();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.isShowing();
                                  },
                                  endToEndBoundMs))
        << alerts->text();
    const auto signInToPlayer = nowMs() - signedIn;
    // The player sits directly below the menu bar, which has four menus.
    EXPECT_EQ (player.getY(), MainComponent::menuBarHeight);
    EXPECT_EQ (main.getMenuBarNames().size(), 4);
    writeEndToEndStep (main, "e2e-1c-player");

    // 2. Import the clip: five sections are laid out and the piece is rendered.

    std::cout << "e2e step 2" << std::endl;
    auto& manager = main.getSectionSettingsManager();
    auto& kernel = main.getKernel();
    // The scripted chooser answers the import's file request with the clip, so no dialog opens.
    player.setVideoFileChooser (std::make_unique<test::ScriptedVideoFileChooser> (std::deque<juce::File> { clip }));
    const auto copiesBeforeImport = manager.getHistorySize();
    const auto clipUrl = juce::URL (clip).toString (true);
    const auto imported = nowMs();
    player.importVideoClicked();
    // The import counts as done only when the manager points at the clip, a song exists and the
    // history has grown.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getVideoUrl().toString (true) == clipUrl && kernel.getMainSong() != nullptr
                                             && manager.getHistorySize() > copiesBeforeImport;
                                  },
                                  endToEndBoundMs))
        << alerts->text();
    const auto importToRender = nowMs() - imported;
    EXPECT_TRUE (player.isVideoLoaded());
    EXPECT_EQ (manager.getSectionCount(), 5);
    writeEndToEndStep (main, "e2e-2-imported");

    // 3. The rendered track is not silent.

    std::cout << "e2e step 3" << std::endl;
    EXPECT_GT (peakOf (*kernel.getMainSong()), 0.01f);
    writeEndToEndStep (main, "e2e-3-rendered");

    // 4. Play: the device hears the piece, and the piece follows the video.

    std::cout << "e2e step 4" << std::endl;
    auto& video = player.getVideoPlayer();
    device->resetPeaks();
    video.playVideo();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return video.getVideoView().getPlayPosition() > 1.5;
                                  },
                                  endToEndBoundMs));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return ! device->peaks().empty() && device->peaks()[0] > 0.0f;
                                  },
                                  endToEndBoundMs));
    const double videoSeconds = video.getVideoView().getPlayPosition();
    const double songSeconds = static_cast<double> (kernel.getMainSong()->getPosition()) / kernel.getMainSongRate();
    // The song's position in samples divided by its rate is compared with the video's position.
    // The 0.75 s margin allows for device blocks of 8192 samples, e.g. 8192 / 44100 is about 0.19
    // s.
    EXPECT_NEAR (songSeconds, videoSeconds, 0.75) << "one device block is " << 8192.0 / kernel.getMainSongRate() << " s";
    writeEndToEndStep (main, "e2e-4-playing");
    player.pausePlayback();
    EXPECT_FALSE (kernel.isPlaying());

    // 5. Reshuffle one section (one more copy in the history), then undo and redo.

    std::cout << "e2e step 5" << std::endl;
    const auto copies = manager.getHistorySize();
    // Reshuffling section 1 must add exactly one copy to the history.
    player.reshuffleSection (manager.getSection (1));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getHistorySize() == copies + 1;
                                  },
                                  endToEndBoundMs));
    const auto reshuffled = sectionsAndScore (manager);
    auto& commands = main.getCommandManager();
    // This command must leave the history position one before the end, with a state that differs
    // from the reshuffled one.
    commands.invokeDirectly (6, false);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getHistoryPosition() + 1 == manager.getHistorySize();
                                  },
                                  endToEndBoundMs));
    EXPECT_NE (sectionsAndScore (manager), reshuffled);
    // The next command must bring the position back to the end, with the reshuffled state and no
    // extra copy.
    commands.invokeDirectly (7, false);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getHistoryPosition() == manager.getHistorySize();
                                  },
                                  endToEndBoundMs));
    EXPECT_EQ (sectionsAndScore (manager), reshuffled);
    EXPECT_EQ (manager.getHistorySize(), copies + 1);
    // Waits until the kernel has a song again before the window is captured.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return kernel.getMainSong() != nullptr;
                                  },
                                  endToEndBoundMs));
    writeEndToEndStep (main, "e2e-5-reshuffled");

    // 6. Save, New Project, open again: the same markers and score.

    std::cout << "e2e step 6" << std::endl;
    const auto project = work.getChildFile ("Projects/spot.olvp");
    // The save dialog's next answer is the project path, so the save goes there without user
    // input.
    dialogs.saveAnswers = { project };
    commands.invokeDirectly (4, false);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return project.existsAsFile();
                                  },
                                  endToEndBoundMs));
    const auto saved = sectionsAndScore (manager);

    // The question about unsaved changes is answered with don't save, so the command clears the
    // project; an empty video URL shows it did.
    dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };
    commands.invokeDirectly (1, false);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return manager.getVideoUrl().toString (true).isEmpty();
                                  },
                                  endToEndBoundMs));
    writeEndToEndStep (main, "e2e-6a-new-project");

    // Opened from the saved file, the history holds a single copy, and the sections and score must
    // match those at save time.
    main.openUrl (juce::URL (project));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return player.isVideoLoaded() && kernel.getMainSong() != nullptr && manager.getHistorySize() == 1;
                                  },
                                  endToEndBoundMs));
    EXPECT_EQ (sectionsAndScore (manager), saved);
    EXPECT_EQ (main.getProjectController().getCurrentProjectUrl().toString (true), juce::URL (project).toString (true));
    writeEndToEndStep (main, "e2e-6b-reopened");

    // 7. Export a WAV file: 24-bit PCM, two channels, at the piece's rate and length.

    std::cout << "e2e step 7" << std::endl;
    const auto wav = work.getChildFile ("Exports/spot.wav");
    ASSERT_TRUE (wav.getParentDirectory().createDirectory());
    // The checks expect 24-bit little-endian PCM in two channels at the song's rate.
    player.exportAudio (wav);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return wav.existsAsFile() && ! player.isExporting();
                                  },
                                  endToEndBoundMs));
    EXPECT_EQ (probe (wav, "a:0", "codec_name"), "pcm_s24le");
    EXPECT_EQ (probe (wav, "a:0", "channels"), "2");
    EXPECT_EQ (probe (wav, "a:0", "sample_rate"), std::to_string (static_cast<int> (kernel.getMainSongRate())));
    // The duration must match the song's length within 10 ms, e.g. 1323000 samples at 44100 Hz is
    // 30 s.
    EXPECT_NEAR (std::stod (probe (wav, "a:0", "duration")), static_cast<double> (kernel.getMainSongLength()) / kernel.getMainSongRate(), 0.01);
    writeEndToEndStep (main, "e2e-7-audio-exported");

    // 8. Export the video: its video packets are the input's, its sound is AAC.

    std::cout << "e2e step 8" << std::endl;
    const auto exported = work.getChildFile ("Exports/spot-scored.mp4");
    player.exportVideo (exported);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return exported.existsAsFile() && ! player.isExporting();
                                  },
                                  endToEndBoundMs));
    // Equal packet hashes show that the export copied the video stream and replaced only the
    // sound, which must be AAC.
    EXPECT_EQ (videoPacketsMd5 (exported), videoPacketsMd5 (clip));
    EXPECT_EQ (probe (exported, "a:0", "codec_name"), "aac");
    writeEndToEndStep (main, "e2e-8-video-exported");

    // Over the whole run, nothing asked to quit and no alert box was shown.
    EXPECT_FALSE (world.quitAsked);
    EXPECT_TRUE (alerts->boxes.empty()) << alerts->text();

    std::cout << "e2e times: start to login page " << juce::roundToInt (startToLogin) << " ms, sign-in to player page "
              << juce::roundToInt (signInToPlayer) << " ms, import to first render " << juce::roundToInt (importToRender) << " ms"
              << std::endl;
}
} // namespace
} // namespace orlavo
