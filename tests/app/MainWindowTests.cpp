// The main window as the application opens it, on a real (virtual) display.
#include "app/MainWindow.h"

#include "OpenedMainWindow.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using test::OpenedMainWindow;

TEST (MainWindow, OpensOnTheDisplayTitledWithTheNameAndVersion)
{
    EXPECT_EQ (mainWindowTitle ("Orlavo"), "Orlavo - v1.1.11");

    OpenedMainWindow opened;
    auto& window = *opened.window;
    EXPECT_EQ (window.getName(), "Orlavo - v1.1.11");
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    ASSERT_NE (window.getPeer(), nullptr) << "no window was opened on the display";
    EXPECT_TRUE (window.isShowing());
    EXPECT_TRUE (window.isOnDesktop());
}

TEST (MainWindow, TheContentLeavesRoomForTheFrameInTheWorkArea)
{
    const struct
    {
        juce::Rectangle<int> workArea;
        juce::BorderSize<int> frame; // top, left, bottom, right
        juce::Rectangle<int> content;
    } cases[] = {
        { { 0, 0, 1600, 1000 }, { 20, 0, 0, 0 }, { 0, 20, 1600, 980 } },
        { { 0, 0, 1600, 1000 }, { 23, 1, 4, 1 }, { 1, 23, 1598, 973 } },
        { { 0, 30, 1600, 970 }, { 20, 2, 2, 2 }, { 2, 50, 1596, 948 } },
        { { 0, 0, 1440, 900 }, {}, { 0, 0, 1440, 900 } },
        { { 0, 0, 10, 10 }, { 20, 20, 20, 20 }, { 20, 20, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.workArea.toString() + " less " + juce::String (c.frame.getTop()) + " " + juce::String (c.frame.getLeft()) + " "
                      + juce::String (c.frame.getBottom()) + " " + juce::String (c.frame.getRight()));
        EXPECT_EQ (mainWindowContentArea (c.workArea, c.frame), c.content);
    }
}

} // namespace
} // namespace orlavo
