#pragma once

#include "backend/BackendRequest.h"
#include "backend/Endpoint.h"
#include "backend/ReplyHandler.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orlavo
{

// The HTTP JSON client of the backend service.
//
// Every request is a POST to the base address plus an endpoint's path (Endpoint.h). The
// sign-in sends a JSON body; every other endpoint sends a percent-encoded form body (none when
// the map is empty) with "Authorization: Bearer <token>". Replies are read as JSON and handed,
// with a success flag, to a ReplyHandler:
//   - no connection or time-out (10 s), any status but 200, an empty or unreadable reply:
//     (false, null);
//   - a reply object whose "errCode" member is null: (false, the parsed reply);
//   - anything else: (true, the parsed reply).
// A 401 on a request sent with retryOn401 signs in again, synchronously on the same worker,
// with the stored credentials and resends the request once, asynchronously and without retry.
//
// On standard output each reply that arrived prints "Status code: <n>\r\n" (when n is not 0)
// and "Response headers: <headers>\r\n" with the values of secret headers shown as "<hidden>";
// a status other than 0 and 200 adds "Failed to connect, status code = <n>" (no line end).
//
// One instance serves the whole process (getInstance()); tests make their own, pointed at a
// local backend. Handlers of asynchronous requests run on worker threads: a handler that
// touches user-interface state hops to the message thread itself, and an owner that can be
// destroyed before its reply arrives wraps its handler in a CallbackGuard. An exception thrown
// by a handler is caught and reported on standard output.
//
// Thread contract: every public function may be called on any thread. The synchronous
// sign-in blocks its caller until the reply has been handled.
class BackendClient final
{
public:
    // A client of the configured backend (BackendConfig.h).
    BackendClient();

    // A client of the given base address (an address ending in "/").
    explicit BackendClient (juce::String baseAddress);

    // Waits for every request still running, resends included; then forgets the token and the
    // credentials.
    ~BackendClient();

    // The process-wide client, created on first use and destroyed at process exit. The
    // application calls getInstance().waitForPendingRequests() while it shuts down, before the
    // framework does, so that the wait at process exit finds nothing left running.
    static BackendClient& getInstance();

    // ---- request machinery ----

    // Builds the URL and body and performs the request: on the calling thread when synchronous
    // (returning after the handler has returned), else on a new worker whose future is kept
    // until the client is destroyed.
    void sendRequest (Endpoint endpoint, RequestParameters parameters, ReplyHandler handler,
                      bool retryOn401, bool synchronous);

    // The base address followed by the endpoint's path.
    juce::URL endpointUrl (Endpoint endpoint) const;

    // Sends one request and calls its handler exactly once, directly or through the re-login.
    void performRequest (const BackendRequest& request);

    // Reads a reply text: (null, false) when empty, not JSON (printing the parse error, but
    // not the piece of the reply it quotes) or nested deeper than deepestReplyNesting (printing
    // so; found before any tree is built),
    // (value, false) for an object whose "errCode" is null, (value, true) otherwise.
    static std::pair<nlohmann::json, bool> parseResponse (const juce::String& text);

    // Waits until no request of this client is running (the destructor's wait, without its
    // clean-up). Tests use it to wait for fire-and-forget reports. Never call it from inside a
    // reply handler: the handler's own request would wait for itself.
    void waitForPendingRequests();

    // ---- endpoint operations ----

    // Signs in synchronously (no retry). On a 200 reply whose "token" is a string without
    // control characters, stores the token and these credentials; done (ok) in every case.
    void login (const juce::String& user, const juce::String& password, std::function<void (bool ok)> done);

    // The usage report after a sign-in; the reply is dropped.
    void logLogin (const juce::String& user);

    // The export report ("audio" or "video"; result 0 for success, 1 for failure); the reply
    // is dropped.
    void logExport (int32_t packageId, int32_t length, const juce::String& exportType, int32_t result);

    // The latest version's "build" text; the callback runs on a worker, only for a usable reply.
    void getLatestVersion (std::function<void (const juce::String& build)> callback);

    // The asset catalogue as the compact JSON texts of its "packages" and "samples" arrays
    // (empty for a missing or non-array member). Always calls back, on a worker; ok false with
    // two empty texts on failure.
    void getAssets (std::function<void (bool ok, const juce::String& packages, const juce::String& samples)> callback);

    // Uploads a previous crash log without waiting; the reply is dropped. A failed upload
    // prints "The crash log (<n> characters) could not be sent and is lost." on standard output.
    void pushCrashLog (const juce::String& logText);

    // The user's first and last names (empty when missing or not strings). Calls back on a
    // worker, only on success.
    void getUserInfo (std::function<void (bool ok, const juce::String& firstName, const juce::String& lastName)> callback);

    // ---- state, for callers and tests ----
    std::string getToken() const;
    juce::String getLoginUser() const;
    juce::String getLoginPassword() const;
    juce::String getBaseAddress() const { return baseAddress; }

private:
    void onLoginReply (bool ok, const nlohmann::json& reply, const juce::String& user,
                       const juce::String& password, const std::function<void (bool)>& done);
    void resendAfterLogin (bool loggedIn, const BackendRequest& request);

    const juce::String baseAddress;

    mutable std::mutex requestMutex; // guards the four members below
    std::vector<std::future<void>> pending;
    std::string token;
    juce::String loginUser;
    juce::String loginPassword;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackendClient)
};

// Calls a handler, catching any exception it throws and reporting it on standard output.
void invokeReplyHandler (const ReplyHandler& handler, bool ok, const nlohmann::json& reply);

// The reply handlers of the endpoint operations, as free functions tests can call directly.
void onLatestVersionReply (bool ok, const nlohmann::json& reply, const std::function<void (const juce::String&)>& callback);
void onAssetsReply (bool ok, const nlohmann::json& reply,
                    const std::function<void (bool, const juce::String&, const juce::String&)>& callback);
void onUserInfoReply (bool ok, const nlohmann::json& reply,
                      const std::function<void (bool, const juce::String&, const juce::String&)>& callback);

} // namespace orlavo
