#pragma once

#include <cstdint>
#include <optional>

namespace orlavo
{

// Tells a single click from the first click of a double click, the way desktop tools do: a click
// is held for the double-click interval, and it counts as a single click only once the interval
// has passed without a double click. A double click drops the held click, so it never also acts
// as a single one.
//
// Plain logic without a timer or a clock: the owner passes the times (milliseconds of any
// monotonic clock; only differences count) and asks for a due click as often as it likes.
class SingleClickDelay final
{
public:
    explicit SingleClickDelay (int64_t intervalMs) noexcept
        : interval (intervalMs)
    {}

    // Holds a click made at the time; a click held before it is replaced.
    void clicked (int64_t now) noexcept { heldSince = now; }

    // The click held is the first of a double click: it is dropped.
    void doubleClicked() noexcept { heldSince.reset(); }

    // Drops the click held, if any (another gesture overtook it).
    void cancel() noexcept { heldSince.reset(); }

    bool isHolding() const noexcept { return heldSince.has_value(); }

    // Whether a click is held and its interval has passed by the time; such a click is handed out
    // once: it is no longer held afterwards.
    bool takeDueClick (int64_t now) noexcept
    {
        if (! heldSince.has_value() || now - *heldSince < interval)
            return false;

        heldSince.reset();
        return true;
    }

private:
    int64_t interval;
    std::optional<int64_t> heldSince;
};

} // namespace orlavo
