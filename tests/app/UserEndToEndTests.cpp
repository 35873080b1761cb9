// The application end to end as a user drives it, through the X server only: real clicks at the
// components' places on the screen, the e-mail address and the password typed, Return, Space,
// Ctrl+K, a double click on a section, "+", Ctrl+Z and Ctrl+Shift+Z, Escape and the play button,
// made by the server's XTEST extension. The test reads only outcomes: the page shown, the play state and the
// position, the history, the boxes opened and the panel's video name. It waits for each effect,
// never for a fixed time.
#include "EndToEndWorld.h"

#include "engine/AudioKernel.h"
#include "model/ScoreTime.h"
#include "model/SectionSettingsManager.h"
#include "model/TimeMarker.h"
#include "support/MessageLoop.h"
#include "support/ScriptedVideoFileChooser.h"
#include "support/XTestInput.h"
#include "ui/pages/LoginPage.h"
#include "ui/player/PlayerPage.h"
#include "ui/popups/SectionSettingsPopUp.h"
#include "ui/timeline/ScoreView.h"
#include "ui/timeline/SectionView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace orlavo
{
namespace
{
using test::endToEndBoundMs;
using test::pumpUntil;
using test::XTestInput;

// Counts the call-out boxes that the window ever holds, however briefly: a box that opens and
// closes between two checks of a test is counted all the same.
class BoxCounter final : public juce::ComponentListener
{
public:
    explicit BoxCounter (juce::Component& windowToWatch)
        : window (windowToWatch)
    {
        window.addComponentListener (this);
    }

    ~BoxCounter() override { window.removeComponentListener (this); }

    void componentChildrenChanged (juce::Component& component) override
    {
        for (auto* child : component.getChildren())
        {
            auto* box = dynamic_cast<juce::CallOutBox*> (child);

            if (box == nullptr)
                continue;

            const auto known = std::any_of (seen.begin(), seen.end(), [box] (const auto& s)
                                            {
                                                return s.getComponent() == box;
                                            });

            if (! known)
                seen.emplace_back (box);
        }
    }

    int opened() const noexcept { return static_cast<int> (seen.size()); }

private:
    juce::Component& window;
    std::vector<juce::Component::SafePointer<juce::CallOutBox>> seen;
};

bool holdsSectionSettings (juce::CallOutBox& box)
{
    return std::any_of (box.getChildren().begin(), box.getChildren().end(), [] (juce::Component* child)
                        {
                            return dynamic_cast<SectionSettingsPopUp*> (child) != nullptr;
                        });
}

juce::Point<int> centreOnScreen (juce::Component& component)
{
    return component.getScreenBounds().getCentre();
}

TEST (UserEndToEnd, SignInImportPlayDoubleClickEditUndoAndRedoWithRealInput)
{
    XTestInput input;
    ASSERT_TRUE (input.isAvailable()) << "the display has no XTEST extension";

    test::EndToEndWorld world;
    MainWindow window ("Orlavo", world.makeOptions());
    auto& main = window.getMainComponent();
    auto& login = main.getLoginPage();
    auto& player = main.getPlayerPage();
    auto& video = player.getVideoPlayer();
    auto& manager = main.getSectionSettingsManager();
    auto& kernel = main.getKernel();
    auto& fileButton = video.getMediaSelector().getFileButton();
    BoxCounter boxes (window);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return login.isShowing();
                            }));

    const auto songSeconds = [&kernel]
    {
        const auto* song = kernel.getMainSong();
        return song != nullptr ? static_cast<double> (song->getPosition()) / kernel.getMainSongRate() : -1.0;
    };
    const auto playing = [&]
    {
        return video.getVideoView().isPlaying() && kernel.isPlaying() && video.isPauseIconShown();
    };
    const auto paused = [&]
    {
        return ! video.getVideoView().isPlaying() && ! kernel.isPlaying() && ! video.isPauseIconShown();
    };
    // Space plays, the video and the music move on, and Space again pauses both.
    const auto playAndPauseWithSpace = [&]
    {
        const auto from = video.getVideoView().getPlayPosition();
        input.press (XTestInput::Key::space);

        if (! pumpUntil ([&]
                         {
                             return playing() && video.getVideoView().getPlayPosition() > from + 0.2;
                         }))
            return testing::AssertionFailure() << "Space did not play";

        input.press (XTestInput::Key::space, { false, true }); // Space with any modifier

        if (! pumpUntil (paused))
            return testing::AssertionFailure() << "Shift+Space did not pause";

        return testing::AssertionSuccess();
    };

    // 1. Sign in with the keyboard: a click into each field, the texts typed, Return.

    input.click (centreOnScreen (login.getEmailEditor()));
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return login.getEmailEditor().hasKeyboardFocus (true);
                            }));
    input.type (world.email);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return login.getEmailEditor().getText() == juce::String (world.email);
                            }));
    input.click (centreOnScreen (login.getPasswordEditor()));
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return login.getPasswordEditor().hasKeyboardFocus (true);
                            }));
    input.type (world.password);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return login.getPasswordEditor().getText() == juce::String (world.password);
                            }));
    input.press (XTestInput::Key::returnKey);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return player.isShowing();
                            },
                            endToEndBoundMs))
        << world.alerts->text();
    test::writeEndToEndStep (main, "user-1-player");

    // 2. The page's keys right after onboarding: Ctrl+K shows the debug view and hides it again.

    EXPECT_EQ (fileButton.getButtonText(), "[video_file]");
    input.pressLetter ('k', { true, false });
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                return video.getDebugView().isVisible();
                            }))
        << "Ctrl+K did not show the debug view";
    input.pressLetter ('k', { true, false });
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                return ! video.getDebugView().isVisible();
                            }));

    // 3. Import through the placeholder's button: the panel names the clip at once, without the
    // pointer passing over it.

    player.setVideoFileChooser (std::make_unique<test::ScriptedVideoFileChooser> (std::deque<juce::File> { world.clip }));
    const auto copiesBeforeImport = manager.getHistorySize();
    input.click (centreOnScreen (video.getPlaceholder().getImportButton()));
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return player.isVideoLoaded() && kernel.getMainSong() != nullptr && manager.getHistorySize() > copiesBeforeImport;
                            },
                            endToEndBoundMs))
        << world.alerts->text();
    EXPECT_EQ (fileButton.getButtonText(), "spot.mp4");
    test::writeEndToEndStep (main, "user-2-imported");

    // 4. A double click on a section seeks the video and the music to its start, and opens nothing.

    auto& scoreView = video.getTransport().getSlider().getScoreView();
    ASSERT_EQ (scoreView.getNumSectionViews(), 5);
    auto* third = scoreView.getSectionView (2);
    const auto thirdStart = toSeconds (third->getMarker()->scoreTime, video.getTransport().getSlider().getTempo());
    ASSERT_GT (std::abs (video.getVideoView().getPlayPosition() - thirdStart), 0.5);
    input.doubleClick (centreOnScreen (*third));
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                return std::abs (video.getVideoView().getPlayPosition() - thirdStart) < 0.05
                                       && std::abs (songSeconds() - thirdStart) < 0.05;
                            }))
        << "the double click did not seek to " << thirdStart << " s";
    EXPECT_EQ (boxes.opened(), 0) << "the double click opened a pop-up";

    // 5. Space after the import, and after a click on an empty part of the page.

    ASSERT_TRUE (playAndPauseWithSpace()) << "after the import";
    const auto saveButton = video.getSaveButton().getBounds();
    const auto emptyPart = video.localPointToGlobal (juce::Point<int> (saveButton.getCentreX(), (saveButton.getBottom() + video.getTransport().getY()) / 2));
    input.click (emptyPart);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return paused();
                            }));
    ASSERT_TRUE (playAndPauseWithSpace()) << "after a click on an empty part of the page";

    // 6. A single click opens the section's settings once the double-click interval has passed:
    // one box, the only one so far. Escape closes it, and Space plays and pauses again.

    input.click (centreOnScreen (*scoreView.getSectionView (1)));
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return player.getOpenCallOut() != nullptr;
                            }));
    EXPECT_EQ (boxes.opened(), 1);
    EXPECT_TRUE (holdsSectionSettings (*player.getOpenCallOut()));
    test::writeEndToEndStep (window, "user-3-section-pop-up");
    // Away from the section first: the box ignores an Escape in its first 200 ms while the pointer
    // is over the place it points at, as it does a click there.
    input.moveTo (emptyPart);
    input.press (XTestInput::Key::escape);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return player.getOpenCallOut() == nullptr;
                            }));
    ASSERT_TRUE (playAndPauseWithSpace()) << "after the box closed";

    // 7. "+" splits the section under the playhead (one more copy in the history); Ctrl+Z takes it
    // back and Ctrl+Shift+Z makes it again. The panel keeps the clip's name throughout.

    const auto sections = manager.getSectionCount();
    const auto copies = manager.getHistorySize();
    input.click (centreOnScreen (video.getTransport().getAddButton()));
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return manager.getSectionCount() == sections + 1 && manager.getHistorySize() == copies + 1;
                            },
                            endToEndBoundMs));
    input.pressLetter ('z', { true, false });
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                return manager.getSectionCount() == sections && manager.getHistoryPosition() == copies
                                       && kernel.getMainSong() != nullptr;
                            },
                            endToEndBoundMs))
        << "Ctrl+Z did not undo";
    input.pressLetter ('z', { true, true });
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                return manager.getSectionCount() == sections + 1 && manager.getHistoryPosition() == copies + 1
                                       && kernel.getMainSong() != nullptr;
                            },
                            endToEndBoundMs))
        << "Ctrl+Shift+Z did not redo";
    EXPECT_EQ (manager.getHistorySize(), copies + 1);
    EXPECT_EQ (scoreView.getNumSectionViews(), static_cast<int> (sections) + 1);
    EXPECT_EQ (fileButton.getButtonText(), "spot.mp4");
    EXPECT_EQ (boxes.opened(), 1);
    test::writeEndToEndStep (main, "user-4-redone");

    // 8. Ctrl+Z while the video plays pauses the video and the music before the undo, and the
    // button then shows Play: a click on it plays, and Space pauses again.

    input.press (XTestInput::Key::space);
    ASSERT_TRUE (pumpUntil (playing)) << "Space did not play";
    input.pressLetter ('z', { true, false });
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                return manager.getHistoryPosition() == copies && kernel.getMainSong() != nullptr;
                            },
                            endToEndBoundMs))
        << "Ctrl+Z did not undo";
    EXPECT_TRUE (pumpUntil (paused)) << "the undo while playing left the button at Pause";
    input.click (centreOnScreen (video.getPlayButton()));
    EXPECT_TRUE (pumpUntil (playing)) << "the play button did not play";
    input.press (XTestInput::Key::space);
    EXPECT_TRUE (pumpUntil (paused)) << "Space did not pause";

    EXPECT_FALSE (world.quitAsked);
    EXPECT_TRUE (world.alerts->boxes.empty()) << world.alerts->text();
}

} // namespace
} // namespace orlavo
