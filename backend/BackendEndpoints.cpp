// The seven endpoint operations of BackendClient and their reply handlers.
#include "backend/BackendClient.h"

#include "backend/BackendWire.h"

namespace orlavo
{

namespace
{
juce::String versionText()
{
    // ORLAVO_VERSION_STRING must be defined by the build; it is sent as the version in the usage,
    // export and crash reports.
    return ORLAVO_VERSION_STRING;
}

juce::String operatingSystemName()
{
    return juce::SystemStats::getOperatingSystemName();
}

juce::String fromUtf8 (const std::string& text)
{
    // The byte count comes from the std::string, so the text is not measured by searching for a
    // terminating zero.
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// The reply's member of that name when the reply is an object holding one of the wanted
// type, else nothing: a member of another type counts as absent.
const nlohmann::json* memberOfType (const nlohmann::json& reply, const char* key, nlohmann::json::value_t type)
{
    // A null, array or scalar reply has no members, so every lookup on it yields nothing.
    if (! reply.is_object())
        return nullptr;

    const auto found = reply.find (key);
    // Example: {"build": 7}, asked for a string, gives null, and the caller treats "build" as
    // missing.
    return found != reply.end() && found->type() == type ? &*found : nullptr;
}

// The compact text of an array member, or "" when the member is missing or not an array.
juce::String arrayMemberText (const nlohmann::json& reply, const char* key)
{
    const auto* member = memberOfType (reply, key, nlohmann::json::value_t::array);
    // dump without indentation gives the compact one-line form that is handed on, such as
    // [{"id":1}].
    return member != nullptr ? fromUtf8 (member->dump()) : juce::String();
}

// The text of a string member, or "" when it is missing or of another type.
juce::String stringMember (const nlohmann::json& reply, const char* key)
{
    const auto* member = memberOfType (reply, key, nlohmann::json::value_t::string);
    return member != nullptr ? fromUtf8 (member->get<std::string>()) : juce::String();
}

// This is the handler for reports whose replies nobody reads; performRequest still parses the
// reply and prints its diagnostics.
void ignoreReply (bool, const nlohmann::json&)
{
}
} // namespace

void BackendClient::login (const juce::String& user, const juce::String& password, std::function<void (bool)> done)
{
    RequestParameters parameters { { "password", password }, { "username", user } };

    // retryOn401 is false so a 401 on the sign-in cannot start another sign-in. synchronous is
    // true because performRequest's re-login relies on this call finishing before it returns.
    sendRequest (
        Endpoint::login, std::move (parameters),
        [this, user, password, done] (bool ok, const nlohmann::json& reply)
        {
            // The credentials are captured by value so they can be stored once the reply proves
            // them.
            onLoginReply (ok, reply, user, password, done);
        },
        false, true);
}

void BackendClient::onLoginReply (bool ok, const nlohmann::json& reply, const juce::String& user,
                                  const juce::String& password, const std::function<void (bool)>& done)
{
    if (ok)
    {
        const auto found = reply.is_object() ? reply.find ("token") : reply.end();

        // The token must be a string and pass isUsableToken before it is stored, because it is
        // later placed in the Authorization header; a token that fails turns the sign-in into a
        // failure.
        if (reply.is_object() && found != reply.end() && found->is_string() && isUsableToken (found->get<std::string>()))
        {
            // Token and credentials are replaced together under the lock, so a worker re-signing
            // after a 401 never pairs a new token with old credentials.
            const std::lock_guard<std::mutex> lock (requestMutex);
            token = found->get<std::string>();
            loginUser = user;
            loginPassword = password;
        }
        else
        {
            // A 200 reply without a usable token counts as a failed sign-in and leaves the
            // previous token and credentials as they were.
            ok = false;
        }
    }

    // done runs after the lock is released and in every case, with the final verdict.
    if (done)
        done (ok);
}

void BackendClient::logLogin (const juce::String& user)
{
    // Sent asynchronously with retry on 401; ignoreReply drops whatever comes back.
    sendRequest (Endpoint::log,
                 { { "operatingSystem", operatingSystemName() }, { "user", user }, { "version", versionText() } },
                 ignoreReply, true, false);
}

void BackendClient::logExport (int32_t packageId, int32_t length, const juce::String& exportType, int32_t result)
{
    // Numbers travel as decimal strings in the form body; for example, packageId 12 becomes "12".
    sendRequest (Endpoint::logExport,
                 { { "exportType", exportType },
                   { "length", juce::String (length) },
                   { "operatingSystem", operatingSystemName() },
                   { "packageId", juce::String (packageId) },
                   { "result", juce::String (result) },
                   { "version", versionText() } },
                 ignoreReply, true, false);
}

void BackendClient::getLatestVersion (std::function<void (const juce::String&)> callback)
{
    sendRequest (
        Endpoint::latestVersion, {},
        [callback = std::move (callback)] (bool ok, const nlohmann::json& reply)
        {
            onLatestVersionReply (ok, reply, callback);
        },
        true, false);
}

void BackendClient::getAssets (std::function<void (bool, const juce::String&, const juce::String&)> callback)
{
    // The callback runs on the worker that read the reply, and it runs on failure too, as (false,
    // "", "").
    sendRequest (
        Endpoint::assets, {},
        [callback = std::move (callback)] (bool ok, const nlohmann::json& reply)
        {
            onAssetsReply (ok, reply, callback);
        },
        true, false);
}

void BackendClient::pushCrashLog (const juce::String& logText)
{
    // Sent without waiting and never again: the log file starts afresh all the same, so a failed
    // send is the last chance to say that the report is gone.
    const auto characters = logText.length();

    sendRequest (
        Endpoint::pushCrashLog,
        { { "build_version", versionText() }, { "log_text", logText }, { "os_version", operatingSystemName() } },
        [characters] (bool ok, const nlohmann::json&)
        {
            // Only the character count is captured, not the log itself; a failed send is printed
            // because nothing sends it again.
            if (! ok)
                writeDiagnostic ("The crash log (" + std::to_string (characters) + " characters) could not be sent and is lost.\n");
        },
        true, false);
}

void BackendClient::getUserInfo (std::function<void (bool, const juce::String&, const juce::String&)> callback)
{
    sendRequest (
        Endpoint::userInfo, {},
        [callback = std::move (callback)] (bool ok, const nlohmann::json& reply)
        {
            onUserInfoReply (ok, reply, callback);
        },
        true, false);
}

void onLatestVersionReply (bool ok, const nlohmann::json& reply, const std::function<void (const juce::String&)>& callback)
{
    // A failed reply and an empty callback both end here without a call, so the caller may never
    // hear back.
    if (! ok || ! callback)
        return;

    // A reply without a string "build" also gives no call.
    if (const auto* build = memberOfType (reply, "build", nlohmann::json::value_t::string))
        callback (fromUtf8 (build->get<std::string>()));
}

void onAssetsReply (bool ok, const nlohmann::json& reply,
                    const std::function<void (bool, const juce::String&, const juce::String&)>& callback)
{
    if (! callback)
        return;

    if (! ok)
    {
        callback (false, {}, {});
        return;
    }

    // A successful reply missing either array hands on an empty text for it rather than failing;
    // for example, {"packages":[]} gives "[]" and "".
    callback (true, arrayMemberText (reply, "packages"), arrayMemberText (reply, "samples"));
}

void onUserInfoReply (bool ok, const nlohmann::json& reply,
                      const std::function<void (bool, const juce::String&, const juce::String&)>& callback)
{
    if (! ok || ! callback)
        return;

    // A name that is missing or not a string arrives as ""; for example,
    // {"firstName":"A","lastName":null} gives "A" and "".
    callback (true, stringMember (reply, "firstName"), stringMember (reply, "lastName"));
}

} // namespace orlavo
