#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace orlavo
{

// The files an export works with before its result takes the target's place.

// The journal of export temporaries: a folder in the application's data folder with one record
// per temporary file that an export made and has not removed yet, so that what an export that was
// killed left behind can be told from files of the user's that merely look alike. Any thread.
juce::File defaultExportJournal();

// A temporary file of a running export. It is made where nothing existed yet, and an exclusive
// lock on it (flock) is held for as long as this object keeps it, so that the sweep of another
// export, in this process or another, knows its owner lives; once the owner is gone, however it
// ended, the lock is gone with it. Before anything is written to it, its path and identity
// (device and inode) are recorded in the journal; the record goes when the file is removed or
// released. The file is removed when this object goes, unless it has been released (after it took
// the target's place).
//
// Thread contract: one thread at a time uses an object; any thread.
class ExportTemporary final
{
public:
    ExportTemporary() = default;
    ~ExportTemporary();

    ExportTemporary (ExportTemporary&& other) noexcept;
    ExportTemporary& operator= (ExportTemporary&& other) noexcept;

    // Creates and locks an empty file in folder under a name that nameFor gives for a random
    // number, only where nothing exists yet (never through a link, never over another file),
    // trying a few numbers, and records it in the journal. An empty object when none could be
    // made. A file whose record cannot be written is still made: the export removes it itself, and
    // only should it be killed would the file stay, for the user to remove.
    static ExportTemporary create (const juce::File& folder, const std::function<juce::String (uint32_t)>& nameFor,
                                   const juce::File& journal);

    const juce::File& getFile() const noexcept { return file; }
    bool isValid() const noexcept { return file != juce::File(); }

    // Removes the file now, then its record, and drops the lock.
    void remove();

    // Keeps the file where it is (it is the target now), removes its record and drops the lock.
    void release();

private:
    juce::File file;
    juce::File record;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (ExportTemporary)
};

// Removes what exports that were killed left behind: only files that a record in the journal
// names and that are still the very file recorded (same path, device and inode), a regular file of
// this user with no other link, whose name isTemporary accepts, and that nobody holds the lock of
// an ExportTemporary on. Every other file stays, whatever its name: the user's files, links,
// FIFOs, folders, a recorded file that has since been linked elsewhere or replaced. A record
// whose file is gone, replaced or no longer removable is dropped; a record whose file is locked (its
// export runs, in this process or another) stays, and so does one whose file cannot be looked at
// now. Any thread.
void removeStaleTemporaries (const juce::File& journal, const std::function<bool (const juce::String&)>& isTemporary);

// Puts the complete temporary file in the target's place in one step: a file at the target is
// replaced, a folder (even an empty one) is refused and stays. False when refused or when the
// rename fails; the temporary file is then still there for the caller to remove. Any thread.
bool replaceTarget (const juce::File& temporary, const juce::File& target);

} // namespace orlavo
