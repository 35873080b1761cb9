// Running child programs: how they ended, what they printed, what they were given, and ending
// them from another thread.
#include "platform/ProcessRunner.h"

#include "support/ChildProcesses.h"
#include "support/HeldDescriptors.h"
#include "support/MessageLoop.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orlavo;

TEST (ProcessRunner, TellsANormalExitFromDeathByASignal)
{
    struct Case
    {
        const char* script;
        int exitCode;
        int signal;
        bool succeeded;
        const char* description;
    };

    const Case cases[] = {
        { "exit 0", 0, 0, true, "exit status 0" },
        { "exit 3", 3, 0, false, "exit status 3" },
        { "kill -KILL $$", -1, SIGKILL, false, "killed by signal 9" },
        { "kill -SEGV $$", -1, SIGSEGV, false, "killed by signal 11" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        const auto result = runProcess ({ "sh", "-c", c.script });
        EXPECT_TRUE (result.started);
        EXPECT_EQ (result.exitCode, c.exitCode);
        EXPECT_EQ (result.signal, c.signal);
        EXPECT_EQ (result.succeeded(), c.succeeded);
        EXPECT_EQ (result.describe().rfind (c.description, 0), 0u) << result.describe();
    }
}

TEST (ProcessRunner, AProgramThatCannotStartSaysWhy)
{
    for (const auto& program : { std::string ("orlavo-no-such-program"), std::string ("/nonexistent/orlavo-tool"), std::string() })
    {
        SCOPED_TRACE (program);
        const auto result = runProcess ({ program, "--version" });
        EXPECT_FALSE (result.started);
        EXPECT_FALSE (result.succeeded());
        EXPECT_FALSE (result.failure.empty());
        EXPECT_NE (result.describe().find (program), std::string::npos);
    }

    EXPECT_FALSE (runProcess ({}).started);
}

TEST (ProcessRunner, CapturesTheStreamsTheCallerAsksFor)
{
    const std::vector<std::string> both { "sh", "-c", "printf out; printf err >&2" };

    EXPECT_EQ (runProcess (both, { ChildOutput::capture, ChildOutput::capture, {} }).output, "outerr");
    EXPECT_EQ (runProcess (both, { ChildOutput::capture, ChildOutput::discard, {} }).output, "out");
    EXPECT_EQ (runProcess (both, { ChildOutput::discard, ChildOutput::capture, {} }).output, "err");
    EXPECT_EQ (runProcess (both).output, "");

    // More than a pipe holds: the child must not block on a full pipe while the parent waits.
    const auto large = runProcess ({ "sh", "-c", "head -c 1000000 /dev/zero" }, { ChildOutput::capture, ChildOutput::discard, {} });
    EXPECT_TRUE (large.succeeded());
    EXPECT_EQ (large.output.size(), 1000000u);

    // Standard input is empty rather than this process's own.
    const auto reader = runProcess ({ "sh", "-c", "cat; printf done" }, { ChildOutput::capture, ChildOutput::discard, {} });
    EXPECT_EQ (reader.output, "done");
}

TEST (ProcessRunner, ExtraEnvironmentJoinsTheInheritedOne)
{
    ::setenv ("ORLAVO_RUNNER_KEPT", "kept", 1);
    ::setenv ("ORLAVO_RUNNER_REPLACED", "old", 1);

    const auto result = runProcess ({ "sh", "-c", "printf '%s %s %s' \"$ORLAVO_RUNNER_KEPT\" \"$ORLAVO_RUNNER_REPLACED\" \"$ORLAVO_RUNNER_ADDED\"" },
                                    { ChildOutput::capture, ChildOutput::discard, { "ORLAVO_RUNNER_REPLACED=new", "ORLAVO_RUNNER_ADDED=added" } });
    EXPECT_EQ (result.output, "kept new added");

    ::unsetenv ("ORLAVO_RUNNER_KEPT");
    ::unsetenv ("ORLAVO_RUNNER_REPLACED");
}

// A child, the user's detached one too, inherits its three streams and none of the descriptors this
// process holds, whether they are close-on-exec or not: here a file and a socket pair without it.
TEST (ProcessRunner, AChildInheritsItsStreamsAndNoOtherDescriptor)
{
    const test::HeldDescriptors held;
    ASSERT_FALSE (held.numbers().empty());

    struct Case
    {
        const char* name;
        ProcessResult (*run) (const std::vector<std::string>&, const ProcessOptions&);
        ProcessOptions options;
    };

    const Case cases[] {
        { "runProcess, output captured", [] (const std::vector<std::string>& a, const ProcessOptions& o)
          {
              return runProcess (a, o);
          },
          { ChildOutput::capture, ChildOutput::discard, {} } },
        { "runProcess, both captured", [] (const std::vector<std::string>& a, const ProcessOptions& o)
          {
              return runProcess (a, o);
          },
          { ChildOutput::capture, ChildOutput::capture, {} } },
        { "runDetachedProcess", runDetachedProcess, { ChildOutput::capture, ChildOutput::discard, {} } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = c.run ({ "sh", "-c", test::listOwnDescriptorsCommand }, c.options);
        ASSERT_TRUE (result.succeeded()) << result.describe();
        EXPECT_EQ (test::listedDescriptors (result.output), (std::vector<int> { 0, 1, 2 })) << result.output;
    }
}

// A child that would run for ten minutes, ended from another thread through the switch: at once,
// whether its output is read or not, and reaped, so that no child is left.
TEST (ProcessCancel, EndsAChildThatWouldNotEndAndLeavesNoChild)
{
    for (const auto output : { ChildOutput::discard, ChildOutput::capture })
    {
        SCOPED_TRACE (output == ChildOutput::capture ? "captured" : "discarded");
        const auto children = test::childProcesses();
        ProcessCancel cancel;
        ProcessResult result;
        std::thread waiting ([&]
                             {
                                 result = runProcess ({ "sleep", "600" }, { output, ChildOutput::discard, {} }, &cancel);
                             });

        // Waits for the child to exist, however loaded the machine.
        const auto started = juce::Time::getMillisecondCounter();

        while (test::childProcesses().size() == children.size() && juce::Time::getMillisecondCounter() - started < 120000)
            std::this_thread::yield();

        EXPECT_EQ (test::childProcesses().size(), children.size() + 1);
        cancel.cancel();
        waiting.join();

        EXPECT_TRUE (result.started);
        EXPECT_TRUE (result.cancelled);
        EXPECT_EQ (result.signal, SIGKILL);
        EXPECT_FALSE (result.succeeded());
        EXPECT_EQ (test::childProcesses(), children);
    }
}

// A program that runs another as its child without exec, as wrapper scripts do, and one that
// leaves a program of its own behind: that program holds the capture pipe open for good. The wait
// ends with the child all the same, and a cancel ends the program the wrapper runs too.
TEST (ProcessCancel, EndsTheWholeGroupOfAWrapperAndTheWaitEndsWithTheChildWhoeverHoldsThePipe)
{
    struct Case
    {
        const char* name;
        const char* script;
        bool cancel;
        int exitCode;
        int signal;
        const char* output;
        size_t leftBehind; // processes of the child's group still running once the wait has ended
    };

    const Case cases[] {
        { "a wrapper, cancelled", "/bin/sleep 100000; echo done", true, -1, SIGKILL, "", 0 },
        { "a child that leaves its own behind", "/bin/sleep 100000 & echo started", false, 0, 0, "started\n", 1 },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto marker = "ORLAVO_RUNNER_GROUP=" + std::to_string (::getpid()) + "-" + std::to_string (++number);
        const auto group = [&marker]
        {
            return test::processesWithEnvironment (marker);
        };
        const auto children = test::childProcesses();
        ProcessCancel cancel;
        ProcessResult result;
        test::Signal returned;
        std::thread waiting ([&]
                             {
                                 result = runProcess ({ "sh", "-c", c.script }, { ChildOutput::capture, ChildOutput::capture, { marker } }, &cancel);
                                 returned.set();
                             });

        // The wrapper and the program it runs.
        if (c.cancel)
        {
            ASSERT_TRUE (test::pumpUntil ([&]
                                          {
                                              return group().size() == 2;
                                          }));
            cancel.cancel();
        }

        const auto ended = returned.wait();

        // A wait that never ended is freed, so that the test can report it.
        if (! ended)
            for (const auto process : group())
                ::kill (process, SIGKILL);

        waiting.join();
        EXPECT_TRUE (ended) << "the wait went on while another process held the pipe";
        EXPECT_EQ (result.cancelled, c.cancel);
        EXPECT_EQ (result.exitCode, c.exitCode);
        EXPECT_EQ (result.signal, c.signal);
        EXPECT_EQ (result.output, c.output);
        EXPECT_EQ (test::childProcesses(), children);
        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          return group().size() == c.leftBehind;
                                      }));

        for (const auto process : group())
            ::kill (process, SIGKILL);
    }
}

TEST (ProcessCancel, ASwitchPulledBeforeTheStartEndsTheChildAtOnceAndAnUnpulledOneChangesNothing)
{
    ProcessCancel pulled;
    pulled.cancel();
    const auto ended = runProcess ({ "sleep", "600" }, {}, &pulled);
    EXPECT_TRUE (ended.cancelled);
    EXPECT_EQ (ended.signal, SIGKILL);

    ProcessCancel untouched;
    const auto finished = runProcess ({ "sh", "-c", "printf done" }, { ChildOutput::capture, ChildOutput::discard, {} }, &untouched);
    EXPECT_TRUE (finished.succeeded());
    EXPECT_FALSE (finished.cancelled);
    EXPECT_EQ (finished.output, "done");
    EXPECT_FALSE (untouched.isCancelled());
}

// A process ended by SIGTERM or SIGHUP (logout, shutdown) first ends the whole groups of the
// children it runs, a wrapper's own child too, and then ends by that very signal; a signal it was
// started ignoring, as under nohup, stays ignored. The process is a fork of this one.
TEST (ProcessRunner, ATerminationSignalEndsTheGroupsOfTheChildrenAndThenTheProcessByThatSignal)
{
    struct Case
    {
        const char* name;
        int ignored; // before the handler is installed; 0 for none
        std::vector<int> sent;
        int endedBy;
    };

    const Case cases[] {
        { "SIGTERM", 0, { SIGTERM }, SIGTERM },
        { "SIGHUP", 0, { SIGHUP }, SIGHUP },
        { "SIGHUP ignored", SIGHUP, { SIGHUP, SIGTERM }, SIGTERM },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto marker = "ORLAVO_RUNNER_ENDING=" + std::to_string (::getpid()) + "-" + c.name;
        const auto group = [&marker]
        {
            return test::processesWithEnvironment (marker);
        };

        const pid_t process = ::fork();

        if (process == 0)
        {
            if (c.ignored != 0)
                ::signal (c.ignored, SIG_IGN);

            endChildrenOnTerminationSignals();
            runProcess ({ "sh", "-c", "/bin/sleep 100000; echo done" }, { ChildOutput::discard, ChildOutput::discard, { marker } });
            ::_exit (0);
        }

        ASSERT_GT (process, 0);

        // The wrapper and the program it runs.
        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          return group().size() == 2;
                                      }));

        for (const int signal : c.sent)
            ::kill (process, signal);

        int status = 0;
        ASSERT_EQ (::waitpid (process, &status, 0), process);
        EXPECT_TRUE (WIFSIGNALED (status));
        EXPECT_EQ (WTERMSIG (status), c.endedBy);
        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          return group().empty();
                                      }))
            << "a child's group outlived the process";

        for (const auto left : group())
            ::kill (left, SIGKILL);
    }
}
