#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace orlavo
{

// Where a child's standard output or standard error goes.
enum class ChildOutput
{
    inherit, // this process's own stream
    discard, // /dev/null
    capture // into ProcessResult::output (both streams share it when both are captured)
};

struct ProcessOptions
{
    ChildOutput output = ChildOutput::discard;
    ChildOutput errors = ChildOutput::discard;

    // "NAME=value" entries set for the child on top of this process's environment.
    std::vector<std::string> environment;
};

struct ProcessResult
{
    bool started = false;
    int exitCode = -1; // the status of a normal exit; -1 when the child did not exit by itself
    int signal = 0; // the signal that ended the child; 0 when it exited
    std::string output; // the captured text
    std::string failure; // why the child could not be started or waited for
    bool cancelled = false; // the child was ended through a ProcessCancel before it was reaped

    bool succeeded() const noexcept { return started && signal == 0 && exitCode == 0; }

    // "exit status 1", "killed by signal 9 (Killed)", "cannot start ffmpeg: No such file or directory"
    std::string describe() const;
};

// Lets another thread end the child that runProcess is waiting for. cancel() kills the running
// child's whole process group at once with SIGKILL (its caller wants nothing more from it; a stuck
// child may ignore gentler signals, and a wrapper script's own children end with it) and every
// child started with this switch afterwards as soon as it exists. runProcess reaps its child only
// after it has stopped watching it, so the signal never reaches another process that took over
// the child's id (nor a group of that id: the group's id stays the unreaped child's).
//
// Thread contract: cancel and isCancelled on any thread; one runProcess at a time per switch.
class ProcessCancel final
{
public:
    ProcessCancel() = default;

    void cancel();
    bool isCancelled() const;

    // runProcess's side: watch returns false (and watches nothing) once cancelled; unwatch
    // returns whether the child was cancelled while watched.
    bool watch (int childId);
    bool unwatch();

private:
    mutable std::mutex mutex;
    int child = 0;
    bool cancelled = false;
};

// Runs arguments[0] (looked up on PATH when it has no slash) with the rest as its arguments,
// without a shell, its standard input on /dev/null, and waits for it to end. Captured output is
// read while the child runs, so a talkative child never blocks on a full pipe. The child inherits
// these three streams and no other descriptor of this process, close-on-exec or not.
//
// The child leads a process group of its own, so that a cancel reaches whatever it starts in
// turn, and it is killed when the thread that started it ends (which, since that thread waits
// here, happens only when this process ends: killed, crashed or ended by a signal). Its whole
// group ends with this process too on the signals named at endChildrenOnTerminationSignals.
//
// The wait ends when the child has ended, even while something it started still holds the
// capture pipe open: what is in the pipe then is taken, and no more.
// With a cancel switch, another thread can end the child early (see ProcessCancel).
// Thread contract: any thread; blocks the caller until the child has ended.
ProcessResult runProcess (const std::vector<std::string>& arguments, const ProcessOptions& options = {},
                          ProcessCancel* cancel = nullptr);

// Runs a program that belongs to the user rather than to this process, such as the browser a web
// page opens in, as runProcess does otherwise (with the three streams and no other descriptor of
// this process, so that none of its files stays held for as long as the user keeps the program):
// it starts a session of its own (no controlling terminal, so a closed terminal's SIGHUP or a
// Ctrl-C never reaches it), has no parent-death signal and is not among the children that the
// ending signals kill. Nothing this process does
// or suffers (a quit, SIGTERM, SIGHUP, a crash) ends it or what it starts. The caller waits for it
// and so reaps it; once this process has gone, the system reaps it instead.
// Thread contract: any thread; blocks the caller until the program has ended.
ProcessResult runDetachedProcess (const std::vector<std::string>& arguments, const ProcessOptions& options = {});

// Makes SIGTERM and SIGHUP (logout, shutdown, a closed terminal) end the process groups of the
// children runProcess is running (never those of runDetachedProcess), with SIGKILL, before this process ends by that signal as it would
// have without this: same signal, same exit status. The parent-death signal alone ends only the
// child itself, not what a wrapper script started in turn. A signal this process was started
// ignoring (nohup) stays ignored, and a signal that already has a handler keeps it: this installs
// over the default action only. SIGINT is left to the application framework, which turns it into
// a quit request, and so a cancel. SIGKILL cannot be caught: after it only the parent-death signal
// ends the children themselves. Up to 16 children running at once are covered.
//
// Thread contract: any thread, any number of times (it installs once); the application calls it
// as it starts. The handler runs on whichever thread takes the signal and
// calls only async-signal-safe functions.
void endChildrenOnTerminationSignals();

// Kills the process groups of the children runProcess is running (never those of
// runDetachedProcess) with SIGKILL, for a process that is about to end by a signal: the handler of
// the ending signals calls it, and so does a crash handler. From then on a runProcess whose child
// ends leaves it unreaped and waits for the process to end, so that no group id a slot held can
// be reused meanwhile; call it only on the way out.
//
// Thread contract: any thread, a signal handler included: async-signal-safe.
void endRunningChildGroups();

// The command line for ffmpeg (or another binary of it) with the options every caller shares:
// no reading of the terminal, no banner, errors only, existing outputs overwritten.
std::vector<std::string> ffmpegArguments (const std::vector<std::string>& arguments, const std::string& program = "ffmpeg");

// Runs ffmpegArguments (arguments); its messages are captured for the caller to show.
// Thread contract: any thread; blocks until ffmpeg has ended.
ProcessResult runFfmpeg (const std::vector<std::string>& arguments);

} // namespace orlavo
