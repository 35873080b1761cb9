// ui6-: the player page at 1440 × 900 over a 30-second clip with the five default sections and
// the rendered piece's waveform; the same with the audio-universe selector open over the dimmed
// page, and with a section's settings open; and the page at the smallest window the application
// allows (800 × 600).
#include "SnapshotSheet.h"

#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/SectionSettingsManager.h"
#include "support/DemoLibrary.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "tools/common/DemoClip.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/player/PlayerPage.h"
#include "ui/timeline/ScoreView.h"

#include <cmath>
#include <iostream>
#include <memory>

namespace orlavo::snapshots
{

namespace
{
// The page as the application makes it, over the demo universes.
struct PlayerPageScene
{
    PlayerPageScene()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        test::loadDemoUniverses (assets, juce::File (ORLAVO_DEMO_UNIVERSES_DIR));
        manager.setPackageId (assets.getCurrentPackage()->id);
        page->setSize (1440, 900);
        page->showCurrentPackageName();
    }

    ~PlayerPageScene()
    {
        page.reset();
        test::deliverPostedMessages();
        assetFolder.deleteRecursively();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Loads the clip as after onboarding: default sections, a rendered piece, paused at 1 s.
    bool showClip (const juce::File& clip)
    {
        manager.setVideoUrl (juce::URL (clip));
        page->loadVideo (false, true);

        if (! test::pumpUntil ([&]
                               {
                                   return manager.getHistorySize() > 0 || ! alerts.boxes.empty();
                               })
            || manager.getHistorySize() == 0)
        {
            std::cerr << "the clip did not load: " << alerts.text() << std::endl;
            return false;
        }

        auto& player = page->getVideoPlayer();
        player.seekVideo (1.0f);
        const auto shown = test::pumpUntil ([&]
                                            {
                                                return std::abs (player.getVideoView().getCurrentFrame().time - 1.0) < 0.02;
                                            });
        player.timerCallback();
        return shown;
    }

    CustomLookAndFeel look;
    BackendClient client { "http://127.0.0.1:9/" };
    juce::File assetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlavo-snapshot-assets", "");
    AssetManager assets { client, assetFolder };
    AudioKernel kernel;
    SectionSettingsManager manager { &assets };
    test::RecordingAlertPresenter alerts;
    std::unique_ptr<PlayerPage> page = std::make_unique<PlayerPage> (nullptr, &assets, &kernel, &manager, &client, alerts);
};
} // namespace

void writePlayerPageSnapshots()
{
    const auto folder = juce::File::createTempFile ("orlavo-snapshot-page");
    folder.createDirectory();
    const auto clip = folder.getChildFile ("Harbour at dawn.mp4");
    const auto made = makeDemoClip (clip.getFullPathName().toStdString(), 1280, 720, 30);

    if (! made.succeeded())
    {
        std::cerr << "ffmpeg could not make the clip (" << made.describe() << ")\n"
                  << made.output << std::endl;
        write (juce::Image(), "ui6-player-page"); // counted as a failure
        return;
    }

    {
        PlayerPageScene scene;

        if (! scene.showClip (clip))
            std::cerr << "the clip's frame at 1 s did not arrive" << std::endl;

        write (*scene.page, "ui6-player-page");

        scene.page->audioUniverseClicked();
        write (*scene.page, "ui6-player-page-selector");
        scene.page->closePopUp();
        test::pumpUntil ([&]
                         {
                             return ! scene.page->getBlackOverlay().isVisible();
                         });

        auto& scoreView = scene.page->getVideoPlayer().getTransport().getSlider().getScoreView();
        scene.page->sectionClicked (scoreView.getSectionView (2));
        write (*scene.page, "ui6-player-page-section-settings");
        scene.page->closePopUp();

        // The smallest window the application allows: the frame is scaled anew for it.
        scene.page->setSize (800, 600);
        auto& view = scene.page->getVideoPlayer().getVideoView();
        const auto rescaled = test::pumpUntil ([&]
                                               {
                                                   const auto frame = view.getCurrentFrame();
                                                   return frame.image.isValid() && frame.image.getBounds().getWidth() == view.getFrameBounds().getWidth();
                                               });

        if (! rescaled)
            std::cerr << "the frame was not scaled for 800 x 600" << std::endl;

        write (*scene.page, "ui6-player-page-800x600");
    }

    folder.deleteRecursively();
}

} // namespace orlavo::snapshots
