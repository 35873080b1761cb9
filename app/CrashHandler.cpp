#include "app/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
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

constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS };

bool copyPath (char* target, const juce::String& path)
{
    const auto bytes = path.getNumBytesAsUTF8();

    if (bytes + 1 > maxPathBytes)
        return false;

    std::memcpy (target, path.toRawUTF8(), bytes + 1);
    return true;
}

void writeAll (int fd, const char* data, size_t size)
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

    // The log line ends after the backtrace's last line.
    writeText (fd, "\r\n");
}

void onCrash (int signal, siginfo_t*, void*)
{
    if (crashing.test_and_set())
    {
        // Another thread is already writing the report; it will end the process.
        for (;;)
            ::pause();
    }

    if (AppLogger::processLogStarted())
    {
        const int fd = ::open (logFilePath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);

        if (fd >= 0)
        {
            writeBacktrace (fd);
            ::close (fd);
        }
    }
    else
    {
        // The log is started now: a fresh file with the header, written beside the old one and
        // then put in its place.
        makeLogFolder();
        const int fd = ::open (temporaryPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd >= 0)
        {
            writeText (fd, AppLogger::headerLine);
            writeText (fd, "\r\n");
            writeBacktrace (fd);
            ::close (fd);
            ::rename (temporaryPath, logFilePath);
        }
    }

    // The handler was reset to the default on entry: the signal now ends the process.
    ::raise (signal);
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
    action.sa_flags = static_cast<int> (SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
    sigemptyset (&action.sa_mask);

    for (const int signal : fatalSignals)
        ::sigaction (signal, &action, nullptr);

    return true;
}

} // namespace orlavo
