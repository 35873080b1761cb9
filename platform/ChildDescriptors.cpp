#include "platform/ChildDescriptors.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orlavo
{

namespace
{
constexpr int lowest = 3;

// The ranges from lowest up on either side of keep; false when the kernel refuses.
bool closeRanges (int keep) noexcept
{
    constexpr auto highest = ~0U;

    if (keep < lowest)
        return ::close_range (lowest, highest, 0) == 0;

    if (keep > lowest && ::close_range (lowest, static_cast<unsigned> (keep - 1), 0) != 0)
        return false;

    return ::close_range (static_cast<unsigned> (keep + 1), highest, 0) == 0;
}

// The number a /proc/self/fd entry is named after; -1 for "." and "..".
int descriptorNamed (const char* name) noexcept
{
    if (*name == '\0')
        return -1;

    int number = 0;

    for (; *name != '\0'; ++name)
    {
        if (*name < '0' || *name > '9' || number > (INT_MAX - 9) / 10)
            return -1;

        number = number * 10 + (*name - '0');
    }

    return number;
}

// Closes what /proc/self/fd lists, through the raw directory reads (opendir allocates). The
// listing goes on by descriptor number, so closing those already read skips nothing. False when
// the folder cannot be read, as without /proc.
bool closeListed (int keep) noexcept
{
    const int folder = ::open ("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folder < 0)
        return false;

    alignas (dirent64) char entries[2048];
    bool complete = false;

    for (;;)
    {
        const auto length = ::getdents64 (folder, entries, sizeof (entries));

        if (length <= 0)
        {
            complete = length == 0;
            break;
        }

        for (ssize_t offset = 0; offset < length;)
        {
            const auto* entry = reinterpret_cast<const dirent64*> (entries + offset);
            const int descriptor = descriptorNamed (entry->d_name);

            if (descriptor >= lowest && descriptor != keep && descriptor != folder)
                ::close (descriptor);

            offset += entry->d_reclen;
        }
    }

    ::close (folder);
    return complete;
}

void closeEveryNumber (int keep, int limit) noexcept
{
    for (int descriptor = lowest; descriptor < limit; ++descriptor)
        if (descriptor != keep)
            ::close (descriptor);
}
} // namespace

int descriptorNumberLimit()
{
    rlimit limit {};

    if (::getrlimit (RLIMIT_NOFILE, &limit) != 0)
        return static_cast<int> (std::max (::sysconf (_SC_OPEN_MAX), 1024L));

    return static_cast<int> (std::min<rlim_t> (limit.rlim_cur, INT_MAX));
}

DescriptorClosing closeDescriptorsAboveStandardStreams (int keep, int limit, DescriptorClosing first) noexcept
{
    if (first == DescriptorClosing::range && closeRanges (keep))
        return DescriptorClosing::range;

    if (first != DescriptorClosing::everyNumber && closeListed (keep))
        return DescriptorClosing::listing;

    closeEveryNumber (keep, limit);
    return DescriptorClosing::everyNumber;
}

} // namespace orlavo
