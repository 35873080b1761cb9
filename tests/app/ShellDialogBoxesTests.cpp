// The shell's real boxes on a (virtual) display, answered as a user would: the top modal box is
// ended with the result of the button pressed.
#include "app/ShellDialogBoxes.h"

#include "app/ProjectController.h"
#include "app/ProjectFile.h"
#include "app/Settings.h"
#include "model/Palette.h"
#include "model/SectionSettingsManager.h"
#include "RecordingPlayer.h"
#include "support/MessageLoop.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orlavo
{
namespace
{
namespace tc = testcatalogue;

// The box on top: its title and the texts of its buttons.
struct OpenBox
{
    juce::String title;
    juce::StringArray buttons;
};

// Looks only at modal component 0, the top one, and returns nothing when no box is up or the top
// one is not an AlertWindow.
std::optional<OpenBox> topBox()
{
    auto* modal = juce::ModalComponentManager::getInstance();

    if (modal->getNumModalComponents() == 0)
        return std::nullopt;

    auto* box = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));

    if (box == nullptr)
        return std::nullopt;

    OpenBox open { box->getName(), {} };

    // Buttons are collected in child order, which is the order the tests compare against.
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            open.buttons.add (button->getButtonText());

    return open;
}

// Waits for a box with that title and ends it as pressing the button with that result would.
void answerBox (const juce::String& title, int result)
{
    // If the box never shows, the assertion returns from this helper with the title as context,
    // and no box is ended.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return topBox().has_value() && topBox()->title == title;
                                  }))
        << title.toStdString();
    // Ends the box as the button with this result would, so its callback receives the same result.
    juce::ModalComponentManager::getInstance()->getModalComponent (0)->exitModalState (result);
}

class ShellDialogBoxesTest : public ::testing::Test
{
protected:
    // The window is shown with the owner as its content so the boxes have a visible parent, and
    // the player is marked ready before any open.
    void SetUp() override
    {
        tc::fillStandard (library);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (video.replaceWithText ("a video"));
        window.setContentNonOwned (&owner, false);
        owner.setSize (900, 600);
        window.setVisible (true);
        controller.setPlayerReady();
    }

    void TearDown() override
    {
        // Closes boxes a test left open and delivers the messages that posts before the fixture's
        // members are destroyed.
        ShellDialogBoxes::dismissOpenBoxes();
        ASSERT_TRUE (test::deliverPostedMessages());
        // The read-only test leaves a file with its write bits cleared, so write access is
        // restored before the folder is deleted.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    // An unused temporary path, made into a directory in SetUp.
    juce::File folder = juce::File::createTempFile ("boxes");
    juce::File video = folder.getChildFile ("spot.mp4");
    AssetLibrary library;
    SectionSettingsManager manager { &library };
    Settings settings { folder.getChildFile ("Orlavo.settings"), nullptr };
    test::RecordingPlayer player;
    juce::Component owner;
    juce::DocumentWindow window { "Orlavo", windowBackgroundColour, juce::DocumentWindow::allButtons };
    ShellDialogBoxes dialogs { owner };
    // Declared last so it is built after everything it refers to and destroyed before them.
    ProjectController controller { manager, library, settings, player, dialogs };
};

// Content that is not JSON brings up the could-not-load box with a single OK button, and the
// player receives no call.
TEST_F (ShellDialogBoxesTest, AFileThatIsNotJsonShowsTheCouldNotLoadBox)
{
    const auto file = folder.getChildFile ("text.olvp");
    ASSERT_TRUE (file.replaceWithText ("plain words"));

    controller.openProject (juce::URL (file));

    ASSERT_TRUE (test::pumpUntil ([]
                                  {
                                      return topBox().has_value();
                                  }));
    EXPECT_EQ (topBox()->title, ShellDialogBoxes::couldNotLoadTitle);
    EXPECT_EQ (topBox()->buttons, juce::StringArray ("OK"));
    answerBox (ShellDialogBoxes::couldNotLoadTitle, 0);
    EXPECT_TRUE (player.calls.empty());
}

TEST_F (ShellDialogBoxesTest, AReadOnlyProjectShowsTheSaveBoxAndCancelsTheQuit)
{
    manager.setPackageId (3);
    manager.setVideoUrl (juce::URL (video));
    const auto file = folder.getChildFile ("spot.olvp");
    ASSERT_TRUE (writeProjectFile (file, manager.toJson()));
    controller.openProject (juce::URL (file));
    ASSERT_EQ (player.calls.size(), 4u); // pause, kept layout, name, load
    // Mode 0444 leaves the file readable but not writable, so the save chosen below fails.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    // With a video loaded, checking for unsaved changes shows the save question.
    player.videoLoaded = true;
    const auto before = file.loadFileAsString();

    bool quit = false;
    controller.checkUnsavedChanges ([&] (bool ok)
                                    {
                                        quit = ok;
                                    });

    ASSERT_TRUE (test::pumpUntil ([]
                                  {
                                      return topBox().has_value();
                                  }));
    EXPECT_EQ (topBox()->title, "");
    EXPECT_EQ (topBox()->buttons, juce::StringArray ({ "Save", "Don't Save", "Cancel" }));
    answerBox ("", ShellDialogs::saveAnswer);

    answerBox (ShellDialogBoxes::saveFailedTitle, 0);
    ASSERT_TRUE (test::deliverPostedMessages());
    ASSERT_TRUE (test::deliverPostedMessages());
    // A failed save leaves the quit not allowed and the project file as it was.
    EXPECT_FALSE (quit);
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (ShellDialogBoxesTest, TheQuestionsButtonsAnswerAsTheirResults)
{
    player.videoLoaded = true;

    struct Case
    {
        int result;
        std::vector<bool> outcome;
    };

    // Don't Save lets the check go on, Cancel stops it, and each delivers exactly one outcome.
    const Case cases[] = { { ShellDialogs::dontSaveAnswer, { true } }, { ShellDialogs::cancelAnswer, { false } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        std::vector<bool> outcome;
        controller.checkUnsavedChanges ([&] (bool ok)
                                        {
                                            outcome.push_back (ok);
                                        });
        answerBox ("", c.result);
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return ! outcome.empty();
                                      }));
        EXPECT_EQ (outcome, c.outcome);
    }
}

TEST_F (ShellDialogBoxesTest, TheReplaceQuestionsButtonsAnswerAsTheyRead)
{
    const auto existing = folder.getChildFile ("holiday.olvp");

    // Result 1 (Overwrite) answers yes and result 0 (Cancel) answers no.
    for (const auto& [result, replace] : { std::pair { 1, true }, std::pair { 0, false } })
    {
        SCOPED_TRACE (result);
        std::vector<bool> answers;
        dialogs.askToReplace (existing, [&] (bool yes)
                              {
                                  answers.push_back (yes);
                              });

        ASSERT_TRUE (test::pumpUntil ([]
                                      {
                                          return topBox().has_value();
                                      }));
        EXPECT_EQ (topBox()->title, ShellDialogBoxes::replaceTitle);
        EXPECT_EQ (topBox()->buttons, juce::StringArray ({ "Overwrite", "Cancel" }));
        answerBox (ShellDialogBoxes::replaceTitle, result);
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return ! answers.empty();
                                      }));
        EXPECT_EQ (answers, std::vector<bool> { replace });
    }
}

// The project names a video that does not exist, so opening it shows the missing-video box.
TEST_F (ShellDialogBoxesTest, AMissingVideoOffersToRetrieveIt)
{
    manager.setPackageId (3);
    manager.setVideoUrl (juce::URL (folder.getChildFile ("gone.mp4")));
    const auto file = folder.getChildFile ("gone.olvp");
    ASSERT_TRUE (writeProjectFile (file, manager.toJson()));

    controller.openProject (juce::URL (file));

    ASSERT_TRUE (test::pumpUntil ([]
                                  {
                                      return topBox().has_value();
                                  }));
    EXPECT_EQ (topBox()->title, ShellDialogBoxes::missingVideoTitle);
    EXPECT_EQ (topBox()->buttons, juce::StringArray ({ "Retrieve video", "Cancel" }));
    // Ended with result 0, the open goes no further and the player receives no call.
    answerBox (ShellDialogBoxes::missingVideoTitle, 0);
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_TRUE (player.calls.empty());
}
} // namespace
} // namespace orlavo
