#include "platform/ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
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

// Points descriptor `target` of the child at /dev/null or the capture pipe; inherit leaves it.
void direct (posix_spawn_file_actions_t& actions, int target, ChildOutput mode, int pipeWriteEnd)
{
    if (mode == ChildOutput::discard)
        posix_spawn_file_actions_addopen (&actions, target, "/dev/null", O_WRONLY, 0);
    else if (mode == ChildOutput::capture)
        posix_spawn_file_actions_adddup2 (&actions, pipeWriteEnd, target);
}

std::string errorText (int number)
{
    return std::strerror (number);
}
} // namespace

void ProcessCancel::cancel()
{
    const std::lock_guard<std::mutex> lock (mutex);
    cancelled = true;

    if (child > 0)
        ::kill (child, SIGKILL);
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

ProcessResult runProcess (const std::vector<std::string>& arguments, const ProcessOptions& options, ProcessCancel* cancel)
{
    ProcessResult result;

    if (arguments.empty() || arguments.front().empty())
    {
        result.failure = "no program to run";
        return result;
    }

    const bool capturing = options.output == ChildOutput::capture || options.errors == ChildOutput::capture;
    int pipeEnds[2] = { -1, -1 };

    // Close-on-exec, so that children started by other threads at the same time do not hold the
    // write end open; dup2 in the child clears the flag on its copy.
    if (capturing && ::pipe2 (pipeEnds, O_CLOEXEC) != 0)
    {
        result.failure = "cannot start " + arguments.front() + ": " + errorText (errno);
        return result;
    }

    std::vector<std::string> argumentCopy (arguments);
    auto argv = pointersTo (argumentCopy);
    auto environmentCopy = options.environment.empty() ? std::vector<std::string>() : childEnvironment (options.environment);
    auto envp = pointersTo (environmentCopy);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    direct (actions, 1, options.output, pipeEnds[1]);
    direct (actions, 2, options.errors, pipeEnds[1]);

    pid_t pid = 0;
    const auto spawnError = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(),
                                          options.environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy (&actions);

    if (capturing)
        ::close (pipeEnds[1]);

    if (spawnError != 0)
    {
        if (capturing)
            ::close (pipeEnds[0]);

        result.failure = "cannot start " + arguments.front() + ": " + errorText (spawnError);
        return result;
    }

    result.started = true;

    // A switch pulled before the child existed ends it now.
    if (cancel != nullptr && ! cancel->watch (pid))
        ::kill (pid, SIGKILL);

    if (capturing)
    {
        char buffer[4096];

        for (;;)
        {
            const auto count = ::read (pipeEnds[0], buffer, sizeof (buffer));

            if (count > 0)
                result.output.append (buffer, static_cast<size_t> (count));
            else if (count == 0 || errno != EINTR)
                break;
        }

        ::close (pipeEnds[0]);
    }

    // Waits for the end without reaping, so that the id stays the child's while a cancel may
    // still signal it; then stops watching and reaps.
    siginfo_t ended {};

    while (::waitid (P_PID, static_cast<id_t> (pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR)
    {
    }

    if (cancel != nullptr)
        result.cancelled = cancel->unwatch();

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
