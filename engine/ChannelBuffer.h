#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orlavo
{

// A float buffer in anonymous memory pages of its own, for a track's channel. Fresh pages are
// zero without being written, and a large buffer asks the kernel for huge pages: the first
// write into fresh memory is what a render of a long piece used to spend most of its time on
// (a page fault every 4 KiB). A large fresh buffer is populated when it is sized, on a few
// threads at once, since zeroing fresh pages is what is left of that cost. Sizing it again
// within the pages it holds reuses them, so a shorter piece keeps the memory of a longer one for
// the next.
//
// Thread contract: whoever owns the track; the pages are plain memory once sized (the threads
// that populate them have ended when resizeZeroed returns).
class ChannelBuffer final
{
public:
    ChannelBuffer() = default;
    ~ChannelBuffer();

    ChannelBuffer (ChannelBuffer&& other) noexcept;
    ChannelBuffer& operator= (ChannelBuffer&& other) noexcept;

    // Makes the buffer hold `size` zeroed floats, in the pages it holds when they are enough,
    // otherwise in fresh ones (the old ones are given back first); a size of 0 gives every page
    // back. False, leaving the buffer empty, when the memory cannot be had.
    bool resizeZeroed (uint64_t size) noexcept;

    // Gives the pages back.
    void release() noexcept;

    float* data() noexcept { return memory; }
    const float* data() const noexcept { return memory; }
    uint64_t size() const noexcept { return used; }

private:
    void* mapping = nullptr;
    size_t mappedBytes = 0;
    float* memory = nullptr;
    uint64_t capacity = 0;
    uint64_t used = 0;

    JUCE_DECLARE_NON_COPYABLE (ChannelBuffer)
};

} // namespace orlavo
