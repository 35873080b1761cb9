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
