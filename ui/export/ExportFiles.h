#pragma once

#include "platform/JournalledTemporary.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace orlavo
{

// The files an export works with before its result takes the target's place. Its temporary files
// are JournalledTemporary files recorded in the export journal.

// The journal of export temporaries: "export-temporaries" in the application's data folder. Any
// thread.
juce::File defaultExportJournal();

// What exports that were killed left behind, as removeStaleTemporaries removes it: only recorded
// files named as an export's output or its WAV are. Any thread.
void removeStaleExportTemporaries (const juce::File& journal, const std::atomic<bool>* stop = nullptr);

// Puts the complete temporary file in the target's place in one step: a file at the target is
// replaced, a folder (even an empty one) is refused and stays. False when refused or when the
// rename fails; the temporary file is then still there for the caller to remove. Any thread.
bool replaceTarget (const juce::File& temporary, const juce::File& target);

} // namespace orlavo
