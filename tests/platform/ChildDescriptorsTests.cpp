// Closing what a child must not inherit, each way it can be done, in a real fork of this process.
#include "platform/ChildDescriptors.h"

#include "support/HeldDescriptors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace orlavo;

namespace
{
// The open descriptors below limit; in the child, only async-signal-safe calls.
void reportOpenDescriptors (int limit, int into)
{
    for (int descriptor = 0; descriptor < limit; ++descriptor)
    {
        if (::fcntl (descriptor, F_GETFD) >= 0)
        {
            [[maybe_unused]] const auto written = ::write (into, &descriptor, sizeof (descriptor));
        }
    }
}

std::vector<int> readNumbers (int from)
{
    std::vector<int> numbers;

    for (;;)
    {
        int number = 0;
        const auto got = ::read (from, &number, sizeof (number));

        if (got < 0 && errno == EINTR)
            continue;

        if (got != static_cast<ssize_t> (sizeof (number)))
            return numbers;

        numbers.push_back (number);
    }
}
} // namespace

// Every way leaves the standard streams and the one kept descriptor, and closes the rest, those
// without close-on-exec too.
TEST (ChildDescriptors, EveryWayLeavesTheStandardStreamsAndTheKeptOneOnly)
{
    const test::HeldDescriptors held;
    ASSERT_FALSE (held.numbers().empty());
    const int limit = descriptorNumberLimit();

    struct Case
    {
        const char* name;
        DescriptorClosing first;
    };

    const Case cases[] {
        { "a range at once", DescriptorClosing::range },
        { "each one /proc lists", DescriptorClosing::listing },
        { "every number below the limit", DescriptorClosing::everyNumber },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The report goes through the kept descriptor, the write end of a pipe.
        int report[2] = { -1, -1 };
        ASSERT_EQ (::pipe (report), 0);

        std::vector<int> expected;

        for (const int standard : { 0, 1, 2 })
            if (::fcntl (standard, F_GETFD) >= 0)
                expected.push_back (standard);

        expected.push_back (report[1]);

        const pid_t child = ::fork();

        if (child == 0)
        {
            const auto used = closeDescriptorsAboveStandardStreams (report[1], limit, c.first);
            reportOpenDescriptors (limit, report[1]);
            ::_exit (used == c.first ? 0 : 1);
        }

        ASSERT_GT (child, 0);
        ::close (report[1]);
        const auto open = readNumbers (report[0]);
        ::close (report[0]);

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "another way than the one asked for did it";
        EXPECT_EQ (open, expected);
    }
}
