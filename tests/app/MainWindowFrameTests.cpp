// The main window under a real window manager (openbox) on a virtual display: its frame, and the
// choosers over it. Each test starts the window manager for its own process; the framework does
// not take a window manager that starts after it has opened windows without one, so these tests
// live in an executable of their own.
#include "app/MainWindow.h"

#include "OpenedMainWindow.h"
#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"
#include "support/WindowManagerProcess.h"
#include "support/WindowOnScreen.h"
#include "support/XTestInput.h"
#include "ui/pages/VideoFileChooser.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using test::OpenedMainWindow;

// Under a window manager that frames the window with a title bar, reported only once the window
// is on screen: the whole window, frame included, fills the work area and nothing of it lies
// beyond the screen.
TEST (MainWindowUnderAWindowManager, TheWholeWindowWithItsFrameFitsTheWorkArea)
{
    test::WindowManagerProcess manager;
    ASSERT_TRUE (manager.isRunning()) << manager.describe();

    OpenedMainWindow opened;
    auto& window = *opened.window;
    ASSERT_NE (window.getPeer(), nullptr);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return ! window.isWaitingForFrame();
                                  }));

    const auto frame = window.getPeer()->getFrameSizeIfPresent();
    EXPECT_TRUE (frame && frame->getTop() > 0) << "a title bar; the window is " << window.getScreenBounds().toString() << " in "
                                               << test::outerWindowBounds (*window.getPeer()).toString();

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto workArea = displays.logicalToPhysical (displays.getPrimaryDisplay()->userArea);
    const auto fits = test::pumpUntil ([&]
                                       {
                                           return test::outerWindowBounds (*window.getPeer()) == workArea;
                                       });
    EXPECT_TRUE (fits) << "the window with its frame is " << test::outerWindowBounds (*window.getPeer()).toString() << ", the work area " << workArea.toString();
}

// A desktop with panels at its edges, as openbox's screen margins make them: the window with its
// frame, by the window manager's own figures, fills the work area the window manager publishes at
// start, and lies within it after a maximise and a restore, also when a panel came or went while
// the window was maximised (it comes back to the size it had before).
TEST (MainWindowUnderAWindowManager, TheWindowWithItsFrameStaysWithinTheWorkAreaThatPanelsLeave)
{
    using Margins = test::WindowManagerProcess::Margins;
    const Margins panels { 30, 48, 60, 0 }; // top, bottom, left, right
    const Margins none {};

    // Long enough for a loaded machine; a window that never fits fails within the test's time.
    constexpr int settleMs = 30000;

    test::WindowManagerProcess manager (panels);
    ASSERT_TRUE (manager.isRunning()) << manager.describe();
    test::XTestInput input;
    ASSERT_TRUE (input.isAvailable());

    const struct
    {
        const char* what;
        Margins atStart, whileMaximised;
    } cases[] = {
        { "panels from the start", panels, panels },
        { "panels that appear while the window is maximised", none, panels },
        { "panels that go while the window is maximised", panels, none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (manager.setMargins (c.atStart));

        OpenedMainWindow opened;
        auto& window = *opened.window;
        ASSERT_NE (window.getPeer(), nullptr);
        auto& peer = *window.getPeer();

        // The pointer rests over the window and moves a little now and then, as a user's does
        // around a click on the title bar. The framework reads the window system's events only
        // when more arrive, so a display where nothing else happens could hold the window's own
        // configure events back.
        int steps = 0;
        const auto settle = [&] (const std::function<bool()>& condition)
        {
            return test::pumpUntil ([&]
                                    {
                                        if (++steps % 25 == 0)
                                            input.moveTo (window.getScreenBounds().getCentre().translated ((steps / 25) % 2, 0));

                                        return condition();
                                    },
                                    settleMs);
        };

        const auto framed = [&peer]
        {
            return test::WindowManagerProcess::framedWindowBounds (peer);
        };
        const auto describe = [&]
        {
            return "the window with its frame is " + framed().toString() + ", the work area " + test::WindowManagerProcess::publishedWorkArea().toString();
        };

        ASSERT_TRUE (settle ([&]
                             {
                                 return ! window.isWaitingForFrame();
                             }));
        const auto fills = settle ([&]
                                   {
                                       return framed() == test::WindowManagerProcess::publishedWorkArea();
                                   });
        EXPECT_TRUE (fills) << "at start: " << describe();

        ASSERT_TRUE (manager.setMaximised (peer, true));
        ASSERT_TRUE (manager.setMargins (c.whileMaximised));
        const auto maximised = settle ([&]
                                       {
                                           return framed() == test::WindowManagerProcess::publishedWorkArea();
                                       });
        EXPECT_TRUE (maximised) << "maximised: " << describe();

        ASSERT_TRUE (manager.setMaximised (peer, false));
        const auto within = settle ([&]
                                    {
                                        return ! framed().isEmpty() && test::WindowManagerProcess::publishedWorkArea().contains (framed());
                                    });
        EXPECT_TRUE (within) << "restored: " << describe();
    }
}

// A page that fills itself with one colour, over the whole window.
class PlainPage final : public juce::Component
{
public:
    PlainPage() { setOpaque (true); }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

    const juce::Colour colour { 0xff20c040 };
};

// The pixels in the area (the window's own coordinates) that the screen does not show in the colour.
int pixelsOtherThan (juce::Component& window, juce::Rectangle<int> area, juce::Colour colour)
{
    const auto image = test::windowPixels (*window.getPeer());

    if (! image.isValid())
        return area.getWidth() * area.getHeight();

    int other = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            other += image.getPixelAt (x, y).getARGB() != colour.getARGB() ? 1 : 0;

    return other;
}

// The framework's own chooser over the main window under a window manager, closed with Escape
// as a user does, or with its Cancel button: the screen shows the page again where the chooser
// was, with nothing of the chooser left.
TEST (MainWindowUnderAWindowManager, AChooserClosedWithEscapeOrCancelLeavesThePageDrawnAgain)
{
    test::WindowManagerProcess manager;
    ASSERT_TRUE (manager.isRunning()) << manager.describe();
    test::XTestInput input;
    ASSERT_TRUE (input.isAvailable());

    OpenedMainWindow opened;
    auto& window = *opened.window;
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return ! window.isWaitingForFrame();
                                  }));
    PlainPage page;
    window.getMainComponent().addAndMakeVisible (page);
    page.setBounds (window.getMainComponent().getLocalBounds());
    page.toFront (false);

    const auto desktop = opened.work.getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());

    for (const auto escape : { true, false })
    {
        SCOPED_TRACE (escape ? "Escape" : "Cancel");
        SystemVideoFileChooser chooser (false);
        int answers = 0;
        chooser.chooseVideo ([&answers] (const juce::File&)
                             {
                                 ++answers;
                             });
        ASSERT_TRUE (test::pumpUntil ([]
                                      {
                                          return test::openFileChooserBox() != nullptr && test::openFileChooserBox()->getPeer() != nullptr
                                                 && test::openFileChooserBox()->getPeer()->isFocused();
                                      }));

        // Where the chooser lies over the window, once the screen shows it there.
        const auto over = window.getLocalArea (nullptr, test::openFileChooserBox()->getScreenBounds()).getIntersection (window.getLocalBounds());
        ASSERT_FALSE (over.isEmpty());
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return pixelsOtherThan (window, over, page.colour) > over.getWidth() * over.getHeight() / 2;
                                      }));

        if (escape)
        {
            input.press (test::XTestInput::Key::escape);
        }
        else
        {
            auto* cancel = test::findButton (*test::openFileChooserBox(), "Cancel");
            ASSERT_NE (cancel, nullptr);
            input.click (cancel->getScreenBounds().getCentre());
        }

        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return answers == 1;
                                      }));
        const auto drawnAgain = test::pumpUntil ([&]
                                                 {
                                                     return pixelsOtherThan (window, over, page.colour) == 0;
                                                 });
        EXPECT_TRUE (drawnAgain) << pixelsOtherThan (window, over, page.colour) << " pixels of the closed chooser remain";
    }
}

} // namespace
} // namespace orlavo
