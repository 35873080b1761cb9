#include "app/ProjectFile.h"

#include "model/JsonValues.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orlavo
{

namespace
{
bool isMarkedReadOnly (const juce::File& file)
{
    struct stat info
    {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}
bool isRegularFileOfAtMost (const struct stat& info, int64_t limit)
{
    return S_ISREG (info.st_mode) && info.st_size >= 0 && static_cast<int64_t> (info.st_size) <= limit;
}

// The whole content of a regular file of at most limit bytes; nothing for anything else. The path
// is checked before it is opened, so that a device is never opened, and the open file again, in
// case the path was replaced in between. Opening does not wait for a writer (a pipe put there
// meanwhile is refused by the second check), and no more than limit + 1 bytes are read.
std::optional<std::string> readRegularFile (const juce::File& file, int64_t limit)
{
    const auto path = file.getFullPathName();
    struct stat info
    {};

    if (::stat (path.toRawUTF8(), &info) != 0 || ! isRegularFileOfAtMost (info, limit))
        return {};

    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (descriptor < 0)
        return {};

    struct Closer
    {
        int descriptor;
        ~Closer() { ::close (descriptor); }
    } closer { descriptor };

    if (::fstat (descriptor, &info) != 0 || ! isRegularFileOfAtMost (info, limit))
        return {};

    std::string bytes (static_cast<size_t> (info.st_size) + 1, '\0');
    size_t filled = 0;

    while (filled < bytes.size())
    {
        const auto got = ::read (descriptor, bytes.data() + filled, bytes.size() - filled);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return {};

        if (got == 0)
            break;

        filled += static_cast<size_t> (got);

        // The file grew since it was measured: read on, but never past the limit.
        if (filled == bytes.size() && static_cast<int64_t> (filled) <= limit)
            bytes.resize (std::min<size_t> (bytes.size() * 2, static_cast<size_t> (limit) + 1));
    }

    if (static_cast<int64_t> (filled) > limit)
        return {};

    bytes.resize (filled);
    return bytes;
}
} // namespace

ProjectFileRead readProjectFile (const juce::File& file)
{
    ProjectFileRead read;

    if (file == juce::File())
        return read;

    const auto bytes = readRegularFile (file, maxProjectFileBytes);

    if (! bytes.has_value())
        return read;

    auto document = nlohmann::json::parse (*bytes, nullptr, false);

    if (document.is_discarded() || ! document.is_object())
        return read;

    const auto video = document.find ("videoUrl");

    if (video == document.end() || ! video->is_string())
        return read;

    read.document = std::move (document);
    read.outcome = projectVideoFile (read.document).existsAsFile() ? ProjectFileRead::loaded : ProjectFileRead::missingVideo;
    return read;
}

juce::File projectVideoFile (const nlohmann::json& document)
{
    const auto video = document.find ("videoUrl");

    if (video == document.end() || ! video->is_string())
        return {};

    const auto& text = video->get_ref<const std::string&>();
    const juce::URL url (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));

    if (text.empty() || ! url.isLocalFile())
        return {};

    return url.getLocalFile();
}

bool writeProjectFile (const juce::File& file, const nlohmann::json& document)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    // A file marked read-only is left alone, also by a user who could write it anyway.
    if (file.exists() && (! file.hasWriteAccess() || isMarkedReadOnly (file)))
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    const auto text = toCompactText (document);
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen() || ! out.write (text.data(), text.size()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace orlavo
