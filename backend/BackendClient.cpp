/*
 * Carries out the backend's POST requests and turns each reply into a success flag and a JSON
 * value for a handler. sendRequest builds the URL and body, then runs performRequest either on the
 * caller's thread or on a std::async worker whose future joins the pending list. performRequest
 * picks the header, reads the reply and prints diagnostics. It then either hands parseResponse's
 * verdict to the handler or, on a 401, signs in synchronously and resends through
 * resendAfterLogin. requestMutex guards the pending futures, the token and the stored credentials,
 * which workers read while other threads may sign in. The destructor drains the pending list
 * before it clears those secrets.
 */
#include "backend/BackendClient.h"

#include "backend/BackendConfig.h"
#include "backend/BackendWire.h"
#include "model/JsonNesting.h"

namespace orlavo
{

namespace
{
// Every request gets this limit; a connection that does not open within 10000 ms gives a null
// stream and so a (false, null) reply.
constexpr int connectionTimeoutMs = 10000;
constexpr int maxRedirects = 5;
constexpr int statusOk = 200;
// This is the status that sends performRequest down the sign-in-and-resend path, when the request
// allows it.
constexpr int statusUnauthorised = 401;
} // namespace

void invokeReplyHandler (const ReplyHandler& handler, bool ok, const nlohmann::json& reply)
{
    // An empty handler is allowed, so it is skipped rather than called.
    if (! handler)
        return;

    // On a worker, an exception escaping here would sit in the future until waitForPendingRequests
    // discards it, so it is reported on standard output at once instead.
    try
    {
        handler (ok, reply);
    }
    catch (const std::exception& e)
    {
        writeDiagnostic (std::string ("Backend completion failed: ") + e.what() + "\n");
    }
    catch (...)
    {
        writeDiagnostic ("Backend completion failed: unknown exception\n");
    }
}

BackendClient::BackendClient()
    : BackendClient (backendBaseAddress())
{
}

BackendClient::BackendClient (juce::String base)
    : baseAddress (std::move (base))
{
}

BackendClient::~BackendClient()
{
    // This must come before the secrets are cleared: a running worker may still read the token or,
    // on a 401, the stored credentials.
    waitForPendingRequests();

    const std::lock_guard<std::mutex> lock (requestMutex);
    loginUser.clear();
    loginPassword.clear();
    token.clear();
}

BackendClient& BackendClient::getInstance()
{
    static BackendClient instance;
    return instance;
}

void BackendClient::waitForPendingRequests()
{
    // Oldest first, one at a time, waiting outside the lock: a resend started by a re-login
    // while we wait is appended and waited for in a later round.
    for (;;)
    {
        std::future<void> next;
        {
            const std::lock_guard<std::mutex> lock (requestMutex);

            if (pending.empty())
                return;

            // The future leaves the list before the wait, so the lock is free while get blocks. A
            // worker that appends a resend meanwhile does not block on requestMutex, and its
            // future is waited for in a later round.
            next = std::move (pending.front());
            pending.erase (pending.begin());
        }

        try
        {
            // A moved-from or default future is not valid, and calling get on it is undefined, so
            // it is skipped.
            if (next.valid())
                next.get();
        }
        catch (...)
        {
            // A failure that escaped a task is dropped here; it must never leave a destructor.
        }
    }
}

juce::URL BackendClient::endpointUrl (Endpoint endpoint) const
{
    return juce::URL (baseAddress + endpointPath (endpoint));
}

void BackendClient::sendRequest (Endpoint endpoint, RequestParameters parameters, ReplyHandler handler,
                                 bool retryOn401, bool synchronous)
{
    BackendRequest request;
    request.client = this;
    request.retryOn401 = retryOn401;
    request.endpoint = endpoint;
    request.url = endpointUrl (endpoint);

    // Only the sign-in sends JSON. An empty parameter map gives an empty form body, and then no
    // POST data is attached.
    const auto body = endpoint == Endpoint::login ? jsonBody (parameters) : formBody (parameters);

    if (body.isNotEmpty())
        request.url = request.url.withPOSTData (juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()));

    // The parameters are moved only after the body was built from them; the request keeps them for
    // a resend after a re-login.
    request.parameters = std::move (parameters);
    request.handler = std::move (handler);

    // Synchronous requests, such as the sign-in inside the 401 path, return only after their
    // handler has run, and they add nothing to pending.
    if (synchronous)
    {
        performRequest (request);
        return;
    }

    std::future<void> future;

    try
    {
        // The lambda captures the request by value, so the worker owns its URL, parameters and
        // handler after sendRequest returns.
        future = std::async (std::launch::async, [request]
                             {
                                 request.client->performRequest (request);
                             });
    }
    catch (const std::system_error&)
    {
        // No worker could be started: the request fails like one that found no connection.
        invokeReplyHandler (request.handler, false, nullptr);
        return;
    }

    // Keeping the future stops its destructor from blocking sendRequest until the worker ends; the
    // client's destructor waits for it instead.
    const std::lock_guard<std::mutex> lock (requestMutex);
    pending.push_back (std::move (future));
}

void BackendClient::performRequest (const BackendRequest& request)
{
    juce::String header;

    if (request.endpoint == Endpoint::login)
    {
        // The sign-in carries no token, only the JSON content type.
        header = "Content-Type: application/json";
    }
    else
    {
        // The token is read under the lock because a sign-in on another worker may replace it at
        // the same moment.
        const std::lock_guard<std::mutex> lock (requestMutex);
        header = "Authorization: Bearer " + juce::String::fromUTF8 (token.c_str());
    }

    juce::StringPairArray responseHeaders;
    // The status stays 0 when none was received, and the diagnostics below print a status only
    // when it is not 0.
    int statusCode = 0;

    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                             .withExtraHeaders (header)
                             .withConnectionTimeoutMs (connectionTimeoutMs)
                             .withResponseHeaders (&responseHeaders)
                             .withStatusCode (&statusCode)
                             .withNumRedirectsToFollow (maxRedirects)
                             .withHttpRequestCmd ("POST");

    auto stream = request.url.createInputStream (options);

    if (stream == nullptr)
    {
        invokeReplyHandler (request.handler, false, nullptr);
        return;
    }

    std::string diagnostic;

    if (statusCode != 0)
        diagnostic += "Status code: " + std::to_string (statusCode) + "\r\n";

    diagnostic += "Response headers: " + describeResponseHeaders (responseHeaders).toStdString() + "\r\n";
    writeDiagnostic (diagnostic);

    if (statusCode != 0 && statusCode != statusOk)
        writeDiagnostic ("Failed to connect, status code = " + std::to_string (statusCode));

    // The reply is read fully and the stream released before any handler or re-login runs, so the
    // connection is not held during the nested sign-in.
    const auto text = stream->readEntireStreamAsString();
    stream.reset();

    if (statusCode == statusUnauthorised)
    {
        // A resend carries retryOn401 false, so a second 401 ends here and the sign-in cannot
        // repeat.
        if (! request.retryOn401)
        {
            invokeReplyHandler (request.handler, false, nullptr);
            return;
        }

        // Copies are taken under the lock and used after it is released, because the sign-in's
        // handler takes requestMutex itself to store the new token.
        juce::String user, password;
        {
            const std::lock_guard<std::mutex> lock (requestMutex);
            user = loginUser;
            password = loginPassword;
        }

        // login runs synchronously, so the captured reference to request is used only while
        // request is still alive; resendAfterLogin copies what it needs into a new request.
        login (user, password, [this, &request] (bool loggedIn)
               {
                   resendAfterLogin (loggedIn, request);
               });
        return;
    }

    // A 200 with an empty body falls through to (false, null), like any other status.
    if (statusCode == statusOk && text.isNotEmpty())
    {
        const auto [reply, ok] = parseResponse (text);
        invokeReplyHandler (request.handler, ok, reply);
        return;
    }

    invokeReplyHandler (request.handler, false, nullptr);
}

void BackendClient::resendAfterLogin (bool loggedIn, const BackendRequest& request)
{
    // The resend uses the original handler, so the caller still hears exactly once; a failed
    // re-login gives that handler (false, null).
    if (loggedIn)
        sendRequest (request.endpoint, request.parameters, request.handler, false, false);
    else
        invokeReplyHandler (request.handler, false, nullptr);
}

std::pair<nlohmann::json, bool> BackendClient::parseResponse (const juce::String& text)
{
    if (text.isEmpty())
        return { nullptr, false };

    const auto bytes = text.toStdString();

    // The depth is checked on the raw bytes, so a reply nested too deeply never reaches the
    // parser.
    if (! nestsWithin (bytes, deepestReplyNesting))
    {
        writeDiagnostic ("The reply nests deeper than " + std::to_string (deepestReplyNesting) + " levels: refused\n");
        return { nullptr, false };
    }

    nlohmann::json parsed;

    try
    {
        parsed = nlohmann::json::parse (bytes);
    }
    catch (const nlohmann::json::exception& e)
    {
        // The parser's text ends by quoting what it last read of the reply, which may be a
        // secret (a whole token before some garbage): that quotation is left out.
        const std::string what = e.what();
        // Example: a message ending in "; last read: 'xyz'" keeps only the text before that
        // marker. When the marker is absent, find returns npos and substr keeps the whole message.
        writeDiagnostic (what.substr (0, what.find ("; last read: ")) + "\n");
        return { nullptr, false };
    }

    if (parsed.is_object())
    {
        const auto found = parsed.find ("errCode");

        // Only an errCode that is present and null marks failure. For example, {"errCode":null}
        // gives (value, false), while {"errCode":0} or no errCode gives (value, true).
        if (found != parsed.end() && found->is_null())
            return { std::move (parsed), false };
    }

    return { std::move (parsed), true };
}

// Each getter copies under the lock, so a caller never reads a token while a sign-in on a worker
// is replacing it.
std::string BackendClient::getToken() const
{
    const std::lock_guard<std::mutex> lock (requestMutex);
    return token;
}

juce::String BackendClient::getLoginUser() const
{
    const std::lock_guard<std::mutex> lock (requestMutex);
    return loginUser;
}

juce::String BackendClient::getLoginPassword() const
{
    const std::lock_guard<std::mutex> lock (requestMutex);
    return loginPassword;
}

} // namespace orlavo
