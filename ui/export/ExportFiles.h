#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace orlavo
{

// The files an export works with before its result takes the target's place.

// A temporary file of a running export. It is made where nothing existed yet, and an exclusive
// lock on it (flock) is held for as long as this object keeps it, so that the sweep of another
// export, in this process or another, knows its owner lives; once the owner is gone, however it
// ended, the lock is gone with it. The file is removed when this object goes, unless it has been
// released (after it took the target's place).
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
    // trying a few numbers. An empty object when none could be made.
    static ExportTemporary create (const juce::File& folder, const std::function<juce::String (uint32_t)>& nameFor);

    const juce::File& getFile() const noexcept { return file; }
    bool isValid() const noexcept { return file != juce::File(); }

    // Removes the file now and drops the lock.
    void remove();

    // Keeps the file where it is (it is the target now) and drops the lock.
    void release();

private:
    juce::File file;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (ExportTemporary)
};

// Removes the files in folder whose names isTemporary accepts and whose owner is gone: regular
// files of this user, not links, that nobody holds the lock of an ExportTemporary on. A file that
// cannot be locked (its owner lives, or the file system has no locks) stays. Any thread.
void removeStaleTemporaries (const juce::File& folder, const std::function<bool (const juce::String&)>& isTemporary);

// Puts the complete temporary file in the target's place in one step: a file at the target is
// replaced, a folder (even an empty one) is refused and stays. False when refused or when the
// rename fails; the temporary file is then still there for the caller to remove. Any thread.
bool replaceTarget (const juce::File& temporary, const juce::File& target);

} // namespace orlavo
