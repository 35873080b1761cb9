#include "platform/ProcessRunner.h"

#include "platform/ChildDescriptors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orlavo
{

namespace
{
// The parent's environment with the given "NAME=value" entries replacing or joining it.
std::vector<std::string> childEnvironment (const std::vector<std::string>& changes)
{
    std::vector<std::string> result;

    auto nameOf = [] (const std::string& entry)
    {
        return entry.substr (0, entry.find ('='));
    };
    auto changed = [&] (const std::string& entry)
    {
        for (const auto& c : changes)
            if (nameOf (c) == nameOf (entry))
                return true;
        return false;
    };

    for (auto** e = environ; e != nullptr && *e != nullptr; ++e)
        if (! changed (*e))
            result.emplace_back (*e);

    result.insert (result.end(), changes.begin(), changes.end());
    return result;
}

std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);
    return pointers;
}

// The program execve runs for name: name itself when it holds a slash, else the first executable
// regular file of that name in the folders of PATH (or the C library's default list), as execvp
// looks it up. Empty, with the reason in error, when there is none.
std::string programPath (const std::string& name, int& error)
{
    if (name.find ('/') != std::string::npos)
        return name;

    const char* searchPath = std::getenv ("PATH");
    const std::string folders = searchPath != nullptr ? searchPath : "/bin:/usr/bin";
    error = ENOENT;

    for (size_t start = 0; start <= folders.size();)
    {
        const auto end = std::min (folders.find (':', start), folders.size());
        const auto folder = folders.substr (start, end - start);
        const auto candidate = (folder.empty() ? std::string (".") : folder) + "/" + name;
        struct stat info
        {};

        if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode))
        {
            if (::access (candidate.c_str(), X_OK) == 0)
                return candidate;

            error = EACCES;
        }

        start = end + 1;
    }

    return {};
}

// A copy of descriptor above the standard streams (closing the original), so that putting the
// child's streams in place never overwrites it. -1 when none could be made.
int aboveStandardStreams (int descriptor)
{
    if (descriptor < 0 || descriptor > 2)
        return descriptor;

    const int moved = ::fcntl (descriptor, F_DUPFD_CLOEXEC, 3);
    ::close (descriptor);
    return moved;
}

// What the child does between fork and exec: only calls that are safe in the child of a process
// with threads, on data prepared before the fork.
struct ChildSetup
{
    const char* path;
    char* const* argv;
    char* const* envp;
    ChildOutput output, errors;
    int pipeWriteEnd; // above the standard streams; -1 when nothing is captured
    int failureWriteEnd; // receives errno when the child cannot be set up or exec fails
    int descriptorLimit; // for closing the inherited descriptors where neither the kernel nor /proc helps
    pid_t parent;
    const sigset_t* mask; // the starting thread's signal mask, for the program
    bool detached; // the user's program: a session of its own, outliving this process

    [[noreturn]] void fail() const
    {
        const int error = errno;
        [[maybe_unused]] const auto written = ::write (failureWriteEnd, &error, sizeof (error));
        ::_exit (127);
    }

    // Points descriptor target at /dev/null or the capture pipe; inherit leaves it.
    void direct (int target, ChildOutput mode, int flags) const
    {
        if (mode == ChildOutput::inherit)
            return;

        // Without close-on-exec: when it lands on target itself, it must stay open.
        const int source = mode == ChildOutput::capture ? pipeWriteEnd : ::open ("/dev/null", flags);

        if (source < 0 || ::dup2 (source, target) < 0)
            fail();

        if (mode != ChildOutput::capture && source != target)
            ::close (source);
    }

    [[noreturn]] void run() const
    {
        if (detached)
        {
            // Away from this process's group and terminal, so that nothing sent to them (a closed
            // terminal's SIGHUP, a Ctrl-C) reaches it, and with no parent-death signal.
            if (::setsid() < 0)
                fail();
        }
        else
        {
            // A group of its own, which a cancel ends whole.
            if (::setpgid (0, 0) != 0)
                fail();

            // Ends with the thread that started it; a parent that died before this call would
            // never send the signal, so that is checked after it.
            if (::prctl (PR_SET_PDEATHSIG, SIGKILL) != 0)
                fail();

            if (::getppid() != parent)
                ::_exit (127);
        }

        direct (0, ChildOutput::discard, O_RDONLY);
        direct (1, output, O_WRONLY);
        direct (2, errors, O_WRONLY);

        // The program gets its three streams and nothing else of this process, whatever the flags
        // of the descriptors: a browser that outlives the app must not hold its files. Only the
        // failure pipe stays until the exec, which closes it.
        closeDescriptorsAboveStandardStreams (failureWriteEnd, descriptorLimit);

        // This process's handlers must not run in the child while signals are unblocked before
        // the exec (which resets them anyway); ignored signals stay ignored, as exec keeps them.
        for (int signal = 1; signal < NSIG; ++signal)
        {
            struct sigaction action
            {};

            if (::sigaction (signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN && action.sa_handler != SIG_DFL)
            {
                action = {};
                action.sa_handler = SIG_DFL;
                ::sigaction (signal, &action, nullptr);
            }
        }

        ::pthread_sigmask (SIG_SETMASK, mask, nullptr);
        ::execve (path, argv, envp);
        fail();
    }
};

// A descriptor that tells when the child has ended (readable then), or -1 where the system has
// none; the wait then looks at the child now and then instead.
int endWatch (pid_t child)
{
#ifdef SYS_pidfd_open
    return static_cast<int> (::syscall (SYS_pidfd_open, child, 0));
#else
    static_cast<void> (child);
    return -1;
#endif
}

bool hasEnded (pid_t child)
{
    siginfo_t ended {};
    const auto result = ::waitid (P_PID, static_cast<id_t> (child), &ended, WEXITED | WNOWAIT | WNOHANG);

    // Anything but "still running" ends the wait; the reaping then tells what happened.
    return (result == 0 && ended.si_pid == child) || (result < 0 && errno != EINTR);
}

// Takes what the pipe holds now; false once it has reached its end or failed.
bool readAvailable (int descriptor, std::string& output)
{
    char buffer[4096];

    for (;;)
    {
        const auto count = ::read (descriptor, buffer, sizeof (buffer));

        if (count > 0)
            output.append (buffer, static_cast<size_t> (count));
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Reads the capture pipe until its end or until the child has ended, whichever comes first: a
// child's child that still holds the pipe must not keep the caller waiting.
void readUntilEnd (int descriptor, pid_t child, std::string& output)
{
    const int ended = endWatch (child);

    // Without a descriptor for the child's end, it is looked at every 50 ms.
    const int pause = ended >= 0 ? -1 : 50;

    for (;;)
    {
        pollfd watched[2] = { { descriptor, POLLIN, 0 }, { ended, POLLIN, 0 } };
        const auto ready = ::poll (watched, ended >= 0 ? 2 : 1, pause);

        if (ready < 0 && errno != EINTR)
            break;

        if (ready > 0 && watched[0].revents != 0 && ! readAvailable (descriptor, output))
            break;

        if (hasEnded (child))
        {
            // Everything the child wrote before its end is in the pipe by now.
            readAvailable (descriptor, output);
            break;
        }
    }

    if (ended >= 0)
        ::close (ended);
}

// The process groups of the children runProcess is running, for the handler of the ending
// signals: a slot is filled right after the fork and emptied before the child is reaped, so that
// while it holds a group, the group's leader is unreaped and its id cannot have been reused.
constexpr size_t trackedGroupCount = 16;
std::atomic<pid_t> runningGroups[trackedGroupCount] {};
std::atomic<bool> endingBySignal { false };
static_assert (std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the signal handler may only use lock-free atomics");

constexpr int endingSignals[] = { SIGTERM, SIGHUP };

// The slot that now holds group, or nullptr when every slot is taken.
std::atomic<pid_t>* trackGroup (pid_t group)
{
    for (auto& slot : runningGroups)
    {
        pid_t empty = 0;

        if (slot.compare_exchange_strong (empty, group))
            return &slot;
    }

    return nullptr;
}

// Empties the slot before its child is reaped. Should the handler have started meanwhile, it may
// still signal the group it read from the slot, so the child must stay unreaped: the process is
// ending anyway, and this thread waits for that.
void untrackGroup (std::atomic<pid_t>* slot)
{
    if (slot != nullptr)
        slot->store (0);

    while (endingBySignal.load())
        ::pause();
}

void endChildrenThenThisProcess (int signal)
{
    endRunningChildGroups();

    // The signal stays blocked until the handler returns; then its default action ends the process.
    struct sigaction action
    {};
    action.sa_handler = SIG_DFL;
    sigemptyset (&action.sa_mask);
    ::sigaction (signal, &action, nullptr);
    ::raise (signal);
}

std::string errorText (int number)
{
    return std::strerror (number);
}
} // namespace

void endRunningChildGroups()
{
    // Set before the slots are read; untrackGroup empties a slot before it looks at this.
    endingBySignal.store (true);

    for (const auto& slot : runningGroups)
    {
        if (const pid_t group = slot.load(); group > 0)
        {
            ::kill (-group, SIGKILL);
            ::kill (group, SIGKILL); // in case it left its group
        }
    }
}

void ProcessCancel::cancel()
{
    const std::lock_guard<std::mutex> lock (mutex);
    cancelled = true;

    if (child > 0)
    {
        ::kill (-child, SIGKILL);
        ::kill (child, SIGKILL); // in case it left its group
    }
}

bool ProcessCancel::isCancelled() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return cancelled;
}

bool ProcessCancel::watch (int childId)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (cancelled)
        return false;

    child = childId;
    return true;
}

bool ProcessCancel::unwatch()
{
    const std::lock_guard<std::mutex> lock (mutex);
    child = 0;
    return cancelled;
}

std::string ProcessResult::describe() const
{
    if (! started)
        return failure;

    if (signal != 0)
        return "killed by signal " + std::to_string (signal) + " (" + strsignal (signal) + ")";

    return "exit status " + std::to_string (exitCode);
}

namespace
{
enum class Ownership
{
    thisProcess, // ends with this process
    user // outlives it
};

ProcessResult runChild (const std::vector<std::string>& arguments, const ProcessOptions& options, ProcessCancel* cancel,
                        Ownership ownership)
{
    const bool detached = ownership == Ownership::user;
    ProcessResult result;

    if (arguments.empty() || arguments.front().empty())
    {
        result.failure = "no program to run";
        return result;
    }

    const bool capturing = options.output == ChildOutput::capture || options.errors == ChildOutput::capture;
    int pipeEnds[2] = { -1, -1 };
    int failureEnds[2] = { -1, -1 };

    const auto closeAll = [&]
    {
        for (const int descriptor : { pipeEnds[0], pipeEnds[1], failureEnds[0], failureEnds[1] })
            if (descriptor >= 0)
                ::close (descriptor);
    };

    const auto cannotStart = [&] (int error)
    {
        closeAll();
        result.failure = "cannot start " + arguments.front() + ": " + errorText (error);
        return result;
    };

    // Close-on-exec, so that children started by other threads at the same time do not hold the
    // write ends open; dup2 in the child clears the flag on its copy.
    if ((capturing && ::pipe2 (pipeEnds, O_CLOEXEC) != 0) || ::pipe2 (failureEnds, O_CLOEXEC) != 0)
        return cannotStart (errno);

    pipeEnds[1] = aboveStandardStreams (pipeEnds[1]);
    failureEnds[1] = aboveStandardStreams (failureEnds[1]);

    if ((capturing && pipeEnds[1] < 0) || failureEnds[1] < 0)
        return cannotStart (errno);

    int lookupError = 0;
    const auto path = programPath (arguments.front(), lookupError);

    if (path.empty())
        return cannotStart (lookupError);

    std::vector<std::string> argumentCopy (arguments);
    auto argv = pointersTo (argumentCopy);
    auto environmentCopy = options.environment.empty() ? std::vector<std::string>() : childEnvironment (options.environment);
    auto envp = pointersTo (environmentCopy);

    sigset_t all, previous;
    sigfillset (&all);
    const ChildSetup setup { path.c_str(), argv.data(), options.environment.empty() ? environ : envp.data(),
                             options.output, options.errors, pipeEnds[1], failureEnds[1], descriptorNumberLimit(),
                             ::getpid(), &previous, detached };

    // No signal handler of this process may run in the child before its exec.
    ::pthread_sigmask (SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();

    if (pid == 0)
        setup.run();

    const auto forkError = errno;
    ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);

    if (pid < 0)
        return cannotStart (forkError);

    // The group exists from here on, even before the child has made it itself, so that a cancel
    // reaches the child whenever it comes. After the exec this fails harmlessly: the child has
    // made its group by then. A detached child makes a session instead, which a group made here
    // first would forbid, and the ending signals leave it alone.
    std::atomic<pid_t>* trackedGroup = nullptr;

    if (! detached)
    {
        ::setpgid (pid, pid);
        trackedGroup = trackGroup (pid);
    }

    ::close (failureEnds[1]);
    failureEnds[1] = -1;

    if (capturing)
    {
        ::close (pipeEnds[1]);
        pipeEnds[1] = -1;
    }

    // The exec closes the failure pipe; a child that could not get there writes why first.
    int childError = 0;
    ssize_t got = 0;

    while ((got = ::read (failureEnds[0], &childError, sizeof (childError))) < 0 && errno == EINTR)
    {
    }

    if (got == static_cast<ssize_t> (sizeof (childError)))
    {
        untrackGroup (trackedGroup);

        while (::waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }

        return cannotStart (childError);
    }

    result.started = true;

    // A switch pulled before the child existed ends it now.
    if (cancel != nullptr && ! cancel->watch (pid))
    {
        ::kill (-pid, SIGKILL);
        ::kill (pid, SIGKILL);
    }

    if (capturing)
    {
        ::fcntl (pipeEnds[0], F_SETFL, ::fcntl (pipeEnds[0], F_GETFL) | O_NONBLOCK);
        readUntilEnd (pipeEnds[0], pid, result.output);
    }

    closeAll();

    // Waits for the end without reaping, so that the id stays the child's while a cancel may
    // still signal it; then stops watching and reaps.
    siginfo_t ended {};

    while (::waitid (P_PID, static_cast<id_t> (pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR)
    {
    }

    if (cancel != nullptr)
        result.cancelled = cancel->unwatch();

    untrackGroup (trackedGroup);

    int status = 0;

    while (::waitpid (pid, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            result.failure = "cannot wait for " + arguments.front() + ": " + errorText (errno);
            result.started = false;
            return result;
        }
    }

    if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.signal = WTERMSIG (status);

    return result;
}
} // namespace

ProcessResult runProcess (const std::vector<std::string>& arguments, const ProcessOptions& options, ProcessCancel* cancel)
{
    return runChild (arguments, options, cancel, Ownership::thisProcess);
}

ProcessResult runDetachedProcess (const std::vector<std::string>& arguments, const ProcessOptions& options)
{
    return runChild (arguments, options, nullptr, Ownership::user);
}

void endChildrenOnTerminationSignals()
{
    [[maybe_unused]] static const bool installed = []
    {
        struct sigaction action
        {};
        action.sa_handler = endChildrenThenThisProcess;
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);

        for (const int signal : endingSignals)
            sigaddset (&action.sa_mask, signal);

        for (const int signal : endingSignals)
        {
            struct sigaction current
            {};

            if (::sigaction (signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL)
                ::sigaction (signal, &action, nullptr);
        }

        return true;
    }();
}

std::vector<std::string> ffmpegArguments (const std::vector<std::string>& arguments, const std::string& program)
{
    std::vector<std::string> all { program, "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    all.insert (all.end(), arguments.begin(), arguments.end());
    return all;
}

ProcessResult runFfmpeg (const std::vector<std::string>& arguments)
{
    return runProcess (ffmpegArguments (arguments), { ChildOutput::capture, ChildOutput::capture, {} });
}

} // namespace orlavo
