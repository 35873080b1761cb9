#pragma once

#include "app/ProjectFile.h"
#include "ui/export/ExportFiles.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace orlavo
{

// What exports and project saves that were killed left behind (the files their journals name,
// see removeStaleTemporaries), removed as the application starts rather than at the next export or
// save. A journal may hold many records and a file may sit on a slow disk, so the sweep runs on a
// thread of its own and the window does not wait for it.
//
// Thread contract: made and destroyed on the message thread. finished runs on the message thread
// once the sweep is done, unless this object has gone by then.
class StartupSweep final
{
public:
    StartupSweep (std::function<void()> finished = {}, const juce::File& exportJournal = defaultExportJournal(),
                  const juce::File& saveJournal = defaultSaveJournal());

    // Stops the sweep at its next record and waits for its thread.
    ~StartupSweep();

private:
    std::function<void()> finished;
    std::atomic<bool> stop { false };
    std::thread worker;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StartupSweep)
    JUCE_DECLARE_NON_COPYABLE (StartupSweep)
};

} // namespace orlavo
