#include "app/CrashHandler.h"

#include "platform/ProcessRunner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orlavo
{

namespace
{
// Everything below lives in static storage so that the handler never allocates.
constexpr size_t maxPathBytes = 4096;
char logFolderPath[maxPathBytes];
char folderScratch[maxPathBytes];
char logFilePath[maxPathBytes];
char temporaryPath[maxPathBytes];

int pipeReadEnd = -1;
int pipeWriteEnd = -1;

constexpr size_t alternateStackBytes = 256 * 1024;
alignas (16) char alternateStack[alternateStackBytes];

constexpr int maxFrames = 128;
void* frames[maxFrames];

char pipeChunk[2048];
char lineEndChunk[2 * sizeof (pipeChunk)];

std::atomic_flag crashing = ATOMIC_FLAG_INIT;
std::atomic<bool> reportWritten { false };

// How many more bytes the file may take, so that it stays within the log's size limit.
size_t bytesLeft = 0;

// An earlier report is kept only when at least this much room is left after it for the new
// backtrace (128 frames of symbol text); otherwise the file starts afresh.
constexpr size_t backtraceRoom = 64 * 1024;

// How long a thread that crashes while another writes the report lets it finish.
constexpr int reportWaitSteps = 300;
constexpr long reportWaitStepNanoseconds = 10 * 1000 * 1000;

constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS };

bool copyPath (char* target, const juce::String& path)
{
    const auto bytes = path.getNumBytesAsUTF8();

    if (bytes + 1 > maxPathBytes)
        return false;

    std::memcpy (target, path.toRawUTF8(), bytes + 1);
    return true;
}

void writeUnbounded (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return;

        data += written;
        size -= (size_t) written;
    }
}

// Writes what still fits within the size limit and drops the rest.
void writeAll (int fd, const char* data, size_t size)
{
    size = std::min (size, bytesLeft);
    bytesLeft -= size;
    writeUnbounded (fd, data, size);
}

void writeText (int fd, const char* text)
{
    writeAll (fd, text, std::strlen (text));
}

// Creates the log folder and any missing parents.
void makeLogFolder()
{
    std::memcpy (folderScratch, logFolderPath, sizeof (folderScratch));

    for (char* p = folderScratch + 1; *p != 0; ++p)
    {
        if (*p == '/')
        {
            *p = 0;
            ::mkdir (folderScratch, 0755);
            *p = '/';
        }
    }

    ::mkdir (folderScratch, 0755);
}

// Moves what the pipe holds into the file, each line feed written as CR LF.
void drainPipeInto (int fd, char& previous)
{
    for (;;)
    {
        const auto got = ::read (pipeReadEnd, pipeChunk, sizeof (pipeChunk));

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            return;

        size_t out = 0;

        for (ssize_t i = 0; i < got; ++i)
        {
            if (pipeChunk[i] == '\n' && previous != '\r')
                lineEndChunk[out++] = '\r';

            lineEndChunk[out++] = pipeChunk[i];
            previous = pipeChunk[i];
        }

        writeAll (fd, lineEndChunk, out);
    }
}

void writeBacktrace (int fd)
{
    const int count = ::backtrace (frames, maxFrames);
    char previous = 0;

    // One frame at a time, so the pipe never holds more than one line.
    for (int i = 0; i < count; ++i)
    {
        ::backtrace_symbols_fd (frames + i, 1, pipeWriteEnd);
        drainPipeInto (fd, previous);
    }

    // The log line ends after the backtrace's last line, even when the limit cut the backtrace.
    writeUnbounded (fd, "\r\n", 2);
}

// The existing log file, open for appending, when the backtrace belongs after what it holds: this
// run's log once a sign-in has started it, or an earlier report that no sign-in has sent yet. -1
// when the file is to start afresh: missing, not a regular file, no report, or too full.
int openLogToKeep()
{
    // Non-blocking, so that something other than a file there cannot hold the handler.
    const int fd = ::open (logFilePath, O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return -1;

    struct stat info
    {};
    const bool usable = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
                        && (AppLogger::processLogStarted() || info.st_size > AppLogger::reportThreshold)
                        && static_cast<size_t> (info.st_size) + backtraceRoom <= AppLogger::maxLogBytes;

    if (! usable)
    {
        ::close (fd);
        return -1;
    }

    bytesLeft = AppLogger::maxLogBytes - static_cast<size_t> (info.st_size) - 2;
    return fd;
}

// Ends the process with the signal, whatever is pending or blocked.
[[noreturn]] void endProcess (int signal)
{
    // From now on every fatal signal takes its default action, so nothing pending runs the
    // handler again.
    struct sigaction action
    {};
    action.sa_handler = SIG_DFL;
    sigemptyset (&action.sa_mask);

    for (const int fatal : fatalSignals)
        ::sigaction (fatal, &action, nullptr);

    // The signal is blocked while the handler runs: raised, then unblocked, it ends the process.
    sigset_t only;
    sigemptyset (&only);
    sigaddset (&only, signal);
    ::raise (signal);
    ::sigprocmask (SIG_UNBLOCK, &only, nullptr);
    ::_exit (128 + signal);
}

void onCrash (int signal, siginfo_t*, void*)
{
    // The other fatal signals are blocked on this thread while it runs, so only another thread
    // can get here again: it gives the report a moment to be written, then ends the process.
    if (crashing.test_and_set())
    {
        for (int step = 0; step < reportWaitSteps && ! reportWritten.load(); ++step)
        {
            const timespec pause { 0, reportWaitStepNanoseconds };
            ::nanosleep (&pause, nullptr);
        }

        endProcess (signal);
    }

    // First what must not outlive the process: ffmpeg and what a wrapper of it started, as the
    // ending signals do. Only then the report, which may take a while or fail half way.
    endRunningChildGroups();

    makeLogFolder();

    if (const int fd = openLogToKeep(); fd >= 0)
    {
        writeBacktrace (fd);
        ::close (fd);
    }
    else
    {
        // A fresh file with the header, written beside the old one and then put in its place.
        const int fresh = ::open (temporaryPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fresh >= 0)
        {
            bytesLeft = AppLogger::maxLogBytes - 2;
            writeText (fresh, AppLogger::headerLine);
            writeText (fresh, "\r\n");
            writeBacktrace (fresh);
            ::close (fresh);
            ::rename (temporaryPath, logFilePath);
        }
    }

    reportWritten.store (true);
    endProcess (signal);
}
} // namespace

bool CrashHandler::install (const juce::File& logFile)
{
    const auto folder = logFile.getParentDirectory();

    if (! copyPath (logFolderPath, folder.getFullPathName())
        || ! copyPath (logFilePath, logFile.getFullPathName())
        || ! copyPath (temporaryPath, folder.getChildFile ("." + logFile.getFileName() + ".crash").getFullPathName()))
        return false;

    if (pipeReadEnd < 0)
    {
        int ends[2];

        if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
            return false;

        pipeReadEnd = ends[0];
        pipeWriteEnd = ends[1];
    }

    // The first backtrace loads the unwinder, which allocates: do it now, not inside the handler.
    ::backtrace (frames, 2);

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = alternateStackBytes;
    stack.ss_flags = 0;
    ::sigaltstack (&stack, nullptr);

    struct sigaction action
    {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;

    // While one of them is handled the others wait: a second fatal signal on this thread (a fault
    // in the handler itself, or one sent from outside) then ends the process instead of running
    // the handler again inside itself.
    sigemptyset (&action.sa_mask);

    for (const int signal : fatalSignals)
        sigaddset (&action.sa_mask, signal);

    for (const int signal : fatalSignals)
        ::sigaction (signal, &action, nullptr);

    return true;
}

} // namespace orlavo
