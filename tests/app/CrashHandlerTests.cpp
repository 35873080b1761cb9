/*
 * Tests the crash handler from outside. Each test spawns the crashing helper program with its own
 * XDG_CONFIG_HOME, lets it die by a signal, then reads the log it left in that folder. The checks
 * cover the log's shape (one header, CRLF line ends, a backtrace naming the helper's frames),
 * whether an earlier unsent report is kept, the size cap, and the export's child processes ending
 * with the crash. They also check that a second fatal signal does not cut the report short and
 * that a sign-in sends the kept log once and resets it.
 */
#include "app/AppLogger.h"
#include "backend/BackendClient.h"
#include "support/ChildProcesses.h"
#include "support/LocalBackendProcess.h"
#include "support/MessageLoop.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare environ itself; startCrashChild copies it to build the
// child's environment.
extern char** environ;

namespace orlavo
{
namespace
{
// Every log must begin with exactly this line, ended by CRLF like every other line.
const juce::String header = juce::String (AppLogger::headerLine) + "\r\n";

// Starts the crashing child with its own application-data folder, the further arguments and
// environment entries; -1 when it cannot start.
pid_t startCrashChild (const juce::String& mode, const juce::File& configHome, std::vector<std::string> arguments = {},
                       const std::vector<std::string>& moreEnvironment = {})
{
    // Every inherited entry except XDG_CONFIG_HOME is copied, so the child's log goes to the given
    // folder and not the user's own; the extra entries come last.
    std::vector<std::string> environment;

    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "XDG_CONFIG_HOME=", 16) != 0)
            environment.emplace_back (*e);

    environment.push_back ("XDG_CONFIG_HOME=" + configHome.getFullPathName().toStdString());
    environment.insert (environment.end(), moreEnvironment.begin(), moreEnvironment.end());

    // posix_spawn needs null-terminated arrays of char pointers; these point into the strings of
    // environment and arguments, which must live until the spawn returns.
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back (entry.data());
    envp.push_back (nullptr);

    std::string program = ORLAVO_CRASH_CHILD;
    // argv[0] is the program path from ORLAVO_CRASH_CHILD and argv[1] the mode, followed by any
    // further arguments, such as the three paths of the export mode.
    arguments.insert (arguments.begin(), { program, mode.toStdString() });
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    pid_t child = 0;
    // Only a failure to start gives -1; a child that starts and then crashes shows it in its wait
    // status.
    if (posix_spawn (&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;

    return child;
}

// Runs the crashing child to its end; returns its wait status.
int runCrashChild (const juce::String& mode, const juce::File& configHome)
{
    const auto child = startCrashChild (mode, configHome);

    if (child < 0)
        return -1;

    int status = 0;
    waitpid (child, &status, 0);
    return status;
}

juce::String fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString();
}

juce::File logFileIn (const juce::File& configHome)
{
    return configHome.getChildFile ("Orlavo/Logs/Log.txt");
}

TEST (CrashHandler, ACrashLeavesTheHeaderAndABacktraceWithCrLf)
{
    struct Case
    {
        const char* mode;
        int signal;
        bool earlierLog;
        bool earlierKept; // not sent yet: it stays, before the new backtrace
    };

    // Each case gives the mode, the signal the child must die of, whether an earlier report is
    // written first, and whether it must survive.
    std::vector<Case> cases {
        { "segv", SIGSEGV, true, true },
        { "segv", SIGSEGV, false, false }, // a fresh installation: no folder yet
        { "abort", SIGABRT, true, true },
        { "signed-in-segv", SIGSEGV, true, false }, // the sign-in sent it and reset the file
    };

#if ! defined(__SANITIZE_ADDRESS__)
    // Only the alternate signal stack lets the handler run when the stack itself is used up.
    // The address sanitizer reports stack overflows itself.
    cases.push_back ({ "overflow", SIGSEGV, true, true });
#endif

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + (c.earlierLog ? " after an earlier log" : " on a fresh installation"));
        const juce::TemporaryFile configHome;
        const auto logFile = configHome.getFile().getChildFile ("Orlavo/Logs/Log.txt");

        // An earlier run's report: kept when the crash comes before any sign-in, sent and reset
        // by the sign-in otherwise.
        if (c.earlierLog)
        {
            ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (logFile.replaceWithText (header + "EARLIER REPORT\r\n", false, false, nullptr));
        }

        const int status = runCrashChild (c.mode, configHome.getFile());
        // The handler must let the crash's own signal end the process, so the parent sees a death
        // by that signal and not an exit code.
        ASSERT_TRUE (WIFSIGNALED (status)) << "status " << status;
        EXPECT_EQ (WTERMSIG (status), c.signal);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (logFile.loadFileAsData (bytes));
        const auto text = bytes.toString();

        EXPECT_TRUE (text.startsWith (header)) << text;
        EXPECT_EQ (text.indexOf (1, AppLogger::headerLine), -1) << "one header only";
        EXPECT_EQ (text.contains ("EARLIER REPORT"), c.earlierKept);
        EXPECT_TRUE (text.contains ("orlavo_crash_child")) << "the backtrace names the program's frames";
        EXPECT_GT (juce::StringArray::fromLines (text).size(), 4);
        EXPECT_TRUE (text.endsWith ("\r\n"));

        // Every line feed must follow a carriage return; index 0 fails too, since nothing precedes
        // it.
        for (int i = 0; i < text.length(); ++i)
        {
            if (text[i] == '\n')
            {
                ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
            }
        }

        // The fresh log is written through this side file first, and it must be gone once the
        // crash is over.
        EXPECT_FALSE (logFile.getParentDirectory().getChildFile (".Log.txt.crash").exists());
    }
}

// A crash during a video export whose ffmpeg is a wrapper script, which runs the program as its
// child and waits for it: the crash ends both, as SIGTERM would, and the report is still written.
TEST (CrashHandler, ACrashEndsTheRunningExportsFfmpegAndWhatItStartedAndStillWritesTheReport)
{
    const test::ScratchFolder work;
    const auto wrapper = work.file.getChildFile ("ffmpeg");
    // The script given as ffmpeg sleeps, so the export never ends by itself, and the script has a
    // child of its own.
    ASSERT_TRUE (wrapper.replaceWithText ("#!/bin/sh\n/bin/sleep 100000\necho done\n", false, false, "\n"));
    ASSERT_TRUE (wrapper.setExecutePermission (true));
    const auto video = work.file.getChildFile ("video.mp4");
    ASSERT_TRUE (video.replaceWithText ("a video"));
    const auto configHome = work.file.getChildFile ("config");

    // The crashing process and every process the export starts carry it.
    const auto marker = "ORLAVO_CRASH_EXPORT=" + work.file.getFullPathName().toStdString();
    // The marker is in the helper's environment and is inherited by everything the export starts;
    // this is how the sleeping grandchild is found.
    const auto processes = [&marker]
    {
        return test::processesWithEnvironment (marker);
    };

    const auto child = startCrashChild ("export", configHome,
                                        { wrapper.getFullPathName().toStdString(), video.getFullPathName().toStdString(),
                                          work.file.getChildFile ("out.mp4").getFullPathName().toStdString() },
                                        { marker });
    ASSERT_GT (child, 0);

    // Whatever the outcome, nothing is left running.
    struct Reaper
    {
        std::function<std::vector<int>()> processes;

        ~Reaper()
        {
            for (const auto process : processes())
                ::kill (process, SIGKILL);
        }
    } reaper { processes };

    // Three marked processes mean the export has reached the sleep: the helper, the shell running
    // the script, and the sleep. Crashing earlier could miss the grandchild.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return processes().size() == 3;
                                  }))
        << "the crashing process, the wrapper and its program";

    ASSERT_EQ (::kill (child, SIGSEGV), 0);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGSEGV) << "status " << status;

    // An empty list shows the handler ended the script and its sleep too, not only its direct
    // child.
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      return processes().empty();
                                  }))
        << processes().size() << " of the export's processes outlived the crash";

    juce::MemoryBlock bytes;
    ASSERT_TRUE (logFileIn (configHome).loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith (header)) << text;
    EXPECT_TRUE (text.contains ("orlavo_crash_child")) << "the backtrace names the program's frames";
    EXPECT_TRUE (text.endsWith ("\r\n"));
}

TEST (CrashHandler, TwoCrashesBeforeASignInBothReachTheBackendAtTheNextSignIn)
{
    const juce::TemporaryFile configHome;
    const auto logFile = logFileIn (configHome.getFile());

    const int first = runCrashChild ("segv", configHome.getFile());
    ASSERT_TRUE (WIFSIGNALED (first)) << "status " << first;
    const auto afterFirst = fileBytes (logFile);
    ASSERT_TRUE (afterFirst.contains ("orlavo_crash_child"));

    const int second = runCrashChild ("abort", configHome.getFile());
    ASSERT_TRUE (WIFSIGNALED (second)) << "status " << second;
    const auto afterSecond = fileBytes (logFile);
    // The second crash appends: the file must start with the first run's bytes exactly, and the
    // second backtrace must lie after them.
    EXPECT_TRUE (afterSecond.startsWith (afterFirst)) << "the first report is kept whole";
    EXPECT_TRUE (afterSecond.substring (afterFirst.length()).contains ("orlavo_crash_child")) << "the second backtrace follows it";
    EXPECT_EQ (afterSecond.indexOf (1, AppLogger::headerLine), -1) << "one header only";

    // The next sign-in sends the file as it is, once, and starts it afresh.
    const std::string mail = "ana@orlavo.example";
    test::LocalBackendProcess backend ({ "--user", mail + ":secret" });
    BackendClient client (backend.baseAddress());
    bool signedIn = false;
    client.login (juce::String (mail), "secret", [&signedIn] (bool ok)
                  {
                      signedIn = ok;
                  });
    ASSERT_TRUE (signedIn);

    // Building the logger is what a sign-in does. The existing file's text goes to the callback,
    // which pushes it to the backend, and the file is restarted with the header alone.
    const AppLogger logger (logFile, [&client] (const juce::String& text)
                            {
                                client.pushCrashLog (text);
                            });
    client.waitForPendingRequests();

    std::vector<std::string> sent;

    // Only push_crashlog requests are collected; exactly one must carry the file's text byte for
    // byte.
    for (const auto& entry : backend.reports())
        if (entry.value ("endpoint", std::string()) == "push_crashlog")
            sent.push_back (entry["fields"].value ("log_text", std::string()));

    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0], afterSecond.toStdString());
    EXPECT_EQ (fileBytes (logFile), header);
}

TEST (CrashHandler, AKeptReportNearTheSizeLimitMakesWayForTheNewCrash)
{
    const juce::TemporaryFile configHome;
    const auto logFile = logFileIn (configHome.getFile());
    ASSERT_TRUE (logFile.getParentDirectory().createDirectory());

    // An unsent report that leaves too little room for another backtrace.
    const auto earlier = header + juce::String::repeatedString ("EARLIER REPORT\r\n", (int) (AppLogger::maxLogBytes - 1000) / 16);
    ASSERT_TRUE (logFile.replaceWithText (earlier, false, false, nullptr));

    const int status = runCrashChild ("segv", configHome.getFile());
    ASSERT_TRUE (WIFSIGNALED (status)) << "status " << status;

    const auto text = fileBytes (logFile);
    // The file stays within the limit, and none of the earlier report's lines remain to make room
    // for the new backtrace.
    EXPECT_LE ((size_t) logFile.getSize(), AppLogger::maxLogBytes);
    EXPECT_TRUE (text.startsWith (header));
    EXPECT_FALSE (text.contains ("EARLIER REPORT"));
    EXPECT_TRUE (text.contains ("orlavo_crash_child"));
    EXPECT_TRUE (text.endsWith ("\r\n"));
}

// The signals blocked by the process's main thread, from /proc.
uint64_t blockedSignals (pid_t process)
{
    // SigBlk holds a hex mask in which bit n-1 stands for signal n; a missing file or line gives
    // 0.
    const auto status = juce::File ("/proc/" + juce::String (process) + "/status").loadFileAsString();

    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("SigBlk:"))
            return (uint64_t) line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();

    return 0;
}

TEST (CrashHandler, ASecondFatalSignalDuringTheReportEndsTheProcessOnceTheReportIsWritten)
{
    const juce::TemporaryFile configHome;
    const auto logFolder = logFileIn (configHome.getFile()).getParentDirectory();
    ASSERT_TRUE (logFolder.createDirectory());

    // The fresh log is written through this file first; as a pipe it holds the handler until the
    // test reads from it.
    const auto pipe = logFolder.getChildFile (".Log.txt.crash");
    // Opening a named pipe for writing blocks until a reader opens it, so the child is held inside
    // its handler.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto child = startCrashChild ("segv", configHome.getFile());
    ASSERT_GT (child, 0);

    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    // Signal n is bit n-1 of the mask; with SIGSEGV as 11 on Linux, that is bit 10.
    const uint64_t segvBit = uint64_t { 1 } << (SIGSEGV - 1);
    int status = 0;
    bool ended = false;

    // Inside the handler the crash's own signal is blocked.
    while ((blockedSignals (child) & segvBit) == 0)
    {
        // If the child ends before SIGSEGV shows as blocked, the pipe never held it and the test
        // cannot go on.
        ASSERT_EQ (waitpid (child, &status, WNOHANG), 0) << "the child ended before it was held";
        ASSERT_LT (std::chrono::steady_clock::now(), ceiling);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // This second fatal signal arrives while the handler is held; the report must still be written
    // in full before the process ends.
    ASSERT_EQ (::kill (child, SIGABRT), 0);

    // Opening without blocking lets the child's waiting open for writing complete; the loop below
    // then drains what it writes.
    const int reader = ::open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE (reader, 0);
    std::string written;

    while (! ended)
    {
        pollfd watched { reader, POLLIN, 0 };
        ::poll (&watched, 1, 20);
        char block[4096];

        // Reads until nothing is waiting: read gives -1 when the pipe is empty and 0 once the
        // writer has closed it.
        for (ssize_t n; (n = ::read (reader, block, sizeof (block))) > 0;)
            written.append (block, (size_t) n);

        // The pipe is drained before this check, so bytes written just before the end are already
        // collected.
        ended = waitpid (child, &status, WNOHANG) == child;

        if (! ended && std::chrono::steady_clock::now() > ceiling)
        {
            ::kill (child, SIGKILL);
            waitpid (child, &status, 0);
            ADD_FAILURE() << "the crashed process was still there after the second signal";
            break;
        }
    }

    ::close (reader);
    EXPECT_TRUE (ended);
    EXPECT_TRUE (WIFSIGNALED (status)) << "status " << status;
    EXPECT_TRUE (juce::String (written).startsWith (header)) << written;
    EXPECT_TRUE (juce::String (written).contains ("orlavo_crash_child")) << "the report was written to its end";
}
} // namespace
} // namespace orlavo
