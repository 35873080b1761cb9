// The synthetic mouse under a real (virtual) display, where the framework also talks to the
// window system for every mouse event: components off the desktop and in a real window.
#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace orlavo::test
{
namespace
{
// A button with a pointing-hand cursor beside a slider, as on a page: the pointer moving
// between them changes the cursor the framework shows.
struct Page final : public juce::Component
{
    Page()
    {
        addAndMakeVisible (button);
        addAndMakeVisible (slider);
        button.setBounds (10, 10, 80, 30);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button.onClick = [this]
        {
            ++clicks;
        };
        slider.setBounds (10, 60, 200, 20);
        slider.setRange (0.0, 100.0);
        setSize (220, 90);
    }

    juce::TextButton button { "Play" };
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    int clicks = 0;
};

TEST (TestMouseUnderADisplay, DrivesComponentsOffTheDesktopAndInAWindow)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "runs under a display (xvfb-run)";

    for (const bool inWindow : { false, true })
    {
        SCOPED_TRACE (inWindow ? "in a real window" : "off the desktop");
        Page page;

        if (inWindow)
        {
            page.addToDesktop (0);
            page.setVisible (true);
        }

        {
            TestMouse mouse (page.button);
            mouse.enter ({ 40.0f, 15.0f });
            mouse.move ({ 41.0f, 15.0f });
            EXPECT_TRUE (page.button.isOver());
            mouse.click ({ 41.0f, 15.0f });
            mouse.exit ({ 300.0f, 15.0f });
            EXPECT_FALSE (page.button.isOver());
        }

        {
            TestMouse mouse (page.slider);
            mouse.press ({ 10.0f, 10.0f });
            mouse.drag ({ 100.0f, 10.0f });
            mouse.drag ({ 400.0f, 10.0f });
            mouse.release ({ 400.0f, 10.0f });
        }

        // The display has answered every request the events made (a failed one would have
        // ended the process by now), and the posted messages have run.
        juce::Desktop::getInstance().getMousePosition();
        EXPECT_TRUE (deliverPostedMessages());

        EXPECT_EQ (page.clicks, 1);
        EXPECT_EQ (page.slider.getValue(), 100.0);
        EXPECT_EQ (page.isOnDesktop(), inWindow);
        EXPECT_EQ (page.getParentComponent(), nullptr);

        if (inWindow)
            page.removeFromDesktop();
    }
}
} // namespace
} // namespace orlavo::test
