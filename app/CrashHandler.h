#pragma once

#include "app/AppLogger.h"

namespace orlavo
{

// Appends the crashing thread's backtrace to the log file when the process dies of a fatal signal
// (segmentation fault, bus error, illegal instruction, arithmetic error, abort, bad system call),
// then lets the signal end the process. Before it writes anything it ends the process groups of
// the children that runProcess is running (endRunningChildGroups), as SIGTERM and SIGHUP do: an
// export's ffmpeg, and what a wrapper script of it started, never outlive a crash.
//
// Everything the handler needs is prepared by install: the file paths, an alternate signal stack
// for the installing thread (so a stack overflow can still be reported) and a pipe through which
// the backtrace is formatted. The handler itself only makes async-signal-safe calls: it allocates
// nothing, takes no lock and never reaches the AppLogger object.
//
// What it writes to: the log as it is when a sign-in has started it in this run, or when it holds
// an earlier report that no sign-in has sent yet (so that the next sign-in sends both); otherwise
// a fresh log (header first), as starting the log would. The file never grows past
// AppLogger::maxLogBytes: an earlier report that leaves too little room for the new backtrace
// makes way for it, and a backtrace is cut at the limit.
//
// A second fatal signal never leaves the process hanging: while the handler runs the other fatal
// signals are blocked on its thread (a fault inside the handler ends the process at once), and a
// thread that crashes meanwhile gives the report a few seconds, then ends the process.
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
