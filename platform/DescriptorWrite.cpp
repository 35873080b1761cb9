/*
 * Writes the string to the descriptor in a loop until every byte is out, resuming after partial
 * writes and retrying interrupted calls.
 */
#include "platform/DescriptorWrite.h"

#include <cerrno>
#include <cstddef>

#include <unistd.h>

namespace orlavo
{

bool writeAll (int descriptor, const std::string& bytes)
{
    size_t written = 0;

    while (written < bytes.size())
    {
        const auto n = ::write (descriptor, bytes.data() + written, bytes.size() - written);

        if (n < 0 && errno == EINTR)
            continue;

        // A zero count is a failure: counting it as progress would loop forever.
        if (n <= 0)
            return false;

        written += static_cast<size_t> (n);
    }

    return true;
}

} // namespace orlavo
