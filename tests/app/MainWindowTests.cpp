// The main window as the application opens it, on a real (virtual) display.
#include "app/MainWindow.h"

#include "OpenedMainWindow.h"
#include "support/MessageLoop.h"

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

TEST (MainWindow, ARestoredWindowIsBroughtWithinTheWorkAreaOnlyWhereItRunsOut)
{
    // A work area that panels leave on a 1600 x 1000 screen, and a frame with a 20-pixel title bar.
    const juce::Rectangle<int> workArea { 60, 30, 1540, 922 };
    const juce::BorderSize<int> frame { 20, 2, 2, 2 }; // top, left, bottom, right

    const struct
    {
        const char* what;
        juce::Rectangle<int> content, expected;
    } cases[] = {
        { "fits where it is", { 300, 200, 800, 600 }, { 300, 200, 800, 600 } },
        { "fills the work area exactly", { 62, 50, 1536, 900 }, { 62, 50, 1536, 900 } },
        { "the screen's size at the screen's corner", { 2, 20, 1596, 978 }, { 62, 50, 1536, 900 } },
        { "runs off the right and the bottom", { 900, 600, 800, 600 }, { 798, 350, 800, 600 } },
        { "title bar above the work area", { 300, 35, 800, 600 }, { 300, 50, 800, 600 } },
        { "left of the work area", { 0, 200, 800, 600 }, { 62, 200, 800, 600 } },
        { "taller than the work area only", { 300, 40, 800, 2000 }, { 300, 50, 800, 900 } },
        { "wider than the work area only", { -100, 200, 3000, 600 }, { 62, 200, 1536, 600 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (mainWindowContentWithin (c.content, frame, workArea), c.expected);
    }

    SCOPED_TRACE ("a work area smaller than the frame");
    EXPECT_EQ (mainWindowContentWithin ({ 0, 0, 800, 600 }, { 20, 20, 20, 20 }, { 0, 0, 10, 10 }), (juce::Rectangle<int> { 20, 20, 1, 1 }));
}

// A page that counts its paints, over the whole window.
class CountingPage final : public juce::Component
{
public:
    void paint (juce::Graphics&) override { ++paints; }

    int paints = 0;
};

// A box in a window of its own that takes the keyboard focus, and closes, over no part of the
// main window: the window system sends the main window nothing, yet it is drawn again, as it is
// whenever a chooser or a box over it closes.
TEST (MainWindow, IsDrawnAgainWhenTheFocusComesBackFromAnotherWindowThatClosed)
{
    OpenedMainWindow opened;
    auto& window = *opened.window;
    CountingPage page;
    window.getMainComponent().addAndMakeVisible (page);
    page.setBounds (window.getMainComponent().getLocalBounds());
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return page.paints > 0;
                                  }));

    auto box = std::make_unique<juce::TextEditor>();
    box->setBounds (window.getScreenBounds().getRight() + 100, 0, 200, 50);
    box->addToDesktop (0);
    box->setVisible (true);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      box->grabKeyboardFocus();
                                      return box->hasKeyboardFocus (true);
                                  }));
    ASSERT_TRUE (test::deliverPostedMessages());

    const auto before = page.paints;
    box.reset();
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      return page.paints > before;
                                  }));
}

} // namespace
} // namespace orlavo
