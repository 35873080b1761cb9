/*
 * Tests where the video chooser starts and how a Page relays a chooser's answer. The first test
 * creates and removes a Desktop entry under home to see the start folder switch. The second gives
 * a page a scripted chooser and checks that answers arrive through the message loop and stop once
 * the page is gone.
 */
#include "support/MessageLoop.h"
#include "support/ScriptedVideoFileChooser.h"
#include "ui/pages/Page.h"
#include "ui/pages/VideoFileChooser.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

// The tests run with HOME in a fresh temporary folder and no user-dirs file, so the desktop
// folder is $HOME/Desktop.
TEST (VideoFileChooser, OpensOnTheDesktopOnlyWhenThereIsOne)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto desktop = home.getChildFile ("Desktop");
    // Each case starts with no Desktop entry, and the last step removes the folder again.
    ASSERT_FALSE (desktop.exists());

    EXPECT_EQ (videoChooserStartFolder(), home);

    // A plain file named Desktop is not a folder, so the chooser still starts at home.
    ASSERT_TRUE (desktop.replaceWithText ("a file where the folder would be"));
    EXPECT_EQ (videoChooserStartFolder(), home);
    ASSERT_TRUE (desktop.deleteFile());

    ASSERT_TRUE (desktop.createDirectory());
    EXPECT_EQ (videoChooserStartFolder(), desktop);
    EXPECT_TRUE (desktop.deleteRecursively());
}

} // namespace
} // namespace orlavo

namespace orlavo
{
namespace
{

TEST (VideoFileChooser, APageHandsOnTheChoosersAnswerUnlessItIsGone)
{
    const juce::File clip ("/videos/clip.mp4");
    std::vector<juce::File> received;
    auto record = [&received] (const juce::File& chosen)
    {
        received.push_back (chosen);
    };

    {
        Page page (nullptr, nullptr);
        auto chooser = std::make_unique<test::ScriptedVideoFileChooser> (std::deque<juce::File> { clip });
        // A raw pointer is kept so requests can still be counted after ownership moves into the
        // page.
        auto* scripted = chooser.get();
        page.setVideoFileChooser (std::move (chooser));

        page.chooseVideoFile (record);
        EXPECT_TRUE (received.empty()) << "the answer comes later, through the message loop";
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return received.size() == 1;
                                      }));
        EXPECT_EQ (received[0], clip);

        // A cancelled dialog answers with no file.
        page.chooseVideoFile (record);
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return received.size() == 2;
                                      }));
        // The script lists only the clip, and the second answer is an empty File.
        EXPECT_EQ (received[1], juce::File());
        EXPECT_EQ (scripted->requests, 2);

        // The page goes before the answer arrives.
        page.chooseVideoFile (record);
    }

    // The third request's answer, if delivered, must not reach the callback of a destroyed page.
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (received.size(), 2u);
}

} // namespace
} // namespace orlavo
