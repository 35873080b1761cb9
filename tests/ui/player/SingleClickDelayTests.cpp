// Telling a single click from the first click of a double click, as plain logic over given times.
#include "ui/player/SingleClickDelay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlavo
{
namespace
{

TEST (SingleClickDelay, AClickIsHandedOutOnceItsIntervalPassedUnlessADoubleClickOrAnotherGestureCame)
{
    // Each step: 'c' a click, 'd' a double click, 'x' another gesture, 't' asking whether a click is
    // due; at the time given. The result lists the times at which a click was handed out.
    struct Step
    {
        char what;
        int64_t at;
    };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<int64_t> handedOut;
    };

    const Case cases[] {
        { "nothing held", { { 't', 0 }, { 't', 10000 } }, {} },
        { "a click, once its interval has passed", { { 'c', 100 }, { 't', 100 }, { 't', 499 }, { 't', 500 }, { 't', 900 } }, { 500 } },
        { "a click asked for late", { { 'c', 100 }, { 't', 5000 } }, { 5000 } },
        { "a double click drops the click", { { 'c', 100 }, { 'c', 250 }, { 'd', 250 }, { 't', 1000 } }, {} },
        { "another gesture drops the click", { { 'c', 100 }, { 'x', 200 }, { 't', 1000 } }, {} },
        { "a later click restarts the interval", { { 'c', 100 }, { 'c', 300 }, { 't', 500 }, { 't', 700 } }, { 700 } },
        { "a click after a double click", { { 'c', 0 }, { 'd', 100 }, { 'c', 1000 }, { 't', 1399 }, { 't', 1400 } }, { 1400 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SingleClickDelay delay (400);
        std::vector<int64_t> handedOut;

        for (const auto& step : c.steps)
        {
            if (step.what == 'c')
                delay.clicked (step.at);
            else if (step.what == 'd')
                delay.doubleClicked();
            else if (step.what == 'x')
                delay.cancel();
            else if (delay.takeDueClick (step.at))
                handedOut.push_back (step.at);
        }

        EXPECT_EQ (handedOut, c.handedOut);

        // Whatever was held has been handed out or dropped by then.
        EXPECT_FALSE (delay.takeDueClick (100000));
    }
}

} // namespace
} // namespace orlavo
