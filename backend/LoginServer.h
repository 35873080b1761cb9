#pragma once

#include "backend/BackendClient.h"
#include "backend/CredentialKeeper.h"
#include "backend/UserProfile.h"

#include <functional>

namespace orlavo
{

// Signs the user in and, when the backend accepts the credentials, runs the follow-up steps of
// every successful sign-in, in this order: the credentials are remembered, the usage report is
// sent, the log is started (which uploads a previous crash log), the profile takes the e-mail
// address, and the user's first name is asked for. The outcome is reported once, before login
// returns.
class LoginServer
{
public:
    // Starts the application's log for the signed-in client; the first call of a run creates the
    // log, later calls do nothing. It lives in the application layer, hence this seam.
    using LogStarter = std::function<void (BackendClient& client)>;

    // The keeper may be null (credentials are then not remembered); the client must outlive this
    // object. Neither is owned.
    LoginServer (CredentialKeeper* credentialKeeper, BackendClient* backendClient, LogStarter logStarter);
    virtual ~LoginServer() = default;

    // Message thread. Signs in synchronously and calls done (ok) exactly once before returning.
    // A failed sign-in changes, saves and sends nothing. The first name arrives later: it is
    // stored in the profile on the message thread, unless the profile is gone by then or the
    // user-details request fails (firstName then keeps its value).
    void login (const juce::String& email, const juce::String& password, UserProfile& profile,
                const std::function<void (bool ok)>& done);

private:
    CredentialKeeper* settings;
    BackendClient* client;
    LogStarter startLog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginServer)
};

} // namespace orlavo
