// The backend client against the real local backend over loopback.
#include "support/DiagnosticCapture.h"
#include "support/Signal.h"
#include "support/LocalBackendProcess.h"

#include "backend/BackendClient.h"
#include "platform/CallbackGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orlavo;
using namespace orlavo::test;

namespace
{
// The "+" and "@" in this address make the form-encoded log body show it as "ana%2Btest%40…",
// which the form-body test checks.
const juce::String userEmail = "ana+test@orlavo.example";
// The quote and backslash must be escaped in the JSON sign-in body, and the &, + and = would break
// a form body if left unencoded. The fixture passes the password to the backend joined to the
// address by a colon.
const juce::String userPassword = "p\"a\\ss&w+rd=1";

// One recorded call of a ReplyHandler.
struct Reply
{
    // Holds the first callback argument; it stays false if the callback never ran.
    bool ok = false;
    // Holds the JSON value given to the callback; it stays null when nothing was recorded.
    nlohmann::json value;
};

// Each test starts its own backend process with one known user and a client aimed at that process,
// so journals, tokens and overrides never carry over between tests.
class BackendClientTest : public ::testing::Test
{
protected:
    // The client is built after the backend in the initialiser list because it needs the backend's
    // baseAddress, which is only known once the process exists.
    BackendClientTest()
        : backend ({ "--user", (userEmail + ":" + userPassword).toStdString() }),
          client (std::make_unique<BackendClient> (backend.baseAddress()))
    {
    }

    // Returns the reported outcome of login. No Signal is waited on: the check that the callback
    // ran exactly once right after login returns means login must finish before it returns.
    bool signIn (const juce::String& user = userEmail, const juce::String& password = userPassword)
    {
        bool result = false;
        int calls = 0;
        // Capturing locals by reference is only sound because the callback has already run when
        // login returns, as the check below demands.
        client->login (user, password, [&] (bool ok)
                       {
                           result = ok;
                           ++calls;
                       });
        // A count of 0 here would mean the outcome arrived later than this method assumes; a count
        // of 2 would mean a double report.
        EXPECT_EQ (calls, 1);
        return result;
    }

    // Sends a request and waits for its one reply.
    Reply request (Endpoint endpoint, RequestParameters parameters = {}, bool retry = true)
    {
        Reply reply;
        // The callback may run on another thread, so the reply is handed over through a Signal
        // rather than read at once.
        Signal replied;
        client->sendRequest (
            endpoint, std::move (parameters), [&] (bool ok, const nlohmann::json& value)
            {
                reply = { ok, value };
                replied.set();
            },
            retry, false);
        // Fails the test if wait does not report that the reply arrived; the reply is still
        // returned, then holding its defaults.
        EXPECT_TRUE (replied.wait());
        return reply;
    }

    // Journal entries for one path, in arrival order.
    std::vector<nlohmann::json> requestsTo (const std::string& path)
    {
        // Journal paths carry no leading slash, for example "api/login_check".
        std::vector<nlohmann::json> found;
        for (const auto& entry : backend.journal())
            if (entry["path"] == path)
                found.push_back (entry);
        return found;
    }

    // Lists every journal path in arrival order, so tests can compare the exact sequence of calls,
    // including any sign-in the client makes by itself.
    std::vector<std::string> journalPaths()
    {
        std::vector<std::string> paths;
        for (const auto& entry : backend.journal())
            paths.push_back (entry["path"].get<std::string>());
        return paths;
    }

    // Adds the path to the settings and sends them as an "override" control command. The tests use
    // the keys status, body, headers, times and delayMs. Without "times", the tests rely on the
    // override holding for every later call to that path.
    void override (const std::string& path, nlohmann::json settings)
    {
        settings["path"] = path;
        backend.control ("override", settings);
    }

    // Declared before client, so it is destroyed after it: the client's destructor can still
    // finish requests in flight against a running server.
    LocalBackendProcess backend;
    std::unique_ptr<BackendClient> client;
};
} // namespace

TEST_F (BackendClientTest, SignInSendsJsonInKeyOrderAndStoresTokenAndCredentials)
{
    // Fails at once if sign-in does not succeed, since the later checks need a token.
    ASSERT_TRUE (signIn());

    const auto token = client->getToken();
    // The local backend issues 64-character tokens.
    EXPECT_EQ (token.size(), 64u);
    EXPECT_EQ (client->getLoginUser(), userEmail);
    EXPECT_EQ (client->getLoginPassword(), userPassword);

    const auto logins = requestsTo ("api/login_check");
    ASSERT_EQ (logins.size(), 1u);
    EXPECT_EQ (logins[0]["method"], "POST");
    EXPECT_EQ (logins[0]["headers"]["Content-Type"], "application/json");
    // The sign-in request itself must not carry a token.
    EXPECT_EQ (logins[0]["headers"].count ("Authorization"), 0u);

    // The framework's multi-line layout, "password" before "username", quote and backslash escaped.
    const auto body = logins[0]["body"].get<std::string>();
    // A newline shows that the body uses the multi-line layout, not compact JSON.
    EXPECT_NE (body.find ('\n'), std::string::npos);
    // "password" before "username" is alphabetical key order, the order the test name refers to.
    EXPECT_LT (body.find ("\"password\""), body.find ("\"username\""));
    // Parsing the body back proves the escaped quote and backslash survive exactly.
    const auto parsed = nlohmann::json::parse (body);
    EXPECT_EQ (parsed, (nlohmann::json { { "password", userPassword.toStdString() }, { "username", userEmail.toStdString() } }));

    // Later requests carry the token.
    ASSERT_TRUE (request (Endpoint::userInfo).ok);
    // The header is "Bearer", a space, then the token saved at sign-in.
    EXPECT_EQ (requestsTo ("api/private/user_info").at (0)["headers"]["Authorization"], "Bearer " + token);
}

TEST_F (BackendClientTest, FailedSignInsKeepThePreviousTokenAndCredentials)
{
    // The first sign-in succeeds, and its token and credentials are what each failure below must
    // leave untouched.
    ASSERT_TRUE (signIn());
    const auto token = client->getToken();

    struct Case
    {
        const char* name;
        int status; // 0: no override, a real reply of the server
        std::string body;
        juce::String password;
    };

    // Only the wrong-password case uses the server's real answer. Each other case sets "times" to
    // 1, so that canned reply answers this one sign-in. The cases cover a missing, non-string or
    // control-character token, a non-object or non-JSON reply, and a server error.
    const Case cases[] = {
        { "wrong password", 0, "", "wrong" },
        { "no token member", 200, R"({"user":"ana"})", userPassword },
        { "token is a number", 200, R"({"token":12345})", userPassword },
        { "token is null", 200, R"({"token":null})", userPassword },
        { "token with CR LF", 200, R"({"token":"abc\r\nX-Injected: 1"})", userPassword },
        { "token with a tab", 200, R"({"token":"abc\tdef"})", userPassword },
        { "reply is an array", 200, R"(["token"])", userPassword },
        { "reply is not JSON", 200, "token=abc", userPassword },
        { "server error", 500, R"({"token":"abc"})", userPassword },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.status != 0)
            override ("api/login_check", { { "status", c.status }, { "body", c.body }, { "times", 1 } });

        // A different user name would expose any failed attempt that overwrote the stored user.
        EXPECT_FALSE (signIn ("other@orlavo.example", c.password));
        EXPECT_EQ (client->getToken(), token);
        EXPECT_EQ (client->getLoginUser(), userEmail);
        EXPECT_EQ (client->getLoginPassword(), userPassword);
    }
}

TEST_F (BackendClientTest, FormBodiesArePercentEncodedInKeyOrder)
{
    ASSERT_TRUE (signIn());

    // The text holds a CR LF pair, +, =, &, spaces and a two-byte UTF-8 character, each of which
    // must be percent-encoded.
    const auto logText = juce::String::fromUTF8 ("Crash at +0x1a\r\nkey=value & more\xc3\xa9");
    client->logLogin (userEmail);
    client->logExport (42, -7, "video", 1);
    client->pushCrashLog (logText);
    // The three sends are asynchronous; without waiting here, the journal and reports could still
    // lack them.
    client->waitForPendingRequests();

    const auto os = juce::SystemStats::getOperatingSystemName().toStdString();
    // The OS name is placed into the expected bodies unencoded, so it must contain none of the
    // characters that would be encoded.
    ASSERT_EQ (os.find_first_of ("&=+% "), std::string::npos) << "the expected bodies below assume a plain name";

    const auto onlyBody = [this] (const std::string& path)
    {
        const auto found = requestsTo (path);
        EXPECT_EQ (found.size(), 1u) << path;
        return found.empty() ? std::string() : found[0]["body"].get<std::string>();
    };

    // Keys are in alphabetical order. "+" becomes %2B and "@" becomes %40.
    EXPECT_EQ (onlyBody ("api/private/log"), "operatingSystem=" + os + "&user=ana%2Btest%40orlavo.example&version=1.1.11");
    // Numbers are sent as plain decimal text; -7 keeps its minus sign unencoded.
    EXPECT_EQ (onlyBody ("api/private/logExport"),
               "exportType=video&length=-7&operatingSystem=" + os + "&packageId=42&result=1&version=1.1.11");
    EXPECT_EQ (onlyBody ("api/private/push_crashlog"),
               "build_version=1.1.11&log_text=Crash%20at%20%2B0x1a%0D%0Akey%3Dvalue%20%26%20more%C3%A9&os_version=" + os);

    // The server decodes every value back to exactly what was sent.
    std::map<std::string, nlohmann::json> fieldsByEndpoint;
    // Each report holds the fields the server decoded for one endpoint. If an endpoint reported
    // twice, the map would keep the last.
    for (const auto& report : backend.reports())
        fieldsByEndpoint[report["endpoint"].get<std::string>()] = report["fields"];

    EXPECT_EQ (fieldsByEndpoint["log"]["user"], userEmail.toStdString());
    EXPECT_EQ (fieldsByEndpoint["push_crashlog"]["log_text"], logText.toStdString());
    // Form values decode as strings, so packageId is "42", not the number 42.
    EXPECT_EQ (fieldsByEndpoint["logExport"]["packageId"], "42");
}

TEST_F (BackendClientTest, AFailedCrashLogSendSaysSoAndASuccessfulOneIsQuiet)
{
    ASSERT_TRUE (signIn());
    // "backtrace 1" is 11 characters, which gives the count in this message.
    const std::string lost = "The crash log (11 characters) could not be sent and is lost.\n";

    struct Case
    {
        const char* name;
        int status; // 0: no override
        bool reported;
    };

    // The accepted case expects no message; a 413 or a 500 must print the message.
    for (const auto& c : { Case { "accepted", 0, false }, Case { "too large", 413, true }, Case { "server error", 500, true } })
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a reset backend, so the count of crash-log calls below covers this
        // case alone.
        backend.control ("reset");

        if (c.status != 0)
            override ("api/private/push_crashlog", { { "status", c.status }, { "body", "{}" } });

        const DiagnosticCapture output;
        client->pushCrashLog ("backtrace 1");
        client->waitForPendingRequests();

        EXPECT_EQ (output.text().find (lost) != std::string::npos, c.reported) << output.text();
        // A failed crash log is reported but never retried.
        EXPECT_EQ (requestsTo ("api/private/push_crashlog").size(), 1u) << "sent once, never again";
    }

    // No server at all.
    const DiagnosticCapture output;
    {
        // Nothing is expected to listen on port 9 of loopback. The inner scope destroys the client
        // before the output is read, relying on the destructor to finish the pending send, as the
        // destructor test shows.
        BackendClient unreachable ("http://127.0.0.1:9/");
        unreachable.pushCrashLog ("backtrace 1");
    }
    EXPECT_NE (output.text().find (lost), std::string::npos) << output.text();
}

TEST_F (BackendClientTest, RequestsWithoutParametersArePostsWithoutBody)
{
    ASSERT_TRUE (signIn());

    juce::String build, packages, samples, firstName, lastName;
    bool assetsOk = false;
    Signal versionArrived, assetsArrived, namesArrived;

    // All three requests are started before any wait, so they are in flight together, each with
    // its own Signal.
    client->getLatestVersion ([&] (const juce::String& b)
                              {
                                  build = b;
                                  versionArrived.set();
                              });
    client->getAssets ([&] (bool ok, const juce::String& p, const juce::String& s)
                       {
                           assetsOk = ok;
                           packages = p;
                           samples = s;
                           assetsArrived.set();
                       });
    // The success flag is ignored here; only the names are checked.
    client->getUserInfo ([&] (bool, const juce::String& f, const juce::String& l)
                         {
                             firstName = f;
                             lastName = l;
                             namesArrived.set();
                         });

    ASSERT_TRUE (versionArrived.wait());
    ASSERT_TRUE (assetsArrived.wait());
    ASSERT_TRUE (namesArrived.wait());

    EXPECT_EQ (build, "1.1.11");
    EXPECT_TRUE (assetsOk);
    EXPECT_EQ (packages, "[]");
    EXPECT_EQ (samples, "[]");
    EXPECT_EQ (firstName, "Demo");
    EXPECT_EQ (lastName, "User");

    for (const auto* path : { "api/latest_version", "api/private/assets", "api/private/user_info" })
    {
        const auto found = requestsTo (path);
        ASSERT_EQ (found.size(), 1u) << path;
        EXPECT_EQ (found[0]["method"], "POST") << path;
        EXPECT_EQ (found[0]["body"], "") << path;
        // Content-Length may be absent or "0"; both count as no body.
        EXPECT_EQ (found[0]["headers"].value ("Content-Length", "0"), "0") << path;
    }
}

TEST_F (BackendClientTest, UnauthorisedSignsInOnceAndResendsOnce)
{
    ASSERT_TRUE (signIn());
    const auto firstToken = client->getToken();
    // Makes the server reject the token just issued, so the next private call gets a 401.
    backend.control ("expire-tokens");

    Reply reply = request (Endpoint::userInfo);
    // Waiting after the reply ensures that any further request the client sent would already be in
    // the journal.
    client->waitForPendingRequests();

    EXPECT_TRUE (reply.ok);
    EXPECT_EQ (reply.value.value ("firstName", ""), "Demo");
    // The automatic re-login must replace the stored token.
    EXPECT_NE (client->getToken(), firstToken);

    const auto calls = requestsTo ("api/private/user_info");
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0]["headers"]["Authorization"], "Bearer " + firstToken);
    EXPECT_EQ (calls[1]["headers"]["Authorization"], "Bearer " + client->getToken());
    // Exactly one re-login and one resend: the first call, the sign-in, the resend.
    EXPECT_EQ (journalPaths(), (std::vector<std::string> { "api/login_check", "api/private/user_info", "api/login_check",
                                                           "api/private/user_info" }));
}

TEST_F (BackendClientTest, SecondUnauthorisedOrFailedReloginEndsAsFailure)
{
    ASSERT_TRUE (signIn());
    // Clears the journal, so the sign-in above does not appear in the expected paths.
    backend.control ("reset");

    // Every answer of the endpoint is 401: one sign-in, one resend, then failure.
    override ("api/private/assets", { { "status", 401 }, { "body", R"({"code":401})" } });
    // Starts as true, so only a callback reporting failure makes the check pass.
    bool ok = true;
    Signal called;
    client->getAssets ([&] (bool success, const juce::String&, const juce::String&)
                       {
                           ok = success;
                           called.set();
                       });
    ASSERT_TRUE (called.wait());
    client->waitForPendingRequests();
    EXPECT_FALSE (ok);
    // The resend also gets 401, and the client stops there instead of signing in again.
    EXPECT_EQ (journalPaths(), (std::vector<std::string> { "api/private/assets", "api/login_check", "api/private/assets" }));

    // A failing re-login gives up without a resend.
    backend.control ("reset");
    backend.control ("expire-tokens");
    override ("api/login_check", { { "status", 500 }, { "body", "{}" } });
    EXPECT_FALSE (request (Endpoint::assets).ok);
    client->waitForPendingRequests();
    // The re-login fails with 500, so the resend never happens.
    EXPECT_EQ (journalPaths(), (std::vector<std::string> { "api/private/assets", "api/login_check" }));

    // Without retry the 401 ends at once.
    backend.control ("reset");
    backend.control ("expire-tokens");
    // With retry false, the 401 fails the request without any sign-in.
    EXPECT_FALSE (request (Endpoint::assets, {}, false).ok);
    EXPECT_EQ (journalPaths(), (std::vector<std::string> { "api/private/assets" }));
}

TEST_F (BackendClientTest, UnauthorisedBeforeAnySignInTriesEmptyCredentials)
{
    // No sign-in has happened yet, so the 401 makes the client try the empty stored credentials.
    const auto reply = request (Endpoint::userInfo);
    client->waitForPendingRequests();

    EXPECT_FALSE (reply.ok);
    // The failed request delivers a null value.
    EXPECT_TRUE (reply.value.is_null());

    const auto logins = requestsTo ("api/login_check");
    ASSERT_EQ (logins.size(), 1u);
    EXPECT_EQ (nlohmann::json::parse (logins[0]["body"].get<std::string>()),
               (nlohmann::json { { "password", "" }, { "username", "" } }));
    // With no token stored, the header is exactly "Bearer".
    EXPECT_EQ (requestsTo ("api/private/user_info").at (0)["headers"]["Authorization"], "Bearer");
}

TEST_F (BackendClientTest, RepliesFollowTheStatusAndErrCodeRules)
{
    struct Case
    {
        const char* name;
        int status;
        std::string body;
        bool ok;
        nlohmann::json value; // expected reply
        const char* diagnostic; // expected in the output, or nullptr
    };

    // Rules these cases fix: any non-200 status fails; a 200 with an empty or non-JSON body fails;
    // an errCode of null fails but still returns the parsed value; any other errCode, and any JSON
    // value, succeeds. {"packages":[{"id":3}]} nests object, array, object, which is 3 levels and
    // passes. Adding [3] makes 4, which is refused. The unclosed 100,000 brackets are refused with
    // the same message, so the depth check ends parsing before the end of the text.
    const Case cases[] = {
        { "empty 200", 200, "", false, nullptr, "Status code: 200\r\n" },
        { "200 not JSON", 200, "<html>oops</html>", false, nullptr, "parse error" },
        { "500 with JSON", 500, R"({"a":1})", false, nullptr, "Failed to connect, status code = 500" },
        { "404", 404, "{}", false, nullptr, "Failed to connect, status code = 404" },
        { "errCode null", 200, R"({"errCode":null,"x":2})", false, { { "errCode", nullptr }, { "x", 2 } }, nullptr },
        { "errCode 7", 200, R"({"errCode":7})", true, { { "errCode", 7 } }, nullptr },
        { "empty object", 200, "{}", true, nlohmann::json::object(), nullptr },
        { "array of two numbers", 200, "[1,2]", true, { 1, 2 }, nullptr },
        { "plain number", 200, "3", true, 3, nullptr },
        { "nested as deep as the asset list", 200, R"({"packages":[{"id":3}]})", true, nlohmann::json::parse (R"({"packages":[{"id":3}]})"), nullptr },
        { "nested one level deeper", 200, R"({"packages":[{"id":[3]}]})", false, nullptr, "The reply nests deeper than 3 levels: refused" },
        { "arrays 100,000 deep, cut off", 200, std::string (100000, '['), false, nullptr, "The reply nests deeper than 3 levels: refused" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // No "times" is given, so each case's override stays until the next case replaces it.
        override ("api/latest_version", { { "status", c.status }, { "body", c.body } });

        const DiagnosticCapture output;
        const auto reply = request (Endpoint::latestVersion);

        EXPECT_EQ (reply.ok, c.ok);
        EXPECT_EQ (reply.value, c.value);
        // Response headers are printed for every reply, failures included.
        EXPECT_NE (output.text().find ("Response headers: "), std::string::npos);

        if (c.diagnostic != nullptr)
        {
            EXPECT_NE (output.text().find (c.diagnostic), std::string::npos) << output.text();
        }
    }
}

TEST_F (BackendClientTest, DiagnosticsHideSecretHeaderValues)
{
    override ("api/latest_version", { { "status", 200 },
                                      { "body", R"({"build":"2.0"})" },
                                      { "headers", { { "Set-Cookie", "session=s3cr3t-cookie" }, { "X-Api-Key", "s3cr3t-key" }, { "X-Refresh-Token", "s3cr3t-token" }, { "X-Plain", "visible-value" } } } });
    const DiagnosticCapture output;
    ASSERT_TRUE (request (Endpoint::latestVersion).ok);

    const auto text = output.text();
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // the status line and then the headers.
    EXPECT_EQ (text.rfind ("Status code: 200\r\nResponse headers: ", 0), 0u) << text;
    // None of the three secret values may appear, in whole or in part.
    EXPECT_EQ (text.find ("s3cr3t"), std::string::npos) << text;
    EXPECT_NE (text.find ("<hidden>"), std::string::npos) << text;
    // A header with no secret-looking name keeps its value.
    EXPECT_NE (text.find ("visible-value"), std::string::npos) << text;
    // The diagnostic output ends with CR LF.
    EXPECT_EQ (text.substr (text.size() - 2), "\r\n");
}

TEST_F (BackendClientTest, RefusedConnectionFailsWithoutDiagnostics)
{
    const auto address = backend.baseAddress();
    // Stopping the backend makes connections to the saved address refused rather than stalled.
    backend.stop();

    BackendClient unreachable (address);
    const DiagnosticCapture output;
    // Starts with values a failure must overwrite: ok false and a null value.
    Reply reply { true, 1 };
    bool loggedIn = true;

    // Only sendRequest is waited on; the login outcome is read after that wait.
    unreachable.login (userEmail, userPassword, [&] (bool ok)
                       {
                           loggedIn = ok;
                       });
    Signal replied;
    unreachable.sendRequest (
        Endpoint::assets, {}, [&] (bool ok, const nlohmann::json& value)
        {
            reply = { ok, value };
            replied.set();
        },
        true, false);
    ASSERT_TRUE (replied.wait());

    EXPECT_FALSE (loggedIn);
    EXPECT_FALSE (reply.ok);
    EXPECT_TRUE (reply.value.is_null());
    // A refused connection produces no diagnostic output at all.
    EXPECT_EQ (output.text(), "");
}

TEST_F (BackendClientTest, DestructorWaitsForRequestsInFlight)
{
    // Delays every answer on this path by 700 ms.
    override ("api/latest_version", { { "delayMs", 700 } });

    std::atomic<int> finished { 0 };
    for (int i = 0; i < 3; ++i)
        client->getLatestVersion ([&] (const juce::String&)
                                  {
                                      ++finished;
                                  });

    const auto start = std::chrono::steady_clock::now();
    // Destroys the client while the three requests are still in flight.
    client.reset();

    // All three callbacks must have run by the time the destructor returns.
    EXPECT_EQ (finished.load(), 3);
    // The bound is below the 700 ms server delay, which leaves room for timing jitter.
    EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (500));
}

TEST_F (BackendClientTest, CompletionAfterItsOwnerIsGoneDoesNothing)
{
    ASSERT_TRUE (signIn());
    override ("api/private/user_info", { { "delayMs", 500 } });

    // An owner in the manner of the login service: its destructor invalidates the guard first.
    struct Owner
    {
        explicit Owner (std::atomic<int>& c)
            : calls (c)
        {}
        // Invalidating in the destructor body runs before any member is destroyed, so a completion
        // cannot reach a half-destroyed owner.
        ~Owner() { guard.invalidate(); }
        std::atomic<int>& calls;
        std::string firstName;
        CallbackGuard guard;
    };

    std::atomic<int> calls { 0 };
    auto owner = std::make_unique<Owner> (calls);
    // The raw pointer dangles once the owner is gone; only the guard stops the wrapped callback
    // from using it.
    auto* raw = owner.get();

    client->getUserInfo (owner->guard.wrap ([raw] (bool, const juce::String& first, const juce::String&)
                                            {
                                                raw->firstName = first.toStdString();
                                                ++raw->calls;
                                            }));
    // The owner is destroyed while its request is still delayed on the server.
    owner.reset();
    client->waitForPendingRequests();

    EXPECT_EQ (calls.load(), 0);
    // The guard only suppresses the completion; the request itself still reaches the server.
    EXPECT_EQ (requestsTo ("api/private/user_info").size(), 1u) << "the request itself still ran";
}

TEST_F (BackendClientTest, ExceptionInACompletionIsReportedNotLost)
{
    ASSERT_TRUE (signIn());
    const DiagnosticCapture output;

    client->getLatestVersion ([] (const juce::String&)
                              {
                                  // The exception leaves the completion on the client's side; the
                                  // test expects it to be reported, not lost.
                                  throw std::runtime_error ("broken callback");
                              });
    client->waitForPendingRequests();

    EXPECT_NE (output.text().find ("broken callback"), std::string::npos) << output.text();

    // The client goes on working.
    EXPECT_TRUE (request (Endpoint::latestVersion).ok);
}

TEST_F (BackendClientTest, ConnectionTimeOutEndsAStalledRequest)
{
    // The server would answer, successfully, after 20 s: a failure shows that the client gave up
    // first, however slowly a loaded machine runs the test.
    override ("api/latest_version", { { "delayMs", 20000 }, { "times", 1 } });

    const auto start = std::chrono::steady_clock::now();
    const auto reply = request (Endpoint::latestVersion);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE (reply.ok);
    // With the server silent for 20 s, the client must wait at least 9 s and give up before 20 s.
    EXPECT_GE (elapsed, std::chrono::seconds (9)) << "the client waited for its time-out";
    EXPECT_LT (elapsed, std::chrono::seconds (20)) << "the client gave up before the server answered";
}
