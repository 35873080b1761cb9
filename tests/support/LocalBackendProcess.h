#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace httplib
{
class Client;
}

namespace orlavo::test
{

// Runs the real local backend (tools/local-backend) as a child process on a free loopback port,
// in test mode, for the lifetime of this object. The child is stopped with SIGTERM in the
// destructor and is killed by the kernel if the test process dies first.
//
//     LocalBackendProcess backend ({ "--user", "ana@orlavo.example:secret", "--data", dir });
//     BackendClient client (backend.baseAddress());
//     backend.control ("override", { { "path", "api/private/assets" }, { "status", 500 } });
//     auto requests = backend.journal();   // array of {method, path, headers, body}
//
// Control commands and their bodies are listed in tools/local-backend/LocalBackend.h.
class LocalBackendProcess final
{
public:
    // How long any client of the server in the tests waits to connect, send or read: far beyond
    // the slowest reply of a sanitizer build on a loaded machine (a password hash at the full
    // round count takes a second of processor time there), so only a hung server reaches it.
    static constexpr std::chrono::seconds clientTimeout { 120 };

    // Starts the server with "--port 0 --test-mode" and the given extra arguments, and waits
    // until it listens (at most clientTimeout; a failure to start fails the calling test).
    explicit LocalBackendProcess (std::vector<std::string> arguments = {});
    ~LocalBackendProcess();

    int port() const { return boundPort; }

    // "http://127.0.0.1:<port>/"
    juce::String baseAddress() const;

    // A plain HTTP client of the server with clientTimeout for connecting, reading and writing.
    std::unique_ptr<httplib::Client> httpClient() const;

    // POST /test/<command> with a JSON body; the parsed reply (null when the request failed).
    nlohmann::json control (const std::string& command, const nlohmann::json& body = nlohmann::json::object());

    // The "requests" array of GET /test/journal, and the "reports" array of GET /test/reports.
    nlohmann::json journal();
    nlohmann::json reports();

    // Stops the server now (the destructor then does nothing more).
    void stop();

    // The path of the server binary this build made.
    static std::string binaryPath();

private:
    pid_t pid = -1;
    int boundPort = -1;
    juce::TemporaryFile portFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalBackendProcess)
};

} // namespace orlavo::test
