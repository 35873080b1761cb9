#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace orlavo
{

// The arrangement's two random sources sit behind these seams so that tests can script them.
// Production uses the C library's rand (never seeded) and the operating system's random source.
// They are replaced only by tests, before any worker thread runs.
using RandSource = std::function<int()>;
using SeedSource = std::function<uint32_t()>;

// The current rand source; the default is std::rand.
int nextRand();
void setRandSource (RandSource source);
void resetRandSource();

// One 32-bit seed; the default reads one std::random_device kept for the process. Any thread.
uint32_t nextSeed();
void setSeedSource (SeedSource source);
void resetSeedSource();

// a + (r mod (b − a + 1)) with r the next rand value when a < b; otherwise a, drawing nothing.
int32_t randomInRange (int32_t a, int32_t b);

// Puts the list into a uniformly random order with a freshly seeded MT19937 (Fisher–Yates).
// The rand sequence is not touched.
// The seed is taken even for a list of fewer than two, which no generator would change: the
// seeds that follow stay the ones they always were.
template <typename T>
void shuffleVector (std::vector<T>& list)
{
    const auto seed = nextSeed();

    if (list.size() < 2)
        return;

    std::mt19937 generator (seed);
    std::shuffle (list.begin(), list.end(), generator);
}

} // namespace orlavo
