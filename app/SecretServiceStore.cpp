/*
 * Stores, looks up and clears sign-in passwords through libsecret's blocking calls, each run on
 * the store's SerialQueue. ask posts a call and waits on the Calls condition variable for at most
 * answerTime. The queued task writes the answer and lowers the unfinished count under the same
 * mutex. Calls is held by shared_ptr both here and in every posted task, so a task that ends after
 * the store is gone still has its lock and cancellable. Once a wait times out, silent makes later
 * calls skip waiting until the queued calls have all ended.
 */
#include "app/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace orlavo
{

namespace
{
// Built once, on first use. Its two string attributes match the pairs passed to each store, lookup
// and clear call, and the nullptr entry ends the attribute list.
const SecretSchema& passwordSchema()
{
    static const SecretSchema schema = {
        "org.orlavo.Login",
        SECRET_SCHEMA_NONE,
        {
            { "application", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr
    };
    return schema;
}

constexpr const char* applicationName = "Orlavo";

// Drops a GLib error without showing its text: it may quote the attributes of the query.
void discard (GError* error)
{
    if (error != nullptr)
        g_error_free (error);
}
} // namespace

bool SecretServiceStore::sessionBusAvailable()
{
    // Without an address GLib would try to start a bus of its own (through X11), which may hang or
    // leave a daemon behind; a desktop session always names its bus one of these two ways.
    if (const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return true;

    // With no bus address, a socket named "bus" in the runtime folder counts as the session bus.
    // An empty value of either variable is treated as unset.
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0)
        return juce::File (juce::String::fromUTF8 (runtime)).getChildFile ("bus").exists();

    return false;
}

// What the caller and the store's thread share; it outlives the store while a call runs.
struct SecretServiceStore::Calls
{
    // The reference g_cancellable_new gives is released by the destructor with g_object_unref.
    Calls()
        : cancellable (g_cancellable_new())
    {
    }

    ~Calls() { g_object_unref (cancellable); }

    std::mutex lock;
    std::condition_variable changed;
    int unfinished = 0; // calls queued or running
    bool silent = false; // a call is still unanswered past answerTime

    // Cancelled when the store goes: whatever still runs ends at once.
    GCancellable* const cancellable;

    JUCE_DECLARE_NON_COPYABLE (Calls)
};

SecretServiceStore::SecretServiceStore()
    : calls (std::make_shared<Calls>())
{
}

SecretServiceStore::~SecretServiceStore()
{
    {
        // Waits only while the service has been answering. After a timed-out call, the destructor
        // cancels at once instead of spending another answerTime.
        std::unique_lock<std::mutex> lock (calls->lock);

        if (! calls->silent)
            calls->changed.wait_for (lock, answerTime, [this]
                                     {
                                         return calls->unfinished == 0;
                                     });
    }

    // Cancelling comes first, so a libsecret call still running on the queue is asked to end
    // before the queue is stopped.
    g_cancellable_cancel (calls->cancellable);
    queue.stop();
}

template <typename Result, typename Call>
std::optional<Result> SecretServiceStore::ask (Call call, bool worthQueuingUnanswered)
{
    // Shared with the task because the task may finish after ask has returned on a timeout, and it
    // still writes the result here.
    auto answer = std::make_shared<std::optional<Result>>();
    std::unique_lock<std::mutex> lock (calls->lock);
    // Decided under the lock: false while an earlier call is still unanswered past answerTime.
    const bool wait = ! calls->silent;

    // While the service is silent, a read is not queued at all. A write is queued and kept, but
    // not waited for.
    if (! wait && ! worthQueuingUnanswered)
        return std::nullopt;

    // Counted before posting, so the destructor sees the call as unfinished from the moment it can
    // run.
    ++calls->unfinished;
    // Released while posting so the task can take the lock if it starts at once.
    lock.unlock();

    const bool queued = queue.post ([shared = calls, answer, call = std::move (call)]
                                    {
                                        auto result = call (shared->cancellable);
                                        const std::lock_guard<std::mutex> done (shared->lock);
                                        *answer = std::move (result);

                                        // The service has answered (or given up): calls wait again.
                                        if (--shared->unfinished == 0)
                                            shared->silent = false;

                                        shared->changed.notify_all();
                                    });
    lock.lock();

    // A refused post never runs, so its count is given back here.
    if (! queued)
    {
        --calls->unfinished;
        return std::nullopt;
    }

    if (! wait)
        return std::nullopt;

    // Waits on this call's own answer, not on the count, so another call finishing does not end
    // the wait. On a timeout silent is set, while the task keeps running.
    if (! calls->changed.wait_for (lock, answerTime, [&answer]
                                   {
                                       return answer->has_value();
                                   }))
    {
        calls->silent = true;
        return std::nullopt;
    }

    return *answer;
}

bool SecretServiceStore::storePassword (const juce::String& account, const juce::String& password)
{
    const auto stored = ask<bool> (
        [account, password] (GCancellable* cancellable)
        {
            GError* error = nullptr;
            const auto label = "Orlavo sign-in (" + account + ")";
            const bool ok = secret_password_store_sync (&passwordSchema(), SECRET_COLLECTION_DEFAULT,
                                                        label.toRawUTF8(), password.toRawUTF8(), cancellable, &error,
                                                        "application", applicationName,
                                                        "account", account.toRawUTF8(),
                                                        nullptr);
            // Counts as stored only when libsecret reports success and sets no error.
            const bool done = ok && error == nullptr;
            discard (error);
            return done;
        },
        true);

    // A timeout, a skipped call or a refused post all read as not stored.
    return stored.value_or (false);
}

std::optional<juce::String> SecretServiceStore::findPassword (const juce::String& account)
{
    const auto found = ask<std::optional<juce::String>> (
        [account] (GCancellable* cancellable) -> std::optional<juce::String>
        {
            GError* error = nullptr;
            gchar* secret = secret_password_lookup_sync (&passwordSchema(), cancellable, &error,
                                                         "application", applicationName,
                                                         "account", account.toRawUTF8(),
                                                         nullptr);
            discard (error);

            // No match, an error and a cancellation all return null here, and all reach the caller
            // as nothing found.
            if (secret == nullptr)
                return std::nullopt;

            auto password = juce::String::fromUTF8 (secret);
            secret_password_free (secret); // wipes the memory before freeing it
            return password;
        },
        false);

    // Flattens the two layers: a timeout and an empty lookup both give nullopt.
    return found.value_or (std::nullopt);
}

void SecretServiceStore::removePassword (const juce::String& account)
{
    // The answer is not used. The clear is queued even while the service is silent, so it still
    // runs once the service answers.
    ask<bool> (
        [account] (GCancellable* cancellable)
        {
            GError* error = nullptr;
            const bool ok = secret_password_clear_sync (&passwordSchema(), cancellable, &error,
                                                        "application", applicationName,
                                                        "account", account.toRawUTF8(),
                                                        nullptr);
            discard (error);
            return ok;
        },
        true);
}

std::unique_ptr<CredentialStore> makeSystemCredentialStore()
{
    // Without a session bus no store is made, and Settings then keeps no password.
    if (! SecretServiceStore::sessionBusAvailable())
        return nullptr;

    return std::make_unique<SecretServiceStore>();
}

} // namespace orlavo
