#include "app/ProjectFile.h"

#include "model/FileAddress.h"
#include "model/JsonNesting.h"
#include "model/JsonValues.h"
#include "model/ProjectTextCount.h"
#include "model/StoppableText.h"
#include "platform/AppDataFolder.h"
#include "platform/DescriptorWrite.h"
#include "platform/JournalledTemporary.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orlavo
{

namespace
{
const char* pathOf (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

// Symbolic links followed to the file they name, however many there are in a row, so that a save
// replaces that file and leaves the links as they are. A chain that does not end gives a default
// juce::File.
juce::File followLinks (const juce::File& file)
{
    auto current = file;

    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info
        {};

        if (::lstat (pathOf (current), &info) != 0 || ! S_ISLNK (info.st_mode))
            return current;

        char target[PATH_MAX];
        const auto length = ::readlink (pathOf (current), target, sizeof (target));

        if (length <= 0 || static_cast<size_t> (length) >= sizeof (target))
            return {};

        const auto text = juce::String::fromUTF8 (target, static_cast<int> (length));
        current = juce::File::isAbsolutePath (text) ? juce::File (text) : current.getParentDirectory().getChildFile (text);
    }

    return {};
}

// Puts the written temporary in the target's place and tells whether the target then holds it.
// Saves of files in one folder take turns here (a lock on the folder, held only for the rename
// and the look after it), so that a save that finds its own file at the target knows no other
// save replaced it in between; one that finds another file there reports a failure, and the
// target holds the other save's complete text. The folder is flushed after the rename, so that
// it is durable; some file systems cannot flush a folder, and the file itself was flushed before.
bool placeTemporary (const JournalledTemporary& temporary, const juce::File& target, bool& renamed)
{
    const auto folder = target.getParentDirectory();
    const int descriptor = ::open (pathOf (folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    // Where folders take no locks the saves go without turns, and the look still tells.
    if (descriptor >= 0)
        while (::flock (descriptor, LOCK_EX) != 0 && errno == EINTR)
        {
        }

    renamed = ::rename (pathOf (temporary.getFile()), pathOf (target)) == 0;
    const bool holdsIt = renamed && temporary.isFileAt (target);

    if (descriptor >= 0)
    {
        if (renamed)
            ::fsync (descriptor);

        ::close (descriptor);
    }

    return holdsIt;
}

bool isRegularFileOfAtMost (const struct stat& info, int64_t limit)
{
    return S_ISREG (info.st_mode) && info.st_size >= 0 && static_cast<int64_t> (info.st_size) <= limit;
}

// The whole content of a regular file of at most limit bytes; nothing for anything else. The path
// is checked before it is opened, so that a device is never opened, and the open file again, in
// case the path was replaced in between. Opening does not wait for a writer (a pipe put there
// meanwhile is refused by the second check), and no more than limit + 1 bytes are read. A stop
// flag is looked at between reads of at most 16 MiB; a stop gives nothing. The first piece read
// is shown to acceptsStart before room for the rest is taken: where it says no, the read ends
// there with nothing and refusedAtStart set, so a file that its first bytes already refuse costs
// neither its size in memory nor the time to read it.
std::optional<std::string> readRegularFile (const juce::File& file,
                                            int64_t limit,
                                            const std::atomic<bool>* stop,
                                            const std::function<bool (std::string_view)>& acceptsStart,
                                            bool& refusedAtStart)
{
    refusedAtStart = false;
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

    constexpr size_t chunk = 16 * 1024 * 1024;
    const auto expected = static_cast<size_t> (info.st_size) + 1;
    std::string bytes (std::min (expected, chunk), '\0');
    size_t filled = 0;
    bool startChecked = false;

    while (filled < bytes.size())
    {
        if (stop != nullptr && stop->load (std::memory_order_relaxed))
            return {};

        const auto got = ::read (descriptor, bytes.data() + filled, std::min (chunk, bytes.size() - filled));

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return {};

        if (got == 0)
            break;

        filled += static_cast<size_t> (got);

        if (! startChecked && filled >= std::min (expected, chunk))
        {
            startChecked = true;

            if (! acceptsStart (std::string_view (bytes.data(), filled)))
            {
                refusedAtStart = true;
                return {};
            }
        }

        // Room for the rest of the file as measured, or, where it grew since, for more: read on,
        // but never past the limit.
        if (filled == bytes.size() && static_cast<int64_t> (filled) <= limit)
            bytes.resize (std::min<size_t> (std::max (bytes.size() * 2, expected), static_cast<size_t> (limit) + 1));
    }

    if (static_cast<int64_t> (filled) > limit)
        return {};

    bytes.resize (filled);
    return bytes;
}
} // namespace

int64_t maxProjectFileBytes (const ProjectLimits& limits)
{
    return largestProjectTextBytes (limits);
}

juce::Result checkProjectTextReads (const std::string& text, const ProjectLimits& limits)
{
    if (static_cast<int64_t> (text.size()) > maxProjectFileBytes (limits))
        return juce::Result::fail ("longer than any project within the limits");

    return countProjectText (text, limits);
}

ProjectFileRead readProjectFile (const juce::File& file, const ProjectLimits& limits, const std::atomic<bool>* stop)
{
    ProjectFileRead read;

    const auto refuse = [&read] (const juce::String& reason)
    {
        read.reason = reason;
        return std::move (read);
    };

    if (file == juce::File())
        return refuse ("no file");

    // Nesting past what the editor writes is refused from the file's first piece, before the rest
    // is read: a file of nesting alone costs the same whatever its size.
    bool nestsTooDeep = false;
    const auto bytes = readRegularFile (
        file, maxProjectFileBytes (limits), stop, [] (std::string_view start)
        {
            return nestsWithin (start, deepestProjectNesting);
        },
        nestsTooDeep);

    if (nestsTooDeep)
        return refuse (tooDeepProjectNesting);

    const auto stopped = [stop]
    {
        return stop != nullptr && stop->load (std::memory_order_relaxed);
    };

    if (stopped())
        return refuse ("stopped");

    if (! bytes.has_value())
        return refuse ("not a regular file of at most " + juce::String (maxProjectFileBytes (limits)) + " bytes");

    // Counted before anything is built, so that the cost of a refusal does not grow with what the
    // file lists or with how deep it nests.
    if (const auto counted = countProjectText (*bytes, limits, stop); counted.failed())
        return refuse (counted.getErrorMessage());

    if (stopped())
        return refuse ("stopped");

    nlohmann::json document;

    if (stop == nullptr)
    {
        document = nlohmann::json::parse (*bytes, nullptr, false);
    }
    else
    {
        // The tree of a file near the size cap takes seconds to build: a stop ends it midway.
        try
        {
            const auto* const first = bytes->data();
            document = nlohmann::json::parse (StoppableText (first, stop), StoppableText (first + bytes->size(), stop), nullptr, false);
        }
        catch (const StoppableText::Stopped&)
        {
            return refuse ("stopped");
        }
    }

    if (document.is_discarded() || ! document.is_object())
        return refuse ("not a JSON object");

    const auto video = document.find ("videoUrl");

    if (video == document.end() || ! video->is_string())
        return refuse ("no text \"videoUrl\"");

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
    return localFileOfAddress (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
}

juce::File defaultSaveJournal()
{
    return getAppDataFolder().getChildFile ("save-temporaries");
}

juce::String projectSaveTemporaryName (uint32_t number)
{
    // Short, so that a target name near the file system's limit still leaves room for it.
    return ".orlavo-save-" + juce::String::toHexString (static_cast<juce::int64> (number)).paddedLeft ('0', 8) + ".tmp";
}

bool isProjectSaveTemporaryName (const juce::String& name)
{
    const juce::String prefix (".orlavo-save-");
    const juce::String suffix (".tmp");
    const auto digits = name.substring (prefix.length(), name.length() - suffix.length());
    return name.length() == prefix.length() + 8 + suffix.length() && name.startsWith (prefix) && name.endsWith (suffix)
           && digits.containsOnly ("0123456789abcdef");
}

void removeStaleSaveTemporaries (const juce::File& journal, const std::atomic<bool>* stop)
{
    removeStaleTemporaries (journal, isProjectSaveTemporaryName, stop);
}

bool writeProjectFile (const juce::File& file, const nlohmann::json& document, const juce::File& journal)
{
    return writeProjectText (file, toCompactText (document), journal);
}

bool writeProjectText (const juce::File& requested, const std::string& text, const juce::File& journal)
{
    if (requested == juce::File())
        return false;

    // Through a link, the file it names is replaced and the link stays.
    const auto file = followLinks (requested);

    if (file == juce::File() || file.isDirectory())
        return false;

    struct stat existing
    {};
    const bool exists = ::stat (pathOf (file), &existing) == 0;

    // A file marked read-only is left alone, also by a user who could write it anyway.
    if (exists && (! file.hasWriteAccess() || (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return false;

    const auto folder = file.getParentDirectory();

    if (! folder.createDirectory())
        return false;

    // What saves that were killed left behind, wherever they wrote: only the files the journal
    // recorded and their free locks show to be theirs.
    removeStaleSaveTemporaries (journal);

    // A replaced file keeps its permissions; a new one gets the usual ones under the umask.
    const auto mode = exists ? static_cast<mode_t> (existing.st_mode & 0777) : static_cast<mode_t> (0666);
    auto temporary = JournalledTemporary::create (folder, projectSaveTemporaryName, journal, static_cast<int> (mode));

    if (! temporary.isValid())
        return false;

    // The content reaches the disk before the rename, and the rename after it, so that a crash
    // of the system leaves either the old file or the new one whole.
    const auto descriptor = temporary.getDescriptor();

    if (! ((! exists || ::fchmod (descriptor, mode) == 0) && writeAll (descriptor, text) && ::fsync (descriptor) == 0))
    {
        temporary.remove();
        return false;
    }

    bool renamed = false;
    const bool placed = placeTemporary (temporary, file, renamed);

    // Once renamed, the temporary's name is free again and may be another save's by now: only its
    // record goes.
    if (renamed)
        temporary.release();
    else
        temporary.remove();

    return placed;
}

} // namespace orlavo
