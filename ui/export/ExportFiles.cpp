#include "ui/export/ExportFiles.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orlavo
{

namespace
{
// Waits for the lock, through interruptions: a sweep holds it only while it looks at the file.
bool lockExclusively (int descriptor)
{
    while (::flock (descriptor, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;

    return true;
}

bool sameFile (const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

ExportTemporary::~ExportTemporary()
{
    remove();
}

ExportTemporary::ExportTemporary (ExportTemporary&& other) noexcept
    : file (std::exchange (other.file, juce::File())),
      descriptor (std::exchange (other.descriptor, -1))
{
}

ExportTemporary& ExportTemporary::operator= (ExportTemporary&& other) noexcept
{
    if (this != &other)
    {
        remove();
        file = std::exchange (other.file, juce::File());
        descriptor = std::exchange (other.descriptor, -1);
    }

    return *this;
}

ExportTemporary ExportTemporary::create (const juce::File& folder, const std::function<juce::String (uint32_t)>& nameFor)
{
    constexpr int attempts = 16;

    // A source of its own: this runs on export workers beside the message thread.
    std::random_device device;
    std::mt19937 numbers (device());

    for (int i = 0; i < attempts; ++i)
    {
        const auto candidate = folder.getChildFile (nameFor (static_cast<uint32_t> (numbers())));

        // O_EXCL: a name that exists, a link included, is never opened.
        const auto opened = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (opened < 0)
        {
            // Only a name that is taken is worth another try.
            if (errno != EEXIST)
                return {};

            continue;
        }

        // Where the file system has no locks the file goes unlocked: no sweep can lock it either,
        // so none removes it.
        const bool locked = lockExclusively (opened);
        struct stat info
        {};

        // A sweep may have taken the new file for a stale one before the lock was held.
        if (locked && ::fstat (opened, &info) == 0 && info.st_nlink == 0)
        {
            ::close (opened);
            continue;
        }

        ExportTemporary made;
        made.file = candidate;
        made.descriptor = opened;
        return made;
    }

    return {};
}

void ExportTemporary::remove()
{
    if (file != juce::File())
        ::unlink (file.getFullPathName().toRawUTF8());

    release();
}

void ExportTemporary::release()
{
    if (descriptor >= 0)
        ::close (descriptor);

    file = juce::File();
    descriptor = -1;
}

void removeStaleTemporaries (const juce::File& folder, const std::function<bool (const juce::String&)>& isTemporary)
{
    const auto folderPath = folder.getFullPathName();
    auto* listing = ::opendir (folderPath.toRawUTF8());

    if (listing == nullptr)
        return;

    while (const auto* entry = ::readdir (listing))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);

        if (! isTemporary (name))
            continue;

        const auto path = folder.getChildFile (name).getFullPathName();
        const auto opened = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

        if (opened < 0)
            continue;

        struct stat held
        {};
        struct stat named
        {};

        // Only this user's plain files, free of any lock, and only while the name still leads to
        // the file that was locked.
        if (::fstat (opened, &held) == 0 && S_ISREG (held.st_mode) && held.st_uid == ::geteuid()
            && ::flock (opened, LOCK_EX | LOCK_NB) == 0
            && ::lstat (path.toRawUTF8(), &named) == 0 && sameFile (held, named))
            ::unlink (path.toRawUTF8());

        ::close (opened);
    }

    ::closedir (listing);
}

bool replaceTarget (const juce::File& temporary, const juce::File& target)
{
    // rename replaces a file atomically and refuses a folder (EISDIR), where deleting first would
    // remove an empty folder and could lose the old file.
    return std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

} // namespace orlavo
