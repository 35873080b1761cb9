#pragma once

#include <functional>

namespace orlavo
{

// The clock that video playback follows: a position in seconds that advances with a monotonic
// time source while running and stands still while stopped. Every start and every new position
// re-anchors it, so playback never drifts from a time it was given. Tests replace the time
// source to move playback time by hand.
// Not thread-safe: its owner guards it.
class VideoClock final
{
public:
    // Monotonic seconds from an arbitrary origin.
    using TimeSource = std::function<double()>;

    // The steady clock of the C++ library, in seconds.
    static double steadySeconds();

    // An empty source means steadySeconds.
    explicit VideoClock (TimeSource source = {});

    void start();
    void stop();
    bool isRunning() const;

    void setPosition (double seconds);
    double getPosition() const;

private:
    double now() const;

    TimeSource source;
    double anchorTime = 0.0;
    double anchorPosition = 0.0;
    bool running = false;
};

} // namespace orlavo
