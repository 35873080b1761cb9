#pragma once

#include "app/CredentialStore.h"
#include "platform/SerialQueue.h"

#include <chrono>
#include <memory>

namespace orlavo
{

// Keeps passwords in the Secret Service's default collection under the attributes
// application = "Orlavo" and account = the e-mail address.
//
// The service is asked on a thread of the store's own, one call after another, and the caller
// waits for an answer at most answerTime: a keyring that hangs (or a prompt left open) never holds
// the caller longer. A read that gets no answer in time finds nothing; a write goes on and is kept
// once the service answers. While a call is still unanswered past its time, later calls do not
// wait at all (a read then finds nothing at once). The destructor gives unfinished calls
// answerTime to end, unless the service is silent, then cancels the rest.
//
// Thread contract: the public calls come from one thread at a time (the message thread).
class SecretServiceStore final : public CredentialStore
{
public:
    static constexpr std::chrono::milliseconds answerTime { 2000 };

    SecretServiceStore();
    ~SecretServiceStore() override;

    // True when the session has a message bus on which a Secret Service can be asked for.
    static bool sessionBusAvailable();

    bool storePassword (const juce::String& account, const juce::String& password) override;
    std::optional<juce::String> findPassword (const juce::String& account) override;
    void removePassword (const juce::String& account) override;

private:
    struct Calls;

    // Runs the call on the store's thread; its result when it came within answerTime.
    template <typename Result, typename Call>
    std::optional<Result> ask (Call call, bool worthQueuingUnanswered);

    std::shared_ptr<Calls> calls;
    SerialQueue queue { "Keyring" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SecretServiceStore)
};

} // namespace orlavo
