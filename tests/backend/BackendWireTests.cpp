// Text forms of the protocol, endpoint addresses and reply handlers, without a server.
#include "backend/BackendClient.h"
#include "backend/BackendConfig.h"
#include "backend/BackendWire.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orlavo;

// Tests the client's wire helpers without a running server: form and JSON body text, hiding of
// secret headers, token checks, endpoint and page addresses, the environment override of the base
// address, and the reply handlers that turn parsed JSON into callback arguments. Each test calls
// free functions or a BackendClient directly and compares its text against literal expectations.
// The diagnostic sink is shared state, so the tests that replace it always reset it before they
// finish. The base-address test changes the process environment and puts back any earlier value.
TEST (BackendWire, FormBodyIsEncodedInKeyOrder)
{
    // The pairs are given as b then a, and the output lists a first, so formBody sorts by key
    // instead of keeping the given order.
    EXPECT_EQ (formBody ({ { "b", "2" }, { "a", "1" } }), "a=1&b=2");
    // No pairs give an empty string, with no stray separator.
    EXPECT_EQ (formBody ({}), "");

    struct Case
    {
        juce::String value;
        juce::String encoded;
    };

    // Each case checks percentEncodeFormText alone. Reserved characters, the space, CR, LF and '%'
    // itself are escaped, and the last case expects unreserved letters, digits and "-._~" to pass
    // through unchanged.
    const Case cases[] = {
        { "ana+test@orlavo.example", "ana%2Btest%40orlavo.example" },
        { "a&b=c", "a%26b%3Dc" },
        { "two words", "two%20words" },
        { "line\r\nbreak", "line%0D%0Abreak" },
        { "100%", "100%25" },
        { juce::String::fromUTF8 ("caf\xc3\xa9"), "caf%C3%A9" },
        { "Az09-._~", "Az09-._~" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (percentEncodeFormText (c.value), c.encoded) << c.value;

    // Keys are encoded too, and ordered by code point (upper case before lower case).
    EXPECT_EQ (formBody ({ { "log text", "x" }, { "Z", "1" } }), "Z=1&log%20text=x");
}

TEST (BackendWire, JsonBodyKeepsKeyOrderAndEscapes)
{
    // The keys are given as username then password.
    const auto body = jsonBody ({ { "username", "a\"b" }, { "password", "c\\d" } });
    const auto parsed = nlohmann::json::parse (body.toStdString());

    // nlohmann::json objects compare equal whatever their key order, so this checks only content;
    // the next line checks the order in the text.
    EXPECT_EQ (parsed, (nlohmann::json { { "password", "c\\d" }, { "username", "a\"b" } }));
    // password comes before username in the text, so jsonBody writes keys in sorted order.
    EXPECT_LT (body.indexOf ("password"), body.indexOf ("username"));

    // Every control character gives valid JSON, the bell included, also right after a backslash.
    const auto controls = juce::String::fromUTF8 ("\a\\\a\b\f\t\r\n\x01\x1f\\a");
    const auto withControls = jsonBody ({ { "password", controls } }).toStdString();
    // With no callback and exceptions turned off, bad text gives a discarded value instead of a
    // throw, so the assertion can print the body it rejected.
    const auto reparsed = nlohmann::json::parse (withControls, nullptr, false);
    ASSERT_FALSE (reparsed.is_discarded()) << withControls;
    // The round trip must give back the exact input, so no control character may be dropped or
    // changed by escaping.
    EXPECT_EQ (reparsed.value ("password", std::string()), controls.toStdString());
}

TEST (BackendWire, SecretHeadersAreHidden)
{
    // Both spellings of Set-Cookie are expected to be hidden, and so are names that only contain a
    // secret-looking part, such as Cookie2 and Keep-Alive-Key.
    for (const auto* name : { "Set-Cookie", "set-cookie", "Authorization", "WWW-Authenticate", "X-Auth-Token",
                              "Cookie2", "X-Api-Key", "Keep-Alive-Key" })
        EXPECT_TRUE (isSecretHeader (name)) << name;

    // Ordinary response headers must stay readable in logs.
    for (const auto* name : { "Content-Type", "Content-Length", "Date", "Server", "Connection" })
        EXPECT_FALSE (isSecretHeader (name)) << name;

    juce::StringPairArray headers;
    headers.set ("Content-Type", "application/json");
    headers.set ("Set-Cookie", "session=abc");
    // Every pair, the last one included, is followed by ", ". A hidden header keeps its name, and
    // only its value becomes "<hidden>".
    EXPECT_EQ (describeResponseHeaders (headers), "Content-Type = application/json, Set-Cookie = <hidden>, ");
}

TEST (BackendWire, TokensWithControlCharactersAreUnusable)
{
    EXPECT_TRUE (isUsableToken ("abc.DEF-123_~+/="));
    // An empty token still counts as usable; only the characters it holds are judged.
    EXPECT_TRUE (isUsableToken (""));

    // The three-argument string constructor keeps the embedded NUL, where a plain literal would
    // end at it. DEL and the escape byte are refused as well.
    for (const std::string& bad : std::vector<std::string> { "a\rb", "a\nb", "a\tb", std::string ("a\0b", 3), "a\x7f", "\x1b[0m" })
        EXPECT_FALSE (isUsableToken (bad));
}

TEST (BackendWire, EndpointAddresses)
{
    // No request is sent, so the unreachable port is never contacted; only address building is
    // checked.
    const BackendClient client ("http://127.0.0.1:9/");

    // The casts to 7 and -1 expect the bare base address back.
    const std::pair<Endpoint, const char*> table[] = {
        { Endpoint::login, "http://127.0.0.1:9/api/login_check" },
        { Endpoint::log, "http://127.0.0.1:9/api/private/log" },
        { Endpoint::logExport, "http://127.0.0.1:9/api/private/logExport" },
        { Endpoint::latestVersion, "http://127.0.0.1:9/api/latest_version" },
        { Endpoint::assets, "http://127.0.0.1:9/api/private/assets" },
        { Endpoint::pushCrashLog, "http://127.0.0.1:9/api/private/push_crashlog" },
        { Endpoint::userInfo, "http://127.0.0.1:9/api/private/user_info" },
        { static_cast<Endpoint> (7), "http://127.0.0.1:9/" },
        { static_cast<Endpoint> (-1), "http://127.0.0.1:9/" },
    };

    // toString (false) leaves out any GET parameters, so only the path is compared.
    for (const auto& [endpoint, address] : table)
        EXPECT_EQ (client.endpointUrl (endpoint).toString (false), address);
}

TEST (BackendWire, EnvironmentOverridesTheBaseAddress)
{
    // getenv returns a pointer that later setenv or unsetenv calls may invalidate, so the text is
    // copied into saved before the variable is changed.
    const auto* previous = std::getenv ("ORLAVO_BACKEND_URL");
    const std::string saved = previous != nullptr ? previous : "";

    setenv ("ORLAVO_BACKEND_URL", "http://127.0.0.1:5555", 1);
    // The override has no trailing slash and comes back with one.
    EXPECT_EQ (backendBaseAddress(), "http://127.0.0.1:5555/");
    // A default-constructed client takes the same base as backendBaseAddress.
    EXPECT_EQ (BackendClient().getBaseAddress(), "http://127.0.0.1:5555/");

    unsetenv ("ORLAVO_BACKEND_URL");
    // With the variable unset, some default is used; only its shape is checked, not its value.
    EXPECT_TRUE (backendBaseAddress().endsWithChar ('/'));
    EXPECT_TRUE (backendBaseAddress().startsWith ("http"));

    // The variable is put back only if it was set before; otherwise it stays unset for later
    // tests.
    if (previous != nullptr)
        setenv ("ORLAVO_BACKEND_URL", saved.c_str(), 1);

    // The help page is expected under the web site address, not under the overridden backend base.
    EXPECT_TRUE (helpPageUrl().startsWith ("https://orlavo.example/"));
}

TEST (BackendWire, ThePasswordResetAndDownloadPagesArePathsOfTheWebSite)
{
    const juce::String site ("https://orlavo.example/");
    EXPECT_EQ (passwordResetPageUrl(), site + "reset-password");
    EXPECT_EQ (downloadPageUrl(), site + "download");
}

TEST (BackendReplies, AssetsReplyGivesCompactArrayTexts)
{
    struct Case
    {
        const char* name;
        bool ok;
        nlohmann::json reply;
        bool expectedOk;
        juce::String packages;
        juce::String samples;
    };

    // A failed request reports false with two empty texts. A missing or non-array samples member
    // gives "" rather than "[]". A reply that is not an object is still reported as ok, but with
    // both texts empty. The last case expects keys sorted and no spaces.
    const Case cases[] = {
        { "failure", false, nullptr, false, "", "" },
        { "empty packages, no samples", true, { { "packages", nlohmann::json::array() } }, true, "[]", "" },
        { "samples is an object", true, { { "packages", { 1 } }, { "samples", { { "a", 1 } } } }, true, "[1]", "" },
        { "not an object", true, { 1, 2 }, true, "", "" },
        { "compact text", true, { { "packages", { { { "name", "A B" }, { "id", 1 } } } }, { "samples", nlohmann::json::array() } }, true, "[{\"id\":1,\"name\":\"A B\"}]", "[]" },
    };

    for (const auto& c : cases)
    {
        // calls must be exactly 1 for every case, failures included, so the handler always answers
        // once.
        int calls = 0;
        onAssetsReply (c.ok, c.reply, [&] (bool ok, const juce::String& packages, const juce::String& samples)
                       {
                           ++calls;
                           EXPECT_EQ (ok, c.expectedOk) << c.name;
                           EXPECT_EQ (packages, c.packages) << c.name;
                           EXPECT_EQ (samples, c.samples) << c.name;
                       });
        EXPECT_EQ (calls, 1) << c.name;
    }
}

TEST (BackendReplies, UserInfoAndVersionUseOnlyStringMembers)
{
    std::vector<std::pair<juce::String, juce::String>> names;
    const auto recordNames = [&] (bool, const juce::String& f, const juce::String& l)
    {
        names.emplace_back (f, l);
    };

    onUserInfoReply (true, { { "firstName", "Ana" } }, recordNames);
    onUserInfoReply (true, nlohmann::json::object(), recordNames);
    onUserInfoReply (true, { { "firstName", 3 }, { "lastName", "Lee" } }, recordNames);
    onUserInfoReply (false, nullptr, recordNames);

    // The failed reply on the line before produced no callback, which is why only three entries
    // were recorded.
    ASSERT_EQ (names.size(), 3u);
    EXPECT_EQ (names[0], std::make_pair (juce::String ("Ana"), juce::String()));
    EXPECT_EQ (names[1], std::make_pair (juce::String(), juce::String()));
    // A non-string firstName is read as empty while lastName is still taken.
    EXPECT_EQ (names[2], std::make_pair (juce::String(), juce::String ("Lee")));

    std::vector<juce::String> builds;
    const auto recordBuild = [&] (const juce::String& b)
    {
        builds.push_back (b);
    };

    onLatestVersionReply (true, { { "build", "1.2.0" } }, recordBuild);
    onLatestVersionReply (true, { { "build", 2 } }, recordBuild);
    onLatestVersionReply (true, { "build" }, recordBuild);
    onLatestVersionReply (false, { { "build", "9" } }, recordBuild);

    // Only the string build is passed on. A numeric build, an array reply and a failed request
    // give no callback at all.
    EXPECT_EQ (builds, std::vector<juce::String> { "1.2.0" });
}

TEST (BackendReplies, ParseResponseFollowsTheErrCodeRule)
{
    // The sink is replaced so that the unparseable inputs below print nothing. It is reset at the
    // end so later tests get the default sink back.
    const DiagnosticSink quiet = [] (const std::string&) {};
    setDiagnosticSink (quiet);

    // Empty and truncated text both give a null value and false.
    EXPECT_EQ (BackendClient::parseResponse (""), std::make_pair (nlohmann::json(), false));
    EXPECT_EQ (BackendClient::parseResponse ("{"), std::make_pair (nlohmann::json(), false));
    // errCode null still returns the parsed object but reports failure, while errCode 0 reports
    // success.
    EXPECT_EQ (BackendClient::parseResponse (R"({"errCode":null})"), std::make_pair (nlohmann::json { { "errCode", nullptr } }, false));
    EXPECT_EQ (BackendClient::parseResponse (R"({"errCode":0})"), std::make_pair (nlohmann::json { { "errCode", 0 } }, true));
    // An array at the top level is not checked for errCode and counts as success.
    EXPECT_EQ (BackendClient::parseResponse (R"([{"errCode":null}])").second, true);

    resetDiagnosticSink();
}

TEST (BackendReplies, ParseErrorsAreReportedWithoutQuotingTheReply)
{
    // A reply that is not JSON may still carry a secret, such as a whole token before the
    // point where reading failed.
    const char* const replies[] = {
        R"({"token":"s3cr3t-token" trailing)",
        R"({"token":"s3cr3t-token)",
        "s3cr3t-token",
    };

    for (const auto* reply : replies)
    {
        SCOPED_TRACE (reply);
        // output lives only for one iteration and the sink captures it by reference, so the sink
        // must be reset before the iteration ends.
        std::string output;
        setDiagnosticSink ([&output] (const std::string& text)
                           {
                               output += text;
                           });

        EXPECT_EQ (BackendClient::parseResponse (juce::String::fromUTF8 (reply)), std::make_pair (nlohmann::json(), false));
        resetDiagnosticSink();

        EXPECT_NE (output.find ("parse error"), std::string::npos) << output;
        EXPECT_EQ (output.find ("s3cr3t"), std::string::npos) << output;
        // Each diagnostic must end with a newline.
        EXPECT_TRUE (! output.empty() && output.back() == '\n') << output;
    }
}
