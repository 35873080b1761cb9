#pragma once

#include "ConcurrencyLimit.h"
#include "PasswordHash.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace orlavo
{

// A user the local backend accepts; only a hash of the password is kept.
struct UserAccount
{
    std::string email;
    PasswordHash password;
    std::string firstName;
    std::string lastName;
};

struct LocalBackendOptions
{
    int port = 0; // 0 picks a free port
    std::string dataDir; // holds catalogue.json and files/; empty serves an empty catalogue
    std::vector<UserAccount> users;
    bool testMode = false; // enables the /test/ control requests and the journal
    int tokenLifetimeSeconds = 3600;
    std::string latestVersion = ORLAVO_VERSION_STRING; // the application built beside it
    std::string reportsFile; // reports are appended here as JSON lines when set
};

// The stand-in for the backend service, bound to 127.0.0.1 only.
//
// Endpoints (all POST, JSON replies):
//   api/login_check           JSON {"username","password"} -> 200 {"token"} or 401
//   api/latest_version        no token needed -> {"build"}
//   api/private/log           form: operatingSystem, user, version        -> kept as a report
//   api/private/logExport     form: exportType, length, operatingSystem, packageId, result, version
//   api/private/push_crashlog form: build_version, log_text, os_version
//   api/private/user_info     -> {"firstName","lastName","email"}
//   api/private/assets        -> {"packages":[...],"samples":[...]} from <dataDir>/catalogue.json,
//                                with relative "sampleUrl"/"sonicLogoUrl" values made absolute
// Every api/private/ endpoint needs "Authorization: Bearer <token>": 401 when it is missing,
// unknown or expired, checked before the body is read (the body of a refused request is dropped
// as it arrives, never kept, and the journal shows the request with an empty body).
// Sample files are served by GET at files/<path under dataDir/files>: only regular files whose
// real path (symbolic links resolved) lies inside that folder.
//
// Limits, so that no client can take the server's memory or workers:
//   - a body over maxBodyBytes is refused with 413 before it is read; a sign-in body over
//     maxSignInBodyBytes likewise, and JSON nested deeper than maxJsonDepth is refused with 400
//     before it is parsed;
//   - a POST without Content-Length gets 411 at once, a method a route does not serve 405;
//     every error reply is a short JSON object {"code","message"};
//   - at most all processors but one hash passwords at once; an unknown e-mail is checked
//     against a dummy hash of the same cost, so a refusal takes as long whether the address
//     exists or not;
//   - each connection gets a worker of its own (up to maxWorkers), a connection idle after a
//     reply is closed after keepAliveSeconds, and the listening queue holds listenBacklog
//     connections;
//   - a request's head may be at most maxHeadBytes long, and reading a whole request may take
//     at most requestReadSeconds, however slowly the client sends it;
//   - reports and the journal are kept in memory only in test mode, and then only the latest
//     (maxKeptEntries entries and maxKeptBytes of text); --reports appends them to a file.
//
// Test mode (off by default) adds control requests, never journalled themselves:
//   POST /test/expire-tokens   every token issued so far answers 401 from now on
//   POST /test/override        {"path":"api/private/assets", "status":500, "body":"...",
//                               "contentType":"application/json", "delayMs":300, "times":1,
//                               "headers":{"Set-Cookie":"session=1"}}
//                              The next requests to that path (all of them when "times" is
//                              missing or negative; on api/private/ paths, those whose token
//                              was accepted) wait delayMs, then answer status and body;
//                              without "status" they are handled normally after the delay (and
//                              "headers" are then not sent).
//                              {"path":..., "clear":true} removes the override.
//   POST /test/file-fault      {"path":"files/1/kick.wav", "fault":"missing"|"text"|"truncated"|"none"}
//                              404, a text body with status 200, or the first half of the file.
//   POST /test/catalogue       {"mode":"normal"|"truncated"|"missing-brand"}: the assets reply is
//                              cut in the middle (not JSON) or its first package lacks "brand".
//   POST /test/reset           clears overrides, file faults, catalogue mode, journal and reports
//   GET  /test/journal         {"requests":[{"method","path","headers":{"Authorization",
//                              "Content-Type","Content-Length"},"body"}, ...]} in arrival order
//   GET  /test/reports         {"reports":[{"endpoint","user","fields":{...}}, ...]}
//
// Thread contract: bind() and run() on one thread; stop() from any thread; handlers run on
// the server's worker threads and share state under one mutex.
class LocalBackend final
{
public:
    static constexpr size_t maxBodyBytes = 1024 * 1024;
    static constexpr size_t maxSignInBodyBytes = 64 * 1024;
    static constexpr int maxJsonDepth = 16;
    static constexpr size_t maxWorkers = 256;
    static constexpr size_t maxHeadBytes = 64 * 1024;
    static constexpr int requestReadSeconds = 20;
    static constexpr int keepAliveSeconds = 1;
    static constexpr int listenBacklog = 1024;
    static constexpr size_t maxKeptEntries = 1000;
    static constexpr size_t maxKeptBytes = 32 * 1024 * 1024;

    explicit LocalBackend (LocalBackendOptions options);

    // Reads the catalogue; false with a message when it is missing or not a JSON object with
    // the "packages" and "samples" arrays.
    bool loadCatalogue (std::string& error);

    // Binds 127.0.0.1 on the configured port; the bound port, or -1.
    int bind();

    // Serves until stop().
    bool run();
    void stop();

private:
    struct Override
    {
        int status = 0; // 0: handle normally after the delay
        std::string body;
        std::string contentType = "application/json";
        int delayMs = 0;
        int times = -1;
        std::map<std::string, std::string> headers;
    };

    struct Token
    {
        std::string email;
        std::chrono::steady_clock::time_point expiry;
    };

    // The newest entries of a record the tests read, within maxKeptEntries and maxKeptBytes.
    struct KeptEntries
    {
        std::deque<std::pair<nlohmann::json, size_t>> entries;
        size_t bytes = 0;

        void add (nlohmann::json entry, size_t size);
        nlohmann::json toArray() const;
        void clear();
    };

    // The library's server with its listening socket in reach, to widen the listening queue,
    // and a connection loop of our own that reads each request through a RequestStream.
    struct Server final : httplib::Server
    {
        bool setListenBacklog (int backlog);

    private:
        bool process_and_close_socket (socket_t socket) override;
    };

    // A route's handler, given the request, its body (empty for GET) and, for api/private/
    // routes, the signed-in user's e-mail.
    using Handler = std::function<void (const httplib::Request&, const std::string& body, const std::string& user,
                                        httplib::Response&)>;

    void installRoutes();
    void configureServer();
    void route (const std::string& method, const std::string& pattern, Handler handler, size_t bodyLimit = maxBodyBytes);
    void refuseOtherMethods (const std::string& pattern, const std::string& allowed);
    void journal (const httplib::Request& request, const std::string& body);
    bool applyOverride (const std::string& path, httplib::Response& response);

    // The signed-in user's e-mail, or "" after answering 401.
    std::string authorise (const httplib::Request& request, httplib::Response& response);

    void handleLogin (const std::string& body, httplib::Response&);
    void handleReport (const std::string& endpoint, const std::string& user, const std::string& body, httplib::Response&);
    void handleUserInfo (const std::string& user, httplib::Response&);
    void handleAssets (httplib::Response&);
    void handleFile (const httplib::Request&, httplib::Response&);
    void handleControl (const std::string& command, const httplib::Request&, const std::string& body, httplib::Response&);

    std::string absoluteUrl (const std::string& url) const;

    LocalBackendOptions options;
    Server server;
    int boundPort = -1;

    // An unknown e-mail's password is checked against this, at the cost of the real ones.
    PasswordHash dummyPassword;
    ConcurrencyLimit hashing;

    std::mutex stateMutex;
    nlohmann::json catalogue = { { "packages", nlohmann::json::array() }, { "samples", nlohmann::json::array() } };
    std::map<std::string, Token> tokens;
    std::map<std::string, Override> overrides;
    std::map<std::string, std::string> fileFaults;
    std::string catalogueMode = "normal";
    KeptEntries journalEntries;
    KeptEntries reports;
};

// Parses application/x-www-form-urlencoded text ("+" is a space, %XX a byte).
std::map<std::string, std::string> parseFormBody (const std::string& body);

} // namespace orlavo
