#include "ui/export/ExportFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace orlavo
{

juce::File createExclusiveFile (const juce::File& folder, const std::function<juce::String (uint32_t)>& nameFor)
{
    constexpr int attempts = 16;

    // A source of its own: this runs on export workers beside the message thread.
    std::random_device device;
    std::mt19937 numbers (device());

    for (int i = 0; i < attempts; ++i)
    {
        const auto file = folder.getChildFile (nameFor (static_cast<uint32_t> (numbers())));

        // O_EXCL: a name that exists, a link included, is never opened.
        const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (descriptor >= 0)
        {
            ::close (descriptor);
            return file;
        }

        // Only a name that is taken is worth another try.
        if (errno != EEXIST)
            return {};
    }

    return {};
}

bool replaceTarget (const juce::File& temporary, const juce::File& target)
{
    // rename replaces a file atomically and refuses a folder (EISDIR), where deleting first would
    // remove an empty folder and could lose the old file.
    return std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

} // namespace orlavo
