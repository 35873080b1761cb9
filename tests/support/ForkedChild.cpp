/*
 * Runs a function in a forked child, optionally capping its address space at its starting size
 * plus a budget, and reports the outcome. The child writes two raw values into a pipe: its
 * resident bytes before the work, then the work's wall time. The parent reads the pipe until
 * end-of-file, keeps whichever values arrived whole, then reaps the child with wait4 for its exit
 * status, peak resident size and processor time.
 */
#include "support/ForkedChild.h"

#include "platform/DescriptorWrite.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orlavo::test
{

namespace
{
// The size and the resident part of this process's address space, in bytes.
struct Footprint
{
    int64_t mapped = 0;
    int64_t resident = 0;
};

Footprint footprint()
{
    Footprint now;
    // If statm cannot be opened or parsed, both sizes stay zero.
    long long pages = 0, residentPages = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%lld %lld", &pages, &residentPages) == 2)
        {
            const auto pageSize = static_cast<int64_t> (::sysconf (_SC_PAGESIZE));
            now.mapped = pages * pageSize;
            now.resident = residentPages * pageSize;
        }

        std::fclose (statm);
    }

    return now;
}

template <typename Value>
std::string bytesOf (const Value& value)
{
    // The raw bytes suffice because the forked child and the parent share one binary and therefore
    // the same layout for the value.
    return std::string (reinterpret_cast<const char*> (&value), sizeof (value));
}

// Everything the descriptor gives until its end.
std::string readToEnd (int descriptor)
{
    std::string received;
    char buffer[256];

    for (;;)
    {
        const auto got = ::read (descriptor, buffer, sizeof (buffer));

        if (got < 0 && errno == EINTR)
            continue;

        // Zero means the write end is closed everywhere; any other error also ends the read with
        // what arrived so far.
        if (got <= 0)
            return received;

        received.append (buffer, static_cast<size_t> (got));
    }
}

[[noreturn]] void runChild (const std::function<int()>& work, int64_t addressSpaceBytes, int report)
{
    const auto start = footprint();

    if (addressSpaceBytes > 0)
    {
        // For example, 200 MiB mapped at the start with a budget of 50 MiB gives a soft and hard
        // limit of 250 MiB.
        const auto limit = static_cast<rlim_t> (start.mapped + addressSpaceBytes);
        const rlimit bound { limit, limit };
        ::setrlimit (RLIMIT_AS, &bound);
    }

    // Written before the work, so the parent receives it even when the work ends the child.
    writeAll (report, bytesOf (start.resident));

    int code = 125;
    const auto began = std::chrono::steady_clock::now();

    try
    {
        code = work();
    }
    catch (const std::bad_alloc&)
    {
        // An allocation failure gives 125, the same code as when the work never returned one; any
        // other exception gives 126.
        code = 125;
    }
    catch (...)
    {
        code = 126;
    }

    const double milliseconds = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - began).count();
    // _exit is used so the child ends without running atexit handlers or flushing stdio buffers
    // copied from the parent.
    writeAll (report, bytesOf (milliseconds));
    ::_exit (code);
}
} // namespace

bool ForkedRun::returned (int code) const
{
    // True only for a normal exit with exactly that code; a negative status counts as not
    // returned.
    return status >= 0 && WIFEXITED (status) && WEXITSTATUS (status) == code;
}

ForkedRun runInForkedChild (const std::function<int()>& work, int64_t addressSpaceBytes)
{
    ForkedRun run;
    int report[2];

    if (::pipe2 (report, O_CLOEXEC) != 0)
        return run;

    // The parent closes its write end right after the fork, so readToEnd sees end-of-file once the
    // child exits.
    const pid_t child = ::fork();

    if (child == 0)
    {
        ::close (report[0]);
        runChild (work, addressSpaceBytes, report[1]);
    }

    ::close (report[1]);

    if (child < 0)
    {
        ::close (report[0]);
        return run;
    }

    // The child's start, then the work's time: both, unless the work ended the child itself.
    const auto received = readToEnd (report[0]);
    ::close (report[0]);

    // If the work ended the child itself, only the start value may have arrived, and the time
    // keeps its default.
    if (received.size() >= sizeof (run.startBytes))
        std::memcpy (&run.startBytes, received.data(), sizeof (run.startBytes));

    if (received.size() >= sizeof (run.startBytes) + sizeof (run.workMilliseconds))
        std::memcpy (&run.workMilliseconds, received.data() + sizeof (run.startBytes), sizeof (run.workMilliseconds));

    rusage usage {};
    int status = 0;

    // wait4 is retried after a signal interruption so the child is always reaped and its usage
    // collected.
    while (::wait4 (child, &status, 0, &usage) < 0 && errno == EINTR)
    {
    }

    const auto milliseconds = [] (const timeval& time)
    {
        return static_cast<double> (time.tv_sec) * 1000.0 + static_cast<double> (time.tv_usec) / 1000.0;
    };

    run.status = status;
    run.peakBytes = static_cast<int64_t> (usage.ru_maxrss) * 1024; // KiB on Linux
    // Processor time is user plus system time, both converted from seconds and microseconds to
    // milliseconds.
    run.processorMilliseconds = milliseconds (usage.ru_utime) + milliseconds (usage.ru_stime);
    return run;
}

} // namespace orlavo::test
