// The component base shows a list of children in list order and keeps the framework's own
// single-child forms.
#include "ui/ComponentBase.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

struct Panel final : public ComponentBase
{
    juce::Component first, second, third;
};

TEST (ComponentBase, ListedChildrenBecomeVisibleInListOrderSkippingNull)
{
    Panel panel;
    juce::Component earlier;
    panel.addChildComponent (earlier);

    panel.addAndMakeVisible ({ &panel.second, nullptr, &panel.first });

    ASSERT_EQ (panel.getNumChildComponents(), 3);
    EXPECT_EQ (panel.getChildComponent (0), &earlier);
    EXPECT_EQ (panel.getChildComponent (1), &panel.second);
    EXPECT_EQ (panel.getChildComponent (2), &panel.first); // the last listed is on top
    EXPECT_TRUE (panel.second.isVisible());
    EXPECT_TRUE (panel.first.isVisible());
    EXPECT_FALSE (earlier.isVisible());
}

TEST (ComponentBase, TheFrameworksSingleChildFormsStayUsable)
{
    Panel panel;
    panel.addAndMakeVisible ({ &panel.first });
    panel.addAndMakeVisible (panel.second, 0);
    panel.addAndMakeVisible (&panel.third, 0);

    ASSERT_EQ (panel.getNumChildComponents(), 3);
    EXPECT_EQ (panel.getChildComponent (0), &panel.third);
    EXPECT_EQ (panel.getChildComponent (1), &panel.second);
    EXPECT_EQ (panel.getChildComponent (2), &panel.first);
    EXPECT_TRUE (panel.second.isVisible());
    EXPECT_TRUE (panel.third.isVisible());
}

} // namespace
} // namespace orlavo
