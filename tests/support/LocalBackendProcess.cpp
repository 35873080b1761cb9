/*
 * Starts the backend binary as a child process that is handed a port file, then polls that file
 * until the child writes the port it bound. The test fails if the child exits first or the
 * deadline passes. stop sends SIGTERM, waits about five seconds, then sends SIGKILL, and the
 * destructor calls it. Every HTTP helper builds a fresh client against boundPort, so they only
 * work after a successful start.
 */
#include "support/LocalBackendProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orlavo::test
{

std::string LocalBackendProcess::binaryPath()
{
    return ORLAVO_LOCAL_BACKEND_PATH;
}

LocalBackendProcess::LocalBackendProcess (std::vector<std::string> arguments)
{
    // Port 0 lets the server pick a free port, which it reports through the port file; the
    // caller's arguments come after these fixed ones.
    std::vector<std::string> all { binaryPath(), "--port", "0", "--test-mode", "--port-file",
                                   portFile.getFile().getFullPathName().toStdString() };
    all.insert (all.end(), arguments.begin(), arguments.end());

    // argv is built before fork: only async-signal-safe calls happen in the child.
    std::vector<char*> argv;
    // The pointers stay valid because all is not changed after this loop.
    for (auto& a : all)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    const pid_t parent = getpid();
    pid = fork();

    if (pid == 0)
    {
        // The kernel kills the child if the test process dies, so no server outlives a crashed
        // test.
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        // If the parent died between fork and prctl, no signal would ever come; a changed parent
        // shows that, and the child leaves with code 3.
        if (getppid() != parent)
            _exit (3);

        // execv returns only on failure; _exit then skips the handlers and destructors copied from
        // the parent, and 127 marks a failed exec.
        execv (argv[0], argv.data());
        _exit (127);
    }

    if (pid < 0)
    {
        ADD_FAILURE() << "cannot start the local backend";
        return;
    }

    const auto deadline = std::chrono::steady_clock::now() + clientTimeout;

    while (std::chrono::steady_clock::now() < deadline)
    {
        const auto text = portFile.getFile().loadFileAsString().trim();

        // A port file that is missing or not yet written reads as empty, so the loop keeps polling
        // every 10 ms.
        if (text.isNotEmpty())
        {
            boundPort = text.getIntValue();
            return;
        }

        int status = 0;
        // With WNOHANG, waitpid returns pid only once the child has ended; setting pid to -1 after
        // reaping it keeps stop from signalling a reused pid.
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            ADD_FAILURE() << "the local backend exited at start";
            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    // On timeout pid stays set, so the destructor still stops the child.
    ADD_FAILURE() << "the local backend did not start within " << clientTimeout.count() << " s";
}

LocalBackendProcess::~LocalBackendProcess()
{
    stop();
}

void LocalBackendProcess::stop()
{
    if (pid <= 0)
        return;

    kill (pid, SIGTERM);

    // 500 tries at 10 ms give the server about five seconds to exit on SIGTERM before it is
    // killed.
    for (int i = 0; i < 500; ++i)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    kill (pid, SIGKILL);
    // The blocking wait reaps the killed child so no zombie is left.
    waitpid (pid, nullptr, 0);
    pid = -1;
}

juce::String LocalBackendProcess::baseAddress() const
{
    return "http://127.0.0.1:" + juce::String (boundPort) + "/";
}

std::unique_ptr<httplib::Client> LocalBackendProcess::httpClient() const
{
    auto client = std::make_unique<httplib::Client> ("127.0.0.1", boundPort);
    client->set_connection_timeout (clientTimeout);
    client->set_read_timeout (clientTimeout);
    client->set_write_timeout (clientTimeout);
    client->set_tcp_nodelay (true); // a body written after its head goes out at once
    return client;
}

nlohmann::json LocalBackendProcess::control (const std::string& command, const nlohmann::json& body)
{
    const auto result = httpClient()->Post (("/test/" + command).c_str(), body.dump(), "application/json");

    if (! result || result->status != 200)
    {
        ADD_FAILURE() << "control request " << command << " failed";
        return nullptr;
    }

    // Parsing without exceptions gives a discarded value for a body that is not JSON, instead of
    // throwing.
    return nlohmann::json::parse (result->body, nullptr, false);
}

nlohmann::json LocalBackendProcess::journal()
{
    const auto result = httpClient()->Get ("/test/journal");

    // A failed request gives an empty array without failing the test, and so does a reply without
    // the key.
    if (! result || result->status != 200)
        return nlohmann::json::array();

    return nlohmann::json::parse (result->body, nullptr, false).value ("requests", nlohmann::json::array());
}

nlohmann::json LocalBackendProcess::reports()
{
    const auto result = httpClient()->Get ("/test/reports");

    if (! result || result->status != 200)
        return nlohmann::json::array();

    return nlohmann::json::parse (result->body, nullptr, false).value ("reports", nlohmann::json::array());
}

} // namespace orlavo::test
