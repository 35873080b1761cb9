#pragma once

#include "app/CredentialStore.h"

namespace orlavo
{

// Keeps passwords in the Secret Service's default collection under the attributes
// application = "Orlavo" and account = the e-mail address. Calls block while the service answers.
class SecretServiceStore final : public CredentialStore
{
public:
    SecretServiceStore() = default;

    // True when the session has a message bus on which a Secret Service can be asked for.
    static bool sessionBusAvailable();

    bool storePassword (const juce::String& account, const juce::String& password) override;
    std::optional<juce::String> findPassword (const juce::String& account) override;
    void removePassword (const juce::String& account) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SecretServiceStore)
};

} // namespace orlavo
