// What the local backend does with requests it does not expect, bodies over its limits, and
// files that lead out of its data folder. How it holds under many or slow clients is measured by
// tools/backend-load, not here.
#include "support/LocalBackendProcess.h"

#include "tools/local-backend/LocalBackend.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace orlavo;
using namespace orlavo::test;

namespace
{
// Given to the backend as "user:password" through --user and posted by signIn.
const std::string user = "ana@orlavo.example";
const std::string password = "limits-pass";

// A status of 0 and a discarded body mean that no well-formed HTTP/1.1 reply arrived.
struct RawReply
{
    int status = 0;
    nlohmann::json body;
    std::string headers;
};

// Sends the bytes as they stand (a request no ordinary client would send) on a connection
// of its own and reads the reply until the server closes it.
RawReply sendRaw (int port, const std::string& text)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    // The count is used as whole seconds. With these timeouts a server that never closes the
    // socket ends the read loop with an error instead of hanging the test.
    timeval limit { LocalBackendProcess::clientTimeout.count(), 0 };
    ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof (limit));
    ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof (limit));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (static_cast<uint16_t> (port));
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    std::string received;

    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the test process. A partial send counts as failure, which leaves received empty.
    if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
        && ::send (fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t> (text.size()))
    {
        char buffer[4096];

        // The loop stops when recv returns 0 because the server closed, or -1 on a timeout or
        // error; every raw request asks for Connection: close.
        for (ssize_t n; (n = ::recv (fd, buffer, sizeof (buffer), 0)) > 0;)
            received.append (buffer, static_cast<size_t> (n));
    }

    ::close (fd);

    RawReply reply;
    const auto headEnd = received.find ("\r\n\r\n");

    // rfind with position 0 is a prefix test. A reply without the status line or without the blank
    // line after the headers leaves status at 0.
    if (received.rfind ("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos)
        return reply;

    // The status digits sit right after the 9-byte "HTTP/1.1 " prefix; for "HTTP/1.1 405 Method
    // Not Allowed" this gives 405.
    reply.status = std::stoi (received.substr (9, 3));
    // headers keeps the status line but not the blank line that ends the head.
    reply.headers = received.substr (0, headEnd);
    // The parse does not throw, and a body that is not JSON becomes discarded, which fails the
    // is_object check in the tests.
    reply.body = nlohmann::json::parse (received.substr (headEnd + 4), nullptr, false);
    return reply;
}

class LocalBackendLimits : public ::testing::Test
{
protected:
    // The data is laid out completely before the backend starts, so the server sees it from its
    // first request.
    LocalBackendLimits()
    {
        const auto data = folder.getFile();
        data.getChildFile ("catalogue.json").replaceWithText (R"({"packages":[],"samples":[]})");
        // The file is created first and then given the text that the served-file cases compare
        // against.
        data.getChildFile ("files/1/kick.wav").create();
        data.getChildFile ("files/1/kick.wav").replaceWithText ("RIFF inside");
        // The outside file has its own distinct text, so serving it by mistake would show.
        outside.getFile().replaceWithText ("RIFF outside");
        // secret.wav lies in a folder outside the data folder and can be reached only through the
        // files/secrets link.
        secrets.getFile().getChildFile ("secret.wav").create();

        // Links inside the files folder: to a file beside them, to a file outside the folder,
        // to a folder outside it.
        data.getChildFile ("files/1/kick.wav").createSymbolicLink (data.getChildFile ("files/1/kick-again.wav"), true);
        // createSymbolicLink makes the given path a link to the file it is called on, so
        // files/1/outside.wav points at the file outside.
        outside.getFile().createSymbolicLink (data.getChildFile ("files/1/outside.wav"), true);
        secrets.getFile().createSymbolicLink (data.getChildFile ("files/secrets"), true);

        // The backend is given the signed-in user and the prepared data folder.
        backend = std::make_unique<LocalBackendProcess> (std::vector<std::string> { "--user", user + ":" + password, "--data",
                                                                                    data.getFullPathName().toStdString() });
    }

    ~LocalBackendLimits() override
    {
        // The backend is stopped first, so its process no longer uses the folders deleted next.
        backend = nullptr;
        // Both folders hold files, so they are removed explicitly together with their contents.
        folder.getFile().deleteRecursively();
        secrets.getFile().deleteRecursively();
    }

    std::string signIn()
    {
        const auto reply = backend->httpClient()->Post ("/api/login_check", nlohmann::json { { "username", user }, { "password", password } }.dump(),
                                                        "application/json");
        EXPECT_TRUE (reply && reply->status == 200);
        // An empty string comes back when the request failed, and the EXPECT above records that
        // failure without stopping the test.
        return reply ? nlohmann::json::parse (reply->body, nullptr, false).value ("token", "") : std::string();
    }

    httplib::Result post (const std::string& path, const std::string& body, const std::string& token,
                          const char* contentType = "application/x-www-form-urlencoded")
    {
        httplib::Headers headers;

        // With an empty token no Authorization header is sent, which is how the unauthorised case
        // is built.
        if (! token.empty())
            headers.emplace ("Authorization", "Bearer " + token);

        return backend->httpClient()->Post (path.c_str(), headers, body, contentType);
    }

    // The order of these members matters: made is set up after the three temporary paths exist and
    // before the constructor body runs, so the files and secrets folders are ready when the body
    // writes into them.
    juce::TemporaryFile folder, outside { ".wav" }, secrets;
    bool made = folder.getFile().getChildFile ("files").createDirectory() && secrets.getFile().createDirectory();
    std::unique_ptr<LocalBackendProcess> backend;
};
} // namespace

TEST_F (LocalBackendLimits, UnexpectedRequestsGetAShortJsonErrorAtOnce)
{
    struct Case
    {
        const char* name;
        std::string request;
        int status;
        const char* allow;
    };

    // Each request ends with Connection: close so that sendRaw can read until the server closes.
    // The 405 cases also expect an Allow header naming the accepted methods.
    const Case cases[] = {
        { "a POST without Content-Length", "POST /api/latest_version HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 411, nullptr },
        { "a GET of a POST route", "GET /api/login_check HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405, "Allow: POST" },
        { "a POST with a body to a file", "POST /files/1/kick.wav HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 3\r\n\r\nabc", 405,
          "Allow: GET, HEAD" },
        { "a DELETE of a report route", "DELETE /api/private/log HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", 405,
          "Allow: POST" },
        { "an unknown path", "GET /nowhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reply = sendRaw (backend->port(), c.request);
        EXPECT_EQ (reply.status, c.status);
        ASSERT_TRUE (reply.body.is_object()) << reply.body;
        // Each error body carries its own HTTP status as code, together with a message that is not
        // empty.
        EXPECT_EQ (reply.body.value ("code", 0), c.status);
        EXPECT_FALSE (reply.body.value ("message", "").empty());

        if (c.allow != nullptr)
        {
            EXPECT_NE (reply.headers.find (c.allow), std::string::npos) << reply.headers;
        }
    }
}

TEST_F (LocalBackendLimits, BodiesAreReadWithinTheLimitsAndTheTokenIsCheckedFirst)
{
    const auto token = signIn();

    // A crash log whose form body comes close to the limit arrives whole.
    const std::string prefix = "build_version=1.1.11&os_version=Linux&log_text=";
    // prefix is 47 bytes, so the log is maxBodyBytes - 47 bytes and the whole body is exactly
    // maxBodyBytes. The letter 'a' needs no decoding, so the stored log_text has the same length.
    const std::string log (LocalBackend::maxBodyBytes - prefix.size(), 'a');
    const auto accepted = post ("/api/private/push_crashlog", prefix + log, token);
    ASSERT_TRUE (accepted);
    EXPECT_EQ (accepted->status, 200);

    const auto reports = backend->reports();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0]["fields"].value ("log_text", "").size(), log.size());

    struct Case
    {
        const char* name;
        std::string path, body, token;
        const char* contentType;
        int status;
    };

    // One byte over the limit.
    const std::string overLimit (LocalBackend::maxBodyBytes + 1, 'a');

    // Without a token the oversized body gets 401 instead of 413, so authorisation is judged
    // before the body. The 2000-byte nested array is expected to be refused as a bad request
    // (400).
    const Case cases[] = {
        { "a body over the limit", "/api/private/log", overLimit, token, "text/plain", 413 },
        { "a body over the limit without a token", "/api/private/log", overLimit, "", "text/plain", 401 },
        { "a sign-in body over its limit", "/api/login_check", std::string (LocalBackend::maxSignInBodyBytes + 1, ' '), "", "application/json", 413 },
        { "a sign-in nested too deeply", "/api/login_check", std::string (1000, '[') + std::string (1000, ']'), "", "application/json", 400 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reply = post (c.path, c.body, c.token, c.contentType);
        ASSERT_TRUE (reply);
        EXPECT_EQ (reply->status, c.status);
        EXPECT_EQ (nlohmann::json::parse (reply->body, nullptr, false).value ("code", 0), c.status) << reply->body;
    }

    // None of the refused requests added a report.
    EXPECT_EQ (backend->reports().size(), 1u) << "nothing refused was kept";
}

TEST_F (LocalBackendLimits, OnlyTheNewestReportsAreKept)
{
    const auto token = signIn();
    const auto extra = 3;
    auto client = backend->httpClient();
    // Keep-alive sends all the posts over one connection.
    client->set_keep_alive (true);
    httplib::Headers headers { { "Authorization", "Bearer " + token } };

    // Posts numbered 0 to maxKeptEntries + 2 are sent. Only the newest maxKeptEntries are expected
    // to be kept, so the first is user=3 and the last is user=maxKeptEntries+2.
    for (size_t i = 0; i < LocalBackend::maxKeptEntries + extra; ++i)
    {
        const auto reply = client->Post ("/api/private/log", headers, "user=" + std::to_string (i), "application/x-www-form-urlencoded");
        ASSERT_TRUE (reply && reply->status == 200) << i;
    }

    const auto reports = backend->reports();
    ASSERT_EQ (reports.size(), LocalBackend::maxKeptEntries);
    EXPECT_EQ (reports.front()["fields"].value ("user", ""), std::to_string (extra));
    EXPECT_EQ (reports.back()["fields"].value ("user", ""), std::to_string (LocalBackend::maxKeptEntries + extra - 1));
}

TEST_F (LocalBackendLimits, OnlyRegularFilesInsideTheFilesFolderAreServed)
{
    struct Case
    {
        const char* path;
        int status;
        const char* body;
    };

    // A link is served only if it leads to a regular file inside the files folder. Links leading
    // outside, and folders, get 404.
    const Case cases[] = {
        { "/files/1/kick.wav", 200, "RIFF inside" },
        { "/files/1/kick-again.wav", 200, "RIFF inside" }, // a link to a file inside
        { "/files/1/outside.wav", 404, nullptr }, // a link to a file outside
        { "/files/secrets/secret.wav", 404, nullptr }, // through a link to a folder outside
        { "/files/1", 404, nullptr }, // a folder
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto reply = backend->httpClient()->Get (c.path);
        ASSERT_TRUE (reply);
        EXPECT_EQ (reply->status, c.status);

        // Only the cases that were served have a body to compare.
        if (c.body != nullptr)
        {
            EXPECT_EQ (reply->body, c.body);
        }
    }
}
