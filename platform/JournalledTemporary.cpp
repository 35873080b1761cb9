#include "platform/JournalledTemporary.h"

#include "platform/DescriptorWrite.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// What the journal knows of one temporary file: where it was made and which file it was. An inode
// number is used again as soon as its file is gone, so the file's birth time goes with it, where
// the file system keeps one (0 where it does not).
struct JournalRecord
{
    uintmax_t device = 0;
    uintmax_t inode = 0;
    uintmax_t bornSeconds = 0;
    uintmax_t bornNanoseconds = 0;
    std::string path;

    bool sameFileAs (const JournalRecord& other) const noexcept
    {
        return device == other.device && inode == other.inode && bornSeconds == other.bornSeconds && bornNanoseconds == other.bornNanoseconds;
    }
};

// The identity of the open file, without its path.
std::optional<JournalRecord> identityOf (int descriptor)
{
    struct statx info
    {};

    if (::statx (descriptor, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_INO) == 0)
        return std::nullopt;

    JournalRecord identity;
    identity.device = static_cast<uintmax_t> (makedev (info.stx_dev_major, info.stx_dev_minor));
    identity.inode = static_cast<uintmax_t> (info.stx_ino);

    if ((info.stx_mask & STATX_BTIME) != 0)
    {
        identity.bornSeconds = static_cast<uintmax_t> (info.stx_btime.tv_sec);
        identity.bornNanoseconds = static_cast<uintmax_t> (info.stx_btime.tv_nsec);
    }

    return identity;
}

constexpr const char* recordExtension = ".record";

// "<device> <inode> <birth seconds> <birth nanoseconds>", a line feed, then the path's bytes as
// they are (a path may hold a line feed).
std::string recordText (const JournalRecord& record)
{
    return std::to_string (record.device) + " " + std::to_string (record.inode) + " " + std::to_string (record.bornSeconds) + " "
           + std::to_string (record.bornNanoseconds) + "\n" + record.path;
}

std::optional<JournalRecord> parseRecord (const std::string& text)
{
    const auto lineEnd = text.find ('\n');

    if (lineEnd == std::string::npos)
        return std::nullopt;

    JournalRecord record;
    int used = 0;

    if (std::sscanf (text.substr (0, lineEnd).c_str(), "%" SCNuMAX " %" SCNuMAX " %" SCNuMAX " %" SCNuMAX "%n", &record.device, &record.inode,
                     &record.bornSeconds, &record.bornNanoseconds, &used)
            != 4
        || static_cast<size_t> (used) != lineEnd)
        return std::nullopt;

    record.path = text.substr (lineEnd + 1);

    if (record.path.empty() || record.path.front() != '/' || record.path.find ('\0') != std::string::npos)
        return std::nullopt;

    return record;
}

// Records the temporary file in the journal, whole or not at all (written beside its place, then
// renamed), under a name its identity gives: no two files that exist at once share it. The
// record's file; juce::File() when it could not be written.
juce::File writeRecord (const juce::File& journal, const JournalRecord& record)
{
    if (journal == juce::File() || (! journal.isDirectory() && ! journal.createDirectory()))
        return {};

    const auto name = juce::String (std::to_string (record.device) + "-" + std::to_string (record.inode) + "-" + std::to_string (record.bornSeconds) + "-"
                                    + std::to_string (record.bornNanoseconds));
    const auto placed = journal.getChildFile (name + recordExtension);
    const auto partial = journal.getChildFile (name + ".partial");
    const auto opened = ::open (partial.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (opened < 0)
        return {};

    const bool written = writeAll (opened, recordText (record));

    if (::close (opened) != 0 || ! written || std::rename (partial.getFullPathName().toRawUTF8(), placed.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (partial.getFullPathName().toRawUTF8());
        return {};
    }

    return placed;
}

// What reading one record found.
struct RecordRead
{
    enum Outcome
    {
        read, // a record: what it names is looked at
        unreadable, // not a record's text: a file of this journal that names nothing, to drop
        unavailable // cannot be opened now (gone meanwhile, out of descriptors): left for later
    };

    Outcome outcome = unavailable;
    JournalRecord record;
};

RecordRead readRecord (const std::string& path)
{
    RecordRead result;
    const auto opened = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (opened < 0)
    {
        // A link under a record's name is no record of ours either.
        if (errno == ELOOP)
            result.outcome = RecordRead::unreadable;

        return result;
    }

    // A record holds a path of at most a few kilobytes: anything longer is no record, and only
    // that much of it is read.
    constexpr size_t longestRecord = 65536;
    std::string text;
    char block[4096];
    struct stat info
    {};
    const bool regular = ::fstat (opened, &info) == 0 && S_ISREG (info.st_mode);

    while (regular && text.size() <= longestRecord)
    {
        const auto n = ::read (opened, block, sizeof (block));

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            break;

        text.append (block, static_cast<size_t> (n));
    }

    ::close (opened);

    if (auto parsed = regular && text.size() <= longestRecord ? parseRecord (text) : std::nullopt)
    {
        result.outcome = RecordRead::read;
        result.record = std::move (*parsed);
    }
    else
    {
        result.outcome = RecordRead::unreadable;
    }

    return result;
}

// Looks at the file one record names. True when the record is done with (its file removed, or
// gone, or not the recorded file any more); false when it must stay (its owner runs, or the
// file cannot be looked at now).
bool sweepRecordedFile (const JournalRecord& record, const std::function<bool (const juce::String&)>& isTemporary)
{
    const auto opened = ::open (record.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (opened < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR; // gone, or a link now

    struct stat held
    {};
    const auto identity = identityOf (opened);

    if (::fstat (opened, &held) != 0 || ! identity.has_value())
    {
        ::close (opened);
        return false;
    }

    // Another file at the recorded place: the recorded one has gone from there.
    if (! identity->sameFileAs (record))
    {
        ::close (opened);
        return true;
    }

    // A lock that cannot be had is held by the owner that runs with this file.
    if (::flock (opened, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (opened);
        return false;
    }

    struct stat named
    {};

    // Only this user's plain file with no other name, and only while the name still leads to the
    // file that was locked; what fails these stays, and so does its record no longer matter.
    if (S_ISREG (held.st_mode) && held.st_uid == ::geteuid() && held.st_nlink == 1
        && isTemporary (juce::String::fromUTF8 (record.path.c_str() + record.path.rfind ('/') + 1))
        && ::lstat (record.path.c_str(), &named) == 0 && sameFile (held, named))
        ::unlink (record.path.c_str());

    ::close (opened);
    return true;
}
} // namespace

JournalledTemporary::~JournalledTemporary()
{
    remove();
}

JournalledTemporary::JournalledTemporary (JournalledTemporary&& other) noexcept
    : file (std::exchange (other.file, juce::File())),
      record (std::exchange (other.record, juce::File())),
      descriptor (std::exchange (other.descriptor, -1))
{
}

JournalledTemporary& JournalledTemporary::operator= (JournalledTemporary&& other) noexcept
{
    if (this != &other)
    {
        remove();
        file = std::exchange (other.file, juce::File());
        record = std::exchange (other.record, juce::File());
        descriptor = std::exchange (other.descriptor, -1);
    }

    return *this;
}

JournalledTemporary JournalledTemporary::create (const juce::File& folder, const std::function<juce::String (uint32_t)>& nameFor,
                                                 const juce::File& journal, int permissions)
{
    constexpr int attempts = 16;

    // A source of its own: this runs on workers beside the message thread.
    std::random_device device;
    std::mt19937 numbers (device());

    for (int i = 0; i < attempts; ++i)
    {
        const auto candidate = folder.getChildFile (nameFor (static_cast<uint32_t> (numbers())));

        // O_EXCL: a name that exists, a link included, is never opened.
        const auto opened = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t> (permissions));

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

        JournalledTemporary made;
        made.file = candidate;
        made.descriptor = opened;

        // Recorded while still empty and locked: a sweep removes nothing that is not recorded, and
        // nothing that is locked.
        if (auto identity = identityOf (opened))
        {
            identity->path = candidate.getFullPathName().toStdString();
            made.record = writeRecord (journal, *identity);
        }

        return made;
    }

    return {};
}

bool JournalledTemporary::isFileAt (const juce::File& path) const
{
    struct stat held
    {};
    struct stat named
    {};

    return descriptor >= 0 && ::fstat (descriptor, &held) == 0 && ::lstat (path.getFullPathName().toRawUTF8(), &named) == 0
           && sameFile (held, named);
}

void JournalledTemporary::remove()
{
    if (file != juce::File())
        ::unlink (file.getFullPathName().toRawUTF8());

    release();
}

void JournalledTemporary::release()
{
    // The record goes before the lock: a record that outlived its file, or its lock, is dropped
    // by the next sweep, which finds no recorded file there.
    if (record != juce::File())
        ::unlink (record.getFullPathName().toRawUTF8());

    if (descriptor >= 0)
        ::close (descriptor);

    file = juce::File();
    record = juce::File();
    descriptor = -1;
}

void removeStaleTemporaries (const juce::File& journal, const std::function<bool (const juce::String&)>& isTemporary,
                             const std::atomic<bool>* stop)
{
    const auto journalPath = journal.getFullPathName();
    auto* listing = journal == juce::File() ? nullptr : ::opendir (journalPath.toRawUTF8());

    if (listing == nullptr)
        return;

    while (const auto* entry = ::readdir (listing))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);

        if (! name.endsWith (recordExtension))
            continue;

        if (stop != nullptr && stop->load (std::memory_order_relaxed))
            break;

        const auto recordPath = journal.getChildFile (name).getFullPathName().toStdString();
        const auto found = readRecord (recordPath);

        if (found.outcome == RecordRead::unreadable
            || (found.outcome == RecordRead::read && sweepRecordedFile (found.record, isTemporary)))
            ::unlink (recordPath.c_str());
    }

    ::closedir (listing);
}

} // namespace orlavo
