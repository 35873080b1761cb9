#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace orlavo
{

// Where the password of the last sign-in is kept, keyed by the e-mail address. The application
// uses the system's credential store; tests put an in-memory one in its place. Message thread: no
// call holds it for more than a couple of seconds, so a store that does not answer in time counts
// as one that keeps nothing (no password found, nothing stored).
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // Keeps the password for the account; false when the store could not take it.
    virtual bool storePassword (const juce::String& account, const juce::String& password) = 0;

    // The password kept for the account, or nothing when there is none or the store is unreachable.
    virtual std::optional<juce::String> findPassword (const juce::String& account) = 0;

    // Forgets the account's password; nothing happens when none is kept.
    virtual void removePassword (const juce::String& account) = 0;
};

// The system's credential store (the Secret Service through libsecret), or nothing when this session
// has no message bus to reach one: the password is then not kept at all.
std::unique_ptr<CredentialStore> makeSystemCredentialStore();

} // namespace orlavo
