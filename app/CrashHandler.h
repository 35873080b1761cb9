#pragma once

#include "app/AppLogger.h"

namespace orlavo
{

// Appends the crashing thread's backtrace to the log file when the process dies of a fatal signal
// (segmentation fault, bus error, illegal instruction, arithmetic error, abort, bad system call),
// then lets the signal end the process.
//
// Everything the handler needs is prepared by install: the file paths, an alternate signal stack
// for the installing thread (so a stack overflow can still be reported) and a pipe through which
// the backtrace is formatted. The handler itself only makes async-signal-safe calls: it allocates
// nothing, takes no lock and never reaches the AppLogger object. When no log was started in this
// run it rewrites the file as a fresh log (header first), as starting the log would.
class CrashHandler final
{
public:
    // Message thread, at start-up. False when the handler could not be prepared (path too long,
    // no pipe); the application then runs without it.
    static bool install (const juce::File& logFile = AppLogger::defaultLogFile());

private:
    CrashHandler() = delete;
};

} // namespace orlavo
