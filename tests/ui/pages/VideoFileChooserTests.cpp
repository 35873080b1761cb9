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
    ASSERT_FALSE (desktop.exists());

    EXPECT_EQ (videoChooserStartFolder(), home);

    ASSERT_TRUE (desktop.replaceWithText ("a file where the folder would be"));
    EXPECT_EQ (videoChooserStartFolder(), home);
    ASSERT_TRUE (desktop.deleteFile());

    ASSERT_TRUE (desktop.createDirectory());
    EXPECT_EQ (videoChooserStartFolder(), desktop);
    EXPECT_TRUE (desktop.deleteRecursively());
}

} // namespace
} // namespace orlavo
