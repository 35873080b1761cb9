#include "engine/ChannelBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <thread>
#include <utility>
#include <vector>

namespace orlavo
{

namespace
{
constexpr size_t hugePage = (size_t) 2 << 20;

// Under AddressSanitizer the buffer comes from the checked heap instead, so that a read or
// write past a track's end is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool checkedHeap = true;
#else
constexpr bool checkedHeap = false;
#endif

// Below this, a fresh buffer is left to fault in where it is first written.
constexpr size_t populateInParallelFrom = (size_t) 16 << 20;

// Makes the kernel back [start, start + bytes) with zeroed pages now, on up to four threads
// (this one included), a run of whole huge pages each. The kernel's zeroing of fresh pages is
// what a first render of a long piece spends most of its time on, and on one thread it is
// bounded by a single core; where the host hands out memory lazily (a virtual machine) a fresh
// page costs far more still. Advice only: a page the kernel does not populate here (an older
// kernel, memory short) faults in when it is first written, as before.
void populateInParallel (char* start, size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    auto populate = [] (char* from, size_t length) noexcept
    {
        madvise (from, length, MADV_POPULATE_WRITE);
    };

    const auto threads = (size_t) std::clamp ((int) std::thread::hardware_concurrency(), 1, 4);
    const auto share = ((bytes / threads + hugePage - 1) / hugePage) * hugePage;
    std::vector<std::thread> helpers;
    size_t offset = 0;

    try
    {
        helpers.reserve (threads - 1);

        for (size_t i = 1; i < threads && offset + share < bytes; ++i, offset += share)
            helpers.emplace_back (populate, start + offset, share);
    }
    catch (...)
    {
        // Fewer helpers: this thread populates the rest.
    }

    populate (start + offset, bytes - offset);

    for (auto& helper : helpers)
        helper.join();
#else
    juce::ignoreUnused (start, bytes);
#endif
}
} // namespace

ChannelBuffer::~ChannelBuffer()
{
    release();
}

ChannelBuffer::ChannelBuffer (ChannelBuffer&& other) noexcept
{
    *this = std::move (other);
}

ChannelBuffer& ChannelBuffer::operator= (ChannelBuffer&& other) noexcept
{
    if (this != &other)
    {
        release();
        mapping = std::exchange (other.mapping, nullptr);
        mappedBytes = std::exchange (other.mappedBytes, 0);
        memory = std::exchange (other.memory, nullptr);
        capacity = std::exchange (other.capacity, 0);
        used = std::exchange (other.used, 0);
    }

    return *this;
}

void ChannelBuffer::release() noexcept
{
    if (mapping != nullptr)
    {
        if (checkedHeap)
            std::free (mapping);
        else
            munmap (mapping, mappedBytes);
    }

    mapping = nullptr;
    mappedBytes = 0;
    memory = nullptr;
    capacity = 0;
    used = 0;
}

bool ChannelBuffer::resizeZeroed (uint64_t size) noexcept
{
    if (size <= capacity && size > 0)
    {
        if (size > 0)
            std::memset (memory, 0, (size_t) size * sizeof (float));

        used = size;
        return true;
    }

    release();

    if (size == 0)
        return true;

    if (size > std::numeric_limits<size_t>::max() / sizeof (float) - hugePage)
        return false;

    const auto bytes = (size_t) size * sizeof (float);

    if (checkedHeap)
    {
        mapping = std::calloc (size, sizeof (float));

        if (mapping == nullptr)
            return false;

        mappedBytes = bytes;
        memory = static_cast<float*> (mapping);
        capacity = size;
        used = size;
        return true;
    }

    // One huge page more than needed, so that the buffer can start on a huge-page boundary.
    const auto large = bytes >= hugePage;
    const auto toMap = large ? bytes + hugePage : bytes;
    auto* pages = mmap (nullptr, toMap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (pages == MAP_FAILED)
        return false;

    auto start = reinterpret_cast<uintptr_t> (pages);

    if (large)
    {
        start = (start + hugePage - 1) & ~(uintptr_t) (hugePage - 1);
#ifdef MADV_HUGEPAGE
        // Advice only: without transparent huge pages the buffer works the same, just slower.
        const auto end = (reinterpret_cast<uintptr_t> (pages) + toMap) & ~(uintptr_t) (hugePage - 1);
        madvise (reinterpret_cast<void*> (start), (size_t) (end - start), MADV_HUGEPAGE);
#endif
    }

    if (bytes >= populateInParallelFrom)
        populateInParallel (reinterpret_cast<char*> (start), bytes);

    mapping = pages;
    mappedBytes = toMap;
    memory = reinterpret_cast<float*> (start);
    capacity = size;
    used = size;
    return true;
}

} // namespace orlavo
