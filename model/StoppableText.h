#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace orlavo
{

// A text as the JSON parser walks it, which ends the walk (throws Stopped) once the stop flag is
// set; the flag is looked at once every 64 KiB, so that a stop ends any pass over a long text
// within moments, wherever it is (in a string of hundreds of megabytes too), at next to no cost.
// A parser callback could stop a tree's parse too, but the parser that takes one looks through a
// list's members at the end of each member, which makes a file of long lists cost the square of
// their length. The flag may be set on any thread.
class StoppableText final
{
public:
    struct Stopped
    {
    };

    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    StoppableText (const char* start, const std::atomic<bool>* stopFlag) noexcept
        : position (start),
          stop (stopFlag)
    {
    }

    reference operator*() const noexcept { return *position; }

    StoppableText& operator++()
    {
        ++position;

        if ((++walked & 0xffff) == 0 && stop->load (std::memory_order_relaxed))
            throw Stopped {};

        return *this;
    }

    StoppableText operator++ (int)
    {
        auto before = *this;
        ++*this;
        return before;
    }

    bool operator== (const StoppableText& other) const noexcept { return position == other.position; }
    bool operator!= (const StoppableText& other) const noexcept { return position != other.position; }

private:
    const char* position;
    const std::atomic<bool>* stop;
    uint32_t walked = 0;
};

} // namespace orlavo
