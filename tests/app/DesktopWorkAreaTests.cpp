// The desktop's work area as the window manager reports it, on a real (virtual) display without a
// window manager; the window manager's own tests are in MainWindowFrameTests.cpp.
#include "app/DesktopWorkArea.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

namespace orlavo
{
namespace
{

TEST (DesktopWorkArea, TheReportedWorkAreaNarrowsTheDisplayWhereTheyOverlap)
{
    const juce::Rectangle<int> screen { 0, 0, 1600, 1000 };

    const struct
    {
        const char* what;
        juce::Rectangle<int> display;
        std::optional<juce::Rectangle<int>> reported;
        juce::Rectangle<int> usable;
    } cases[] = {
        { "no window manager", screen, std::nullopt, screen },
        { "panels at the top, the bottom and the left", screen, juce::Rectangle<int> { 60, 30, 1540, 922 }, { 60, 30, 1540, 922 } },
        { "no panel", screen, screen, screen },
        { "a desktop over two monitors, the main one on the left", screen, juce::Rectangle<int> { 0, 30, 3520, 1050 }, { 0, 30, 1600, 970 } },
        { "the main monitor on the right of another", { 1920, 0, 1600, 1000 }, juce::Rectangle<int> { 0, 30, 3520, 1050 }, { 1920, 30, 1600, 970 } },
        { "a work area off the display", screen, juce::Rectangle<int> { 2000, 0, 800, 600 }, screen },
        { "an empty work area", screen, juce::Rectangle<int> {}, screen },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (usableDisplayArea (c.display, c.reported), c.usable);
    }
}

// Without a window manager the display's whole area is used, as the framework reports it; the work
// area an ended window manager left on the root window is not taken for a panel.
TEST (DesktopWorkArea, WithoutAWindowManagerTheMainDisplayIsUsedWhole)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr) << "needs a display";
    const auto userArea = display->userArea;

    EXPECT_FALSE (windowManagerWorkArea().has_value());
    EXPECT_EQ (mainDisplayWorkArea(), userArea);

    auto* connection = XOpenDisplay (nullptr);
    ASSERT_NE (connection, nullptr);
    const auto root = DefaultRootWindow (connection);
    const auto workArea = XInternAtom (connection, "_NET_WORKAREA", False);
    const long leftBehind[] = { 60, 30, 200, 200 };
    XChangeProperty (connection, root, workArea, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (leftBehind), 4);
    XSync (connection, False);

    EXPECT_FALSE (windowManagerWorkArea().has_value()) << "a work area left behind by a window manager that ended";
    EXPECT_EQ (mainDisplayWorkArea(), userArea);

    XDeleteProperty (connection, root, workArea);
    XCloseDisplay (connection);
}

} // namespace
} // namespace orlavo
