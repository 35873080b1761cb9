#pragma once

#include "model/Random.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <deque>
#include <optional>

namespace orlavo::test
{

// Replaces the rand source of the arrangement's random helpers with a script for one test, and
// counts the draws; the destructor puts the real source back.
//
// A draw beyond the script fails the test (and gives 0): a test that draws more than it
// scripted depends on values it never chose. A test that means to draw on names the value
// every later draw gives.
class ScriptedRand
{
public:
    explicit ScriptedRand (std::deque<int> values)
        : script (std::move (values))
    {
        install();
    }

    ScriptedRand (std::deque<int> values, int valueAfterScript)
        : script (std::move (values)),
          afterScript (valueAfterScript)
    {
        install();
    }

    ~ScriptedRand() { resetRandSource(); }

    std::deque<int> script;
    int draws = 0;

private:
    void install()
    {
        setRandSource ([this]
                       {
                           ++draws;

                           if (! script.empty())
                           {
                               const auto value = script.front();
                               script.pop_front();
                               return value;
                           }

                           if (afterScript.has_value())
                               return *afterScript;

                           ADD_FAILURE() << "rand drawn " << draws << " times, beyond its script";
                           return 0;
                       });
    }

    std::optional<int> afterScript;

    JUCE_DECLARE_NON_COPYABLE (ScriptedRand)
};

// Counts the seeds taken, which is the number of shuffles. The seeds themselves run 1, 2, 3...
// so the shuffles are repeatable. The destructor puts the real source back.
class CountingSeeds
{
public:
    CountingSeeds()
    {
        setSeedSource ([this]
                       {
                           return static_cast<uint32_t> (++count);
                       });
    }

    ~CountingSeeds() { resetSeedSource(); }

    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (CountingSeeds)
};

} // namespace orlavo::test
