/*
 * Tests AssetLibrary against catalogues built by the testcatalogue helpers. It covers what the
 * library holds before any catalogue, which package is current, which samples a look-up can reach,
 * how shuffling and look-ups draw seeds, and that sample addresses stay valid after a new
 * catalogue. The shuffle test installs its own seed source through the free function
 * setSeedSource, so it must call resetSeedSource before it ends.
 */
#include "model/AssetLibrary.h"
#include "model/Random.h"
#include "support/ScriptedRand.h"
#include "support/TestCatalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace orlavo
{
namespace
{

namespace tc = testcatalogue;

TEST (AssetLibrary, EmptyBeforeTheFirstCatalogue)
{
    AssetLibrary library;
    EXPECT_EQ (library.getPackages(), nullptr);
    EXPECT_EQ (library.getCurrentPackage(), nullptr);
    EXPECT_EQ (library.findSampleById (1), nullptr);
    EXPECT_TRUE (library.shuffledSamples().empty());
    EXPECT_EQ (library.findPackageById (3), nullptr);
}

TEST (AssetLibrary, CatalogueAttachesSamplesAndSelectsNothing)
{
    AssetLibrary library;
    // Sample 2 names package 8, which is not in the list, so only a.wav attaches to package 3.
    tc::fill (library, { tc::package (3, "Calm") }, { tc::sample (1, 3, "a.wav"), tc::sample (2, 8, "b.wav") });

    ASSERT_NE (library.getPackages(), nullptr);
    ASSERT_EQ (library.getPackages()->size(), 1u);
    EXPECT_EQ (library.getCurrentPackage(), nullptr);
    ASSERT_EQ (library.getPackages()->at (0).samples.size(), 1u);
    EXPECT_EQ (library.getPackages()->at (0).samples[0]->name, "a.wav");
}

TEST (AssetLibrary, CurrentPackageAndLookups)
{
    AssetLibrary library;
    tc::fillStandard (library);

    // fillStandard leaves a current package, unlike fill.
    auto* calm = library.getCurrentPackage();
    ASSERT_NE (calm, nullptr);
    EXPECT_EQ (calm->name, "Calm");

    auto* bold = library.findPackageById (4);
    library.setCurrentPackage (bold);
    EXPECT_EQ (library.getCurrentPackage(), bold);

    Package stranger;
    library.setCurrentPackage (&stranger);
    EXPECT_EQ (library.getCurrentPackage(), bold) << "a package outside the list is ignored";

    library.setCurrentPackage (calm);
    ASSERT_NE (library.findSampleById (3), nullptr);
    EXPECT_EQ (library.findSampleById (3)->name, "crash3.wav");
    EXPECT_EQ (library.findSampleById (7), nullptr) << "only the current package is searched";
    EXPECT_EQ (library.findSampleById (5), nullptr);
    EXPECT_EQ (library.findSampleById (-1), nullptr) << "the sonic logo (id -1) is not among the samples";

    library.setCurrentPackage (nullptr);
    EXPECT_EQ (library.findSampleById (3), nullptr);
}

TEST (AssetLibrary, LastPackageWinsForASharedId)
{
    AssetLibrary library;
    tc::fill (library, { tc::package (3, "First"), tc::package (3, "Second") }, {});
    ASSERT_NE (library.findPackageById (3), nullptr);
    EXPECT_EQ (library.findPackageById (3)->name, "Second");
}

TEST (AssetLibrary, ShuffledSamplesIsAPermutationAndLeavesTheListAlone)
{
    AssetLibrary library;
    tc::fillStandard (library);
    const auto original = library.getCurrentPackage()->samples;

    // Each shuffle takes the next seed (1, 2, 3 …), so the 20 shuffles need not repeat. Sorting
    // both pointer lists checks that the same samples come back, each one once.
    auto seed = 1u;
    setSeedSource ([&seed]
                   {
                       return seed++;
                   });
    bool someOtherOrder = false;

    for (int i = 0; i < 20; ++i)
    {
        auto shuffled = library.shuffledSamples();
        someOtherOrder = someOtherOrder || shuffled != original;
        std::sort (shuffled.begin(), shuffled.end());
        auto sorted = original;
        std::sort (sorted.begin(), sorted.end());
        EXPECT_EQ (shuffled, sorted);
    }

    // The reset comes before the expectations that follow, and no ASSERT in the loop can skip it,
    // so later tests never inherit this seed source.
    resetSeedSource();
    EXPECT_TRUE (someOtherOrder);
    EXPECT_EQ (library.getCurrentPackage()->samples, original);
}

TEST (AssetLibrary, ALookUpTakesOneSeedAndNoRandValueAndPicksAmongSamplesSharingTheId)
{
    // What the arrangement draws after a project read depends on these: every look-up with a
    // current package takes exactly one seed, found or not, and leaves the rand sequence alone.
    AssetLibrary library;
    // Three samples share id 2, so a look-up of 2 must choose among them, while id 1 is unique and
    // id 9 is absent.
    tc::fill (library, { tc::package (3, "Calm") },
              { tc::sample (1, 3, "a.wav"), tc::sample (2, 3, "b.wav"), tc::sample (2, 3, "c.wav"), tc::sample (2, 3, "d.wav") });
    library.setCurrentPackage (library.findPackageById (3));

    test::ScriptedRand rand ({});
    test::CountingSeeds seeds;
    std::set<std::string> picked;

    // 60 rounds of three look-ups give 180 seeds, one per look-up, the failed look-up of 9
    // included. 60 picks among the three samples that share id 2 must reach all three.
    for (int i = 0; i < 60; ++i)
    {
        auto* shared = library.findSampleById (2);
        ASSERT_NE (shared, nullptr);
        picked.insert (shared->name);
        EXPECT_EQ (library.findSampleById (1)->name, "a.wav");
        EXPECT_EQ (library.findSampleById (9), nullptr);
    }

    EXPECT_EQ (seeds.count, 180);
    EXPECT_EQ (rand.draws, 0);
    EXPECT_EQ (picked, (std::set<std::string> { "b.wav", "c.wav", "d.wav" }));

    // With no current package a look-up returns nullptr without drawing a seed.
    library.setCurrentPackage (nullptr);
    EXPECT_EQ (library.findSampleById (2), nullptr);
    EXPECT_EQ (seeds.count, 180) << "no package, no draw";
}

TEST (AssetLibrary, SampleAddressesOutliveLaterCatalogues)
{
    AssetLibrary library;
    tc::fillStandard (library);
    auto* kept = library.findSampleById (1);
    ASSERT_NE (kept, nullptr);

    tc::fill (library, { tc::package (5, "New") }, {});
    // Clearing the package list after a second catalogue drops every package that held the sample,
    // yet the address taken before must still read.
    library.getPackages()->clear();

    EXPECT_EQ (kept->name, "drums1.wav"); // still owned by the library (ASan checks the read)
}

} // namespace
} // namespace orlavo
