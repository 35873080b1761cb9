/*
 * Reports, through a non-blocking inotify descriptor set up at construction, when a file opened
 * without writing is closed. waitForClose drains the pending events, returns true at the first
 * such close, and otherwise polls until the deadline. A descriptor of -1 marks a watch that could
 * not be set up, and then waitForClose returns false at once.
 */
#include "support/FileCloseWatch.h"

#include <cerrno>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace orlavo::test
{

FileCloseWatch::FileCloseWatch (const std::string& path)
    : descriptor (::inotify_init1 (IN_CLOEXEC | IN_NONBLOCK))
{
    // If the watch cannot be added, the descriptor is closed and set to -1.
    if (descriptor >= 0 && ::inotify_add_watch (descriptor, path.c_str(), IN_CLOSE_NOWRITE) < 0)
    {
        ::close (descriptor);
        descriptor = -1;
    }
}

FileCloseWatch::~FileCloseWatch()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool FileCloseWatch::waitForClose (std::chrono::milliseconds timeout)
{
    if (descriptor < 0)
        return false;

    const auto deadline = std::chrono::steady_clock::now() + timeout;

    for (;;)
    {
        alignas (inotify_event) char events[4096];
        // With nothing pending, the non-blocking read returns -1, so got is negative and the scan
        // below is skipped.
        const auto got = ::read (descriptor, events, sizeof (events));

        for (ssize_t at = 0; at < got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (events + at);

            if ((event->mask & IN_CLOSE_NOWRITE) != 0)
                return true;

            // Each record is the fixed header followed by len bytes of name, so the next record
            // starts that far on.
            at += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
        }

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

        if (left <= 0)
            return false;

        pollfd ready { descriptor, POLLIN, 0 };

        // Both a timeout and EINTR go round again to read and recompute the time left; any other
        // poll error gives false.
        if (::poll (&ready, 1, static_cast<int> (left)) < 0 && errno != EINTR)
            return false;
    }
}

} // namespace orlavo::test
