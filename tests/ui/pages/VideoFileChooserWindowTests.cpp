// The system's video chooser as the framework shows it without a desktop dialog, in a real window
// (run under a virtual display).
#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"
#include "ui/pages/VideoFileChooser.h"

#include <gtest/gtest.h>

#include <optional>

namespace orlavo
{
namespace
{

// Depth-first search that checks the component itself before its children and returns the first
// FileBrowserComponent it meets, or nullptr when the whole tree holds none.
juce::FileBrowserComponent* findBrowser (juce::Component& parent)
{
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&parent))
        return browser;

    for (auto* child : parent.getChildren())
        if (auto* found = findBrowser (*child))
            return found;

    return nullptr;
}

// The chooser is driven twice through the real modal box: first cancelled, then confirmed on a
// file. record appends every answer, so the size of answers shows how many times the chooser
// replied.
TEST (VideoFileChooserWindow, OpensOnTheDesktopAndAnswersOnceWithTheChoiceOrNothing)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());
    const auto clip = desktop.getChildFile ("clip.mp4");
    // Only the file's name and place matter to the browser, so plain text in a file named clip.mp4
    // is enough.
    ASSERT_TRUE (clip.replaceWithText ("not really a video"));

    SystemVideoFileChooser chooser (false);
    std::vector<juce::File> answers;
    auto record = [&answers] (const juce::File& chosen)
    {
        answers.push_back (chosen);
    };

    // Cancelled: no file. A second request while the box is open is ignored.
    chooser.chooseVideo (record);
    // The box appears only once the message loop has run, so the loop is pumped until the box
    // exists and shows.
    ASSERT_TRUE (test::pumpUntil ([]
                                  {
                                      return test::openFileChooserBox() != nullptr && test::openFileChooserBox()->isShowing();
                                  }));
    EXPECT_EQ (test::openFileChooserBox()->getName(), "Open video file...");
    // This request comes while the box is still showing. The later checks, one answer after
    // cancelling and two in all, show that it added no reply.
    chooser.chooseVideo (record);
    ASSERT_NE (findBrowser (*test::openFileChooserBox()), nullptr);
    // The browser starts in the Desktop folder made above.
    EXPECT_EQ (findBrowser (*test::openFileChooserBox())->getRoot(), desktop);
    // Leaving the modal state with result 0 counts as a cancel, which answers with an empty
    // juce::File.
    test::openFileChooserBox()->exitModalState (0);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return answers.size() == 1;
                                  }));
    EXPECT_EQ (answers[0], juce::File());

    // Chosen: the file.
    chooser.chooseVideo (record);
    ASSERT_TRUE (test::pumpUntil ([]
                                  {
                                      return test::openFileChooserBox() != nullptr && test::openFileChooserBox()->isShowing();
                                  }));
    // Typing the name into the browser's file name box makes the Open button choose clip.mp4 in
    // the Desktop root.
    findBrowser (*test::openFileChooserBox())->setFileName ("clip.mp4");
    auto* open = test::findButton (*test::openFileChooserBox(), "Open");
    ASSERT_NE (open, nullptr);
    open->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return answers.size() == 2;
                                  }));
    EXPECT_EQ (answers[1], clip);

    // Any messages still posted are delivered, so a late or repeated reply would show up in the
    // count checked below.
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (answers.size(), 2u);
    // An earlier failed ASSERT returns from the test before this line runs.
    desktop.deleteRecursively();
}

} // namespace
} // namespace orlavo
