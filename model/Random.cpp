#include "model/Random.h"

#include <cstdlib>
#include <mutex>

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

// The operating system's random source, opened once for the process: opening it costs far more
// than a read (tens of microseconds), and a project read takes a seed per sample id it names.
// The standard does not promise that one device may be read from two threads at once, so reads
// are serialised.
uint32_t readSeedDevice()
{
    static std::mutex lock;
    static std::random_device device;
    const std::lock_guard<std::mutex> guard (lock);
    return static_cast<uint32_t> (device());
}

SeedSource& seedSource()
{
    static SeedSource source = readSeedDevice;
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
    seedSource() = readSeedDevice;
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
