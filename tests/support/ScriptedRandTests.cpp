#include "support/ScriptedRand.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace orlavo::test
{
namespace
{
TEST (ScriptedRand, GivesItsScriptThenTheNamedValueOrAFailure)
{
    {
        ScriptedRand rand ({ 4, 9 }, 7);
        EXPECT_EQ (nextRand(), 4);
        EXPECT_EQ (nextRand(), 9);
        EXPECT_EQ (nextRand(), 7);
        EXPECT_EQ (nextRand(), 7);
        EXPECT_EQ (rand.draws, 4);
    }

    EXPECT_NONFATAL_FAILURE (
        {
            ScriptedRand rand ({ 4 });
            nextRand();
            nextRand();
        },
        "beyond its script");

    // The real source is back: it does not repeat one value for long.
    const auto first = nextRand();
    bool varies = false;

    for (int i = 0; i < 100 && ! varies; ++i)
        varies = nextRand() != first;

    EXPECT_TRUE (varies);
}
} // namespace
} // namespace orlavo::test
