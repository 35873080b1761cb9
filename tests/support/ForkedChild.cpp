#include "support/ForkedChild.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>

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

bool writeWhole (int descriptor, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (descriptor, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        bytes += written;
        size -= static_cast<size_t> (written);
    }

    return true;
}

bool readWhole (int descriptor, void* data, size_t size)
{
    auto* bytes = static_cast<char*> (data);

    while (size > 0)
    {
        const auto got = ::read (descriptor, bytes, size);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            return false;

        bytes += got;
        size -= static_cast<size_t> (got);
    }

    return true;
}

[[noreturn]] void runChild (const std::function<int()>& work, int64_t addressSpaceBytes, int report)
{
    const auto start = footprint();

    if (addressSpaceBytes > 0)
    {
        const auto limit = static_cast<rlim_t> (start.mapped + addressSpaceBytes);
        const rlimit bound { limit, limit };
        ::setrlimit (RLIMIT_AS, &bound);
    }

    writeWhole (report, &start.resident, sizeof (start.resident));

    int code = 125;
    const auto began = std::chrono::steady_clock::now();

    try
    {
        code = work();
    }
    catch (const std::bad_alloc&)
    {
        code = 125;
    }
    catch (...)
    {
        code = 126;
    }

    const double milliseconds = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - began).count();
    writeWhole (report, &milliseconds, sizeof (milliseconds));
    ::_exit (code);
}
} // namespace

bool ForkedRun::returned (int code) const
{
    return status >= 0 && WIFEXITED (status) && WEXITSTATUS (status) == code;
}

ForkedRun runInForkedChild (const std::function<int()>& work, int64_t addressSpaceBytes)
{
    ForkedRun run;
    int report[2];

    if (::pipe2 (report, O_CLOEXEC) != 0)
        return run;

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

    readWhole (report[0], &run.startBytes, sizeof (run.startBytes));
    readWhole (report[0], &run.workMilliseconds, sizeof (run.workMilliseconds));
    ::close (report[0]);

    rusage usage {};
    int status = 0;

    while (::wait4 (child, &status, 0, &usage) < 0 && errno == EINTR)
    {
    }

    const auto milliseconds = [] (const timeval& time)
    {
        return static_cast<double> (time.tv_sec) * 1000.0 + static_cast<double> (time.tv_usec) / 1000.0;
    };

    run.status = status;
    run.peakBytes = static_cast<int64_t> (usage.ru_maxrss) * 1024; // KiB on Linux
    run.processorMilliseconds = milliseconds (usage.ru_utime) + milliseconds (usage.ru_stime);
    return run;
}

} // namespace orlavo::test
