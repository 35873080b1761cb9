#include "model/Random.h"

#include <cstdlib>

namespace orlavo
{

namespace
{
RandSource& randSource()
{
    static RandSource source = []
    {
        return std::rand();
    };
    return source;
}

SeedSource& seedSource()
{
    static SeedSource source = []
    {
        return static_cast<uint32_t> (std::random_device {}());
    };
    return source;
}
} // namespace

int nextRand()
{
    return randSource()();
}

void setRandSource (RandSource source)
{
    randSource() = std::move (source);
}

void resetRandSource()
{
    randSource() = []
    {
        return std::rand();
    };
}

uint32_t nextSeed()
{
    return seedSource()();
}

void setSeedSource (SeedSource source)
{
    seedSource() = std::move (source);
}

void resetSeedSource()
{
    seedSource() = []
    {
        return static_cast<uint32_t> (std::random_device {}());
    };
}

int32_t randomInRange (int32_t a, int32_t b)
{
    if (! (a < b))
        return a;

    // The span is taken in 64 bits so that no range overflows.
    const auto span = static_cast<int64_t> (b) - a + 1;
    const auto r = static_cast<int64_t> (nextRand());
    return static_cast<int32_t> (a + ((r % span) + span) % span);
}

} // namespace orlavo
