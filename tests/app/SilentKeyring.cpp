/*
 * Gives a test a private session bus with a Secret Service that never answers. The constructor
 * starts dbus-daemon on a socket in its own folder, reads the address the daemon prints, points
 * DBUS_SESSION_BUS_ADDRESS at it, and then starts the service program, which must print "ready".
 * One helper starts both children, ties each to this process's life and waits for its first line
 * of output. The destructor ends only the service and restores the earlier address; the bus ends
 * with the test process.
 */
#include "SilentKeyring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orlavo::test
{

namespace
{
// Far beyond how long either process takes to start on a loaded machine.
constexpr auto startCeiling = std::chrono::seconds (120);

// Starts the program with its standard output on a pipe and its errors dropped, ended by the kernel
// when this process ends; waits for its first line of output. The process id, or -1.
pid_t startAndAwaitFirstLine (std::vector<std::string> arguments, std::string& firstLine)
{
    // execvp needs a null-terminated array of mutable char pointers; these point into arguments,
    // which lives until the exec.
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    int output[2];
    // O_CLOEXEC keeps both pipe ends out of the new program; only the dup2 copy on standard
    // output, which lacks the flag, survives the exec.
    if (::pipe2 (output, O_CLOEXEC) != 0)
        return -1;

    // Taken before fork, so the child can tell whether this process had already ended before prctl
    // took effect.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();

    if (child == 0)
    {
        // Only async-signal-safe calls here.
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);

        // If the parent ended between fork and prctl, no death signal would ever come; the
        // reparented child sees another parent id and gives up.
        if (::getppid() != parent)
            ::_exit (3);

        ::dup2 (output[1], STDOUT_FILENO);
        const int null = ::open ("/dev/null", O_WRONLY);
        ::dup2 (null, STDERR_FILENO);
        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }

    ::close (output[1]);

    if (child < 0)
    {
        ::close (output[0]);
        return -1;
    }

    const auto deadline = std::chrono::steady_clock::now() + startCeiling;

    // poll's 100 ms timeout lets the deadline be checked while the child is silent. A read of 0 or
    // an error ends the wait early. End of file can arrive only because this process closed its
    // own write end.
    while (firstLine.find ('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        pollfd watched { output[0], POLLIN, 0 };

        if (::poll (&watched, 1, 100) <= 0)
            continue;

        char block[256];
        const auto n = ::read (output[0], block, sizeof (block));

        if (n <= 0)
            break;

        firstLine.append (block, static_cast<size_t> (n));
    }

    ::close (output[0]);

    // Without a whole line, the child is killed and reaped so that no zombie is left.
    if (firstLine.find ('\n') == std::string::npos)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, nullptr, 0);
        return -1;
    }

    // Only the text before the first newline is kept.
    firstLine.erase (firstLine.find ('\n'));
    return child;
}
} // namespace

SilentKeyring::SilentKeyring()
{
    if (! folder.createDirectory())
    {
        ADD_FAILURE() << "cannot make the bus's folder";
        return;
    }

    const auto address = "unix:path=" + folder.getChildFile ("bus").getFullPathName().toStdString();
    std::string printed;
    bus = startAndAwaitFirstLine ({ "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address", "--address=" + address },
                                  printed);

    if (bus < 0)
    {
        ADD_FAILURE() << "cannot start a private session bus (dbus-daemon)";
        return;
    }

    // Saved only once the bus runs, so the destructor puts back exactly what was there, or unsets
    // the variable if it was unset.
    if (const char* old = std::getenv ("DBUS_SESSION_BUS_ADDRESS"))
        previousAddress = old;

    ::setenv ("DBUS_SESSION_BUS_ADDRESS", printed.c_str(), 1);

    std::string ready;
    service = startAndAwaitFirstLine ({ ORLAVO_SILENT_SECRET_SERVICE }, ready);

    if (service < 0 || ready != "ready")
        ADD_FAILURE() << "the stand-in Secret Service did not start";
}

SilentKeyring::~SilentKeyring()
{
    // Also skips the -1 of a failed start; the bus is not ended here.
    if (service > 0)
    {
        ::kill (service, SIGTERM);
        ::waitpid (service, nullptr, 0);
    }

    if (previousAddress)
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", previousAddress->c_str(), 1);
    else
        ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace orlavo::test
