/*
 * Tests the helpers of model/Random: randomInRange draws from a source that ScriptedRand replaces
 * with a scripted list and counts, shuffleVector takes a fresh seed from a replaceable seed source
 * instead of drawing from that source, and nextSeed is read from several threads at once.
 */
#include "model/Random.h"
#include "support/ScriptedRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <thread>

namespace orlavo
{
namespace
{

using test::ScriptedRand;

TEST (RandomInRange, DrawsOnlyForARealRange)
{
    // The scripted values 7, 2 and 11 are handed out in order; draws counts how many were taken.
    ScriptedRand rand ({ 7, 2, 11 });

    EXPECT_EQ (randomInRange (3, 3), 3);
    EXPECT_EQ (rand.draws, 0);

    // A lower bound above the upper returns the first argument with no draw.
    EXPECT_EQ (randomInRange (8, 5), 8);
    EXPECT_EQ (rand.draws, 0);

    // The result is lo + draw % (hi − lo + 1): 5 + 7 % 4 is 8, and −2 + 11 % 5 is −1.
    EXPECT_EQ (randomInRange (5, 8), 5 + 7 % 4);
    EXPECT_EQ (randomInRange (5, 8), 5 + 2 % 4);
    EXPECT_EQ (randomInRange (-2, 2), -2 + 11 % 5);
    EXPECT_EQ (rand.draws, 3);
}

TEST (RandomInRange, DefaultSourceStaysInRange)
{
    for (int i = 0; i < 1000; ++i)
    {
        const auto v = randomInRange (5, 8);
        EXPECT_GE (v, 5);
        EXPECT_LE (v, 8);
    }

    // The widest int32 span, whose 2^32 values do not fit in an int32, must still give a value in
    // range.
    EXPECT_GE (randomInRange (std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()),
               std::numeric_limits<int32_t>::min());
}

TEST (ShuffleVector, PermutesWithAFreshSeedAndLeavesRandAlone)
{
    ScriptedRand rand ({});
    int seeds = 0;
    // The seed source is swapped for one that counts its calls and always returns 1234, so both
    // shuffles see the same seed.
    setSeedSource ([&seeds]
                   {
                       ++seeds;
                       return 1234u;
                   });

    std::vector<int> first (20);
    std::iota (first.begin(), first.end(), 0);
    auto second = first;

    shuffleVector (first);
    shuffleVector (second);

    EXPECT_EQ (seeds, 2);
    EXPECT_EQ (first, second) << "the same seed gives the same order";
    EXPECT_EQ (rand.draws, 0);

    auto sorted = first;
    std::sort (sorted.begin(), sorted.end());
    std::vector<int> expected (20);
    std::iota (expected.begin(), expected.end(), 0);
    EXPECT_EQ (sorted, expected);

    // The default seed source is put back before the empty shuffle, which must leave the vector
    // empty.
    resetSeedSource();

    std::vector<int> empty;
    shuffleVector (empty);
    EXPECT_TRUE (empty.empty());
}

TEST (NextSeed, TheDefaultSourceServesSeveralThreadsAtOnce)
{
    // The one device kept for the process is read from workers and the message thread alike.
    constexpr int threadCount = 4;
    constexpr int seedsEach = 200;
    std::vector<std::vector<uint32_t>> seeds (threadCount);
    std::vector<std::thread> threads;

    for (auto& own : seeds)
        threads.emplace_back ([&own]
                              {
                                  for (int i = 0; i < seedsEach; ++i)
                                      own.push_back (nextSeed());
                              });

    for (auto& thread : threads)
        thread.join();

    std::set<uint32_t> distinct;

    for (const auto& own : seeds)
        distinct.insert (own.begin(), own.end());

    // At least half of the 800 seeds must differ, a loose bound that allows repeats.
    EXPECT_GT (distinct.size(), static_cast<size_t> (threadCount * seedsEach / 2));
}

TEST (ShuffleVector, EveryOrderOfThreeAppears)
{
    std::map<std::vector<int>, int> seen;

    for (int i = 0; i < 600; ++i)
    {
        std::vector<int> v { 1, 2, 3 };
        shuffleVector (v);
        ++seen[v];
    }

    // Each of the six orders is expected about 100 times in 600 shuffles; more than 40 is asked of
    // each.
    EXPECT_EQ (seen.size(), 6u);
    for (const auto& [order, count] : seen)
        EXPECT_GT (count, 40);
}

} // namespace
} // namespace orlavo
