#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace orlavo
{

// Temporary files that this application writes beside a file before they take its place (an
// export's output, a project save), and the journal that tells what a killed process left behind
// from files of the user's that merely look alike.
//
// A journal is a folder in the application's data folder with one record per temporary file that
// was made and has not been removed or put in place yet.

// A temporary file in use. It is made where nothing existed yet, and an exclusive lock on it
// (flock) is held for as long as this object keeps it, so that the sweep of another process, or of
// this one, knows its owner lives; once the owner is gone, however it ended, the lock is gone with
// it. Before anything is written to it, its path and identity (device, inode and birth time) are
// recorded in the journal; the record goes when the file is removed or released. The file is
// removed when this object goes, unless it has been released (after it took the target's place).
//
// Thread contract: one thread at a time uses an object; any thread.
class JournalledTemporary final
{
public:
    JournalledTemporary() = default;
    ~JournalledTemporary();

    JournalledTemporary (JournalledTemporary&& other) noexcept;
    JournalledTemporary& operator= (JournalledTemporary&& other) noexcept;

    // Creates and locks an empty file in folder under a name that nameFor gives for a random
    // number, only where nothing exists yet (O_EXCL: never through a link, never over another
    // file), trying a few numbers, and records it in the journal. The file is made with the given
    // permission bits under the umask. An empty object when none could be made. A file whose
    // record cannot be written is still made: its owner removes it itself, and only should the
    // owner be killed would the file stay, for the user to remove.
    static JournalledTemporary create (const juce::File& folder, const std::function<juce::String (uint32_t)>& nameFor,
                                       const juce::File& journal, int permissions = 0644);

    const juce::File& getFile() const noexcept { return file; }
    bool isValid() const noexcept { return file != juce::File(); }

    // The open file, for writing: valid while the object holds its file, -1 otherwise.
    int getDescriptor() const noexcept { return descriptor; }

    // Whether the entry at path is this object's file (same device and inode; a link there is
    // not). Any thread.
    bool isFileAt (const juce::File& path) const;

    // Removes the file now, then its record, and drops the lock.
    void remove();

    // Keeps the file where it is (it is the target now), removes its record and drops the lock.
    void release();

private:
    juce::File file;
    juce::File record;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (JournalledTemporary)
};

// Removes what processes that were killed left behind: only files that a record in the journal
// names and that are still the very file recorded (same path, device, inode and birth time), a
// regular file of this user with no other link, whose name isTemporary accepts, and that nobody
// holds the lock of a JournalledTemporary on. Every other file stays, whatever its name: the
// user's files, links, FIFOs, folders, a recorded file that has since been linked elsewhere or
// replaced. A record whose file is gone, replaced or no longer removable is dropped; a record
// whose file is locked (its owner runs, in this process or another) stays, and so does one whose
// file cannot be looked at now. A record that cannot be read (not a record's text, cut short, far
// too long, not a regular file) is dropped too, and nothing it might name is touched.
//
// With a stop flag, the sweep looks at it before each record and ends once it is set. Any thread.
void removeStaleTemporaries (const juce::File& journal, const std::function<bool (const juce::String&)>& isTemporary,
                             const std::atomic<bool>* stop = nullptr);

} // namespace orlavo
