/*
 * Runs a sign-in through the backend client and, on success, chains the follow-up steps: it
 * remembers the credentials, sends the usage report and starts the log. It then makes an
 * asynchronous request for the first name, whose result is posted back to the message thread.
 */
#include "backend/LoginServer.h"

#include "platform/PostToMessageThread.h"

namespace orlavo
{

LoginServer::LoginServer (CredentialKeeper* credentialKeeper, BackendClient* backendClient, LogStarter logStarter)
    : settings (credentialKeeper),
      client (backendClient),
      startLog (std::move (logStarter))
{
}

void LoginServer::login (const juce::String& email, const juce::String& password, UserProfile& profile,
                         const std::function<void (bool ok)>& done)
{
    JUCE_ASSERT_MESSAGE_THREAD

    bool succeeded = false;

    // The handler writes to a local by reference, so client->login must call it before returning;
    // with no client, succeeded stays false and done receives false.
    if (client != nullptr)
        client->login (email, password, [&succeeded] (bool ok)
                       {
                           succeeded = ok;
                       });

    if (succeeded)
    {
        if (settings != nullptr)
            settings->setCredentials (email, password);

        // No null check is needed here: succeeded can only be true when client was non-null.
        client->logLogin (email);

        if (startLog != nullptr)
            startLog (*client);

        profile.email = email.toStdString();

        // The reply comes on a worker; the profile is only ever changed on the message thread.
        juce::WeakReference<UserProfile> target (&profile);
        // Only a weak reference is captured, so a profile destroyed before the reply leaves the
        // posted change with nothing to write.
        client->getUserInfo ([target] (bool ok, const juce::String& firstName, const juce::String&)
                             {
                                 if (ok)
                                     postToMessageThread (target, [name = firstName.toStdString()] (UserProfile& p)
                                                          {
                                                              p.firstName = name;
                                                          });
                             });
    }

    if (done != nullptr)
        done (succeeded);
}

} // namespace orlavo
