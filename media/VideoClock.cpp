/*
 * Keeps a playback position as an anchor position plus the source time elapsed since an anchor
 * time; start, stop and setPosition each move the anchor, so later readings count from it.
 */
#include "media/VideoClock.h"

#include <chrono>
#include <utility>

namespace orlavo
{

double VideoClock::steadySeconds()
{
    using namespace std::chrono;
    return duration<double> (steady_clock::now().time_since_epoch()).count();
}

VideoClock::VideoClock (TimeSource timeSource)
    : source (timeSource ? std::move (timeSource) : TimeSource (&VideoClock::steadySeconds))
{
}

double VideoClock::now() const
{
    return source();
}

void VideoClock::start()
{
    if (running)
        return;

    anchorTime = now();
    running = true;
}

void VideoClock::stop()
{
    if (! running)
        return;

    anchorPosition = getPosition();
    running = false;
}

bool VideoClock::isRunning() const
{
    return running;
}

void VideoClock::setPosition (double seconds)
{
    anchorPosition = seconds;
    anchorTime = now();
}

double VideoClock::getPosition() const
{
    // Example: position 5 anchored at source time 100 and read at 102 while running gives 7.
    return running ? anchorPosition + (now() - anchorTime) : anchorPosition;
}

} // namespace orlavo
