#include "app/AppLogger.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace orlavo
{
namespace
{
const juce::String header = juce::String (AppLogger::headerLine) + "\r\n";

// Runs the crashing child with its own application-data folder; returns its wait status.
int runCrashChild (const juce::String& mode, const juce::File& configHome)
{
    std::vector<std::string> environment;

    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "XDG_CONFIG_HOME=", 16) != 0)
            environment.emplace_back (*e);

    environment.push_back ("XDG_CONFIG_HOME=" + configHome.getFullPathName().toStdString());

    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back (entry.data());
    envp.push_back (nullptr);

    std::string program = ORLAVO_CRASH_CHILD;
    std::string argument = mode.toStdString();
    char* argv[] = { program.data(), argument.data(), nullptr };

    pid_t child = 0;
    if (posix_spawn (&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;

    int status = 0;
    waitpid (child, &status, 0);
    return status;
}

TEST (CrashHandler, ACrashLeavesTheHeaderAndABacktraceWithCrLf)
{
    struct Case
    {
        const char* mode;
        int signal;
        bool earlierLog;
    };

    std::vector<Case> cases {
        { "segv", SIGSEGV, true },
        { "segv", SIGSEGV, false }, // a fresh installation: no folder yet
        { "abort", SIGABRT, true },
        { "signed-in-segv", SIGSEGV, true },
    };

#if ! defined(__SANITIZE_ADDRESS__)
    // Only the alternate signal stack lets the handler run when the stack itself is used up.
    // The address sanitizer reports stack overflows itself.
    cases.push_back ({ "overflow", SIGSEGV, true });
#endif

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + (c.earlierLog ? " after an earlier log" : " on a fresh installation"));
        const juce::TemporaryFile configHome;
        const auto logFile = configHome.getFile().getChildFile ("Orlavo/Logs/Log.txt");

        // An earlier run's report: dropped when the crash comes before any sign-in, sent and
        // reset by the sign-in otherwise. Never kept.
        if (c.earlierLog)
        {
            ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (logFile.replaceWithText (header + "EARLIER REPORT\r\n", false, false, nullptr));
        }

        const int status = runCrashChild (c.mode, configHome.getFile());
        ASSERT_TRUE (WIFSIGNALED (status)) << "status " << status;
        EXPECT_EQ (WTERMSIG (status), c.signal);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (logFile.loadFileAsData (bytes));
        const auto text = bytes.toString();

        EXPECT_TRUE (text.startsWith (header)) << text;
        EXPECT_EQ (text.indexOf (1, AppLogger::headerLine), -1) << "one header only";
        EXPECT_FALSE (text.contains ("EARLIER REPORT"));
        EXPECT_TRUE (text.contains ("orlavo_crash_child")) << "the backtrace names the program's frames";
        EXPECT_GT (juce::StringArray::fromLines (text).size(), 4);
        EXPECT_TRUE (text.endsWith ("\r\n"));

        for (int i = 0; i < text.length(); ++i)
        {
            if (text[i] == '\n')
            {
                ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
            }
        }

        EXPECT_FALSE (logFile.getParentDirectory().getChildFile (".Log.txt.crash").exists());
    }
}
} // namespace
} // namespace orlavo
