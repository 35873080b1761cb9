// ui3-: the video player at 1440 × 900 without a video, with a clip paused at 1 s over five
// sections and a waveform, and with the debug view shown; the media selector and the
// placeholder on their own, the placeholder also where it leaves no room for its icon.
#include "SnapshotSheet.h"

#include "engine/AudioKernel.h"
#include "model/AssetLibrary.h"
#include "model/Palette.h"
#include "model/SectionSettingsManager.h"
#include "support/MessageLoop.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TestCatalogue.h"
#include "tools/common/DemoClip.h"
#include "tools/common/DemoPiece.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/player/MediaSelector.h"
#include "ui/player/VideoPlaceholder.h"
#include "ui/player/VideoPlayerComponent.h"

#include <cmath>
#include <iostream>
#include <memory>

namespace orlavo::snapshots
{

namespace
{
constexpr double tempo = 120.0;

// The page's background under the player, which draws none of its own.
class PageBackground final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (pageBackgroundColour); }
};

// The player as the page shows it, with the application's look as the default and a project
// of the test catalogue's "Calm" universe.
struct PlayerScene
{
    PlayerScene()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        testcatalogue::fillStandard (library);
        page.setSize (1440, 900);
        page.addAndMakeVisible (*player);
        player->setBounds (page.getLocalBounds());
        player->setPackageName ("Calm");
    }

    ~PlayerScene()
    {
        player.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Loads the clip as the page does: the completion lays the sections out for its length,
    // renders the piece and shows its waveform, then pauses at the given time.
    bool showClip (const juce::File& clip, double seconds)
    {
        manager.setVideoUrl (juce::URL (clip));
        bool completed = false;
        player->loadVideo (manager.getVideoUrl(), [&completed]
                           {
                               completed = true;
                           });

        if (! test::pumpUntil ([&]
                               {
                                   return completed || ! alerts.boxes.empty();
                               })
            || ! completed)
        {
            std::cerr << "the clip did not load: " << alerts.text() << std::endl;
            return false;
        }

        const auto duration = player->getDuration();
        const int bars[] = { 0, 2, 4, 7, 9 };

        for (int i = 0; i < manager.getSectionCount(); ++i)
            manager.getSection (i)->scoreTime = { bars[i], 0, 0.0 };

        manager.getSection (2)->usesTheme = true;
        manager.setTempo (tempo);
        manager.setDuration (duration);
        kernel.createMainSong (library, duration, manager.getTimeMarkerValues(), manager.getScore(), false);

        player->rebuildSections();
        piece = makeDemoPiece (duration, 48000.0, tempo);
        player->setWaveformData (piece.data(), piece.size());
        player->setTempo (tempo);

        player->seekVideo (static_cast<float> (seconds));
        const auto shown = test::pumpUntil ([&]
                                            {
                                                return std::abs (player->getVideoView().getCurrentFrame().time - seconds) < 0.02;
                                            });
        player->timerCallback();
        return shown;
    }

    CustomLookAndFeel look;
    AssetLibrary library;
    SectionSettingsManager manager { &library };
    AudioKernel kernel;
    test::RecordingAlertPresenter alerts;
    PageBackground page;
    std::unique_ptr<VideoPlayerComponent> player = std::make_unique<VideoPlayerComponent> (nullptr, &manager, &kernel, alerts);
    std::vector<float> piece;
};

juce::File makeClip()
{
    const auto folder = juce::File::createTempFile ("orlavo-snapshot-clip");
    folder.createDirectory();
    const auto clip = folder.getChildFile ("Harbour at dawn.mp4");
    const auto made = makeDemoClip (clip.getFullPathName().toStdString(), 1280, 720, 20);

    if (! made.succeeded())
    {
        std::cerr << "ffmpeg could not make the clip (" << made.describe() << ")\n"
                  << made.output << std::endl;
        return {};
    }

    return clip;
}

void writePlayerSnapshots()
{
    {
        PlayerScene scene;
        write (scene.page, "ui3-player-no-video");
    }

    const auto clip = makeClip();

    if (clip == juce::File())
    {
        write (juce::Image(), "ui3-player-clip"); // counted as a failure
        return;
    }

    {
        PlayerScene scene;

        if (! scene.showClip (clip, 1.0))
            std::cerr << "the clip's frame at 1 s did not arrive" << std::endl;

        write (scene.page, "ui3-player-clip");

        scene.player->toggleDebugView();
        write (scene.page, "ui3-player-debug-view");
    }

    clip.getParentDirectory().deleteRecursively();
}

// The two small components at their sizes in the player, beside narrower and smaller ones.
void writePartsSheet()
{
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    {
        SnapshotSheet sheet ("Media selector", { "no video", "a video and a universe", "long names" }, 340, 128);
        AssetLibrary library;
        const auto cell = [&library] (juce::String url, std::string package)
        {
            return [&library, url, package] (juce::Graphics& g, juce::Rectangle<int>)
            {
                SectionSettingsManager manager { &library };
                manager.setVideoUrl (juce::URL (url));
                MediaSelector selector (nullptr, &manager);

                if (! package.empty())
                    selector.setPackageName (package);

                selector.setSize (324, 128);
                selector.paintEntireComponent (g, false); // the first paint sets the file name
                selector.paintEntireComponent (g, false);
            };
        };

        sheet.addRow ("width 324", { cell ({}, {}), cell ("file:///clips/My%20clip.mp4", "Calm"),
                                     cell ("file:///clips/A%20very%20long%20name%20for%20a%20holiday%20video.mp4", "Bold and Bright Universe") });
        write (sheet, "ui3-media-selector");
    }

    {
        SnapshotSheet sheet ("Video placeholder", { "600 x 400", "300 x 200", "600 x 96 (no room for the icon)" }, 600, 400);
        const auto cell = [] (int width, int height)
        {
            return [width, height] (juce::Graphics& g, juce::Rectangle<int>)
            {
                VideoPlaceholder placeholder;
                placeholder.setSize (width, height);
                placeholder.paintEntireComponent (g, false);
            };
        };

        sheet.addRow ("sizes", { cell (600, 400), cell (300, 200), cell (600, 96) });
        write (sheet, "ui3-video-placeholder");
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
} // namespace

void writeVideoPlayerSnapshots()
{
    writePlayerSnapshots();
    writePartsSheet();
}

} // namespace orlavo::snapshots
