#include "app/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace orlavo
{

namespace
{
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

    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0)
        return juce::File (juce::String::fromUTF8 (runtime)).getChildFile ("bus").exists();

    return false;
}

bool SecretServiceStore::storePassword (const juce::String& account, const juce::String& password)
{
    GError* error = nullptr;
    const auto label = "Orlavo sign-in (" + account + ")";
    const bool ok = secret_password_store_sync (&passwordSchema(), SECRET_COLLECTION_DEFAULT,
                                                label.toRawUTF8(), password.toRawUTF8(), nullptr, &error,
                                                "application", applicationName,
                                                "account", account.toRawUTF8(),
                                                nullptr);
    const bool stored = ok && error == nullptr;
    discard (error);
    return stored;
}

std::optional<juce::String> SecretServiceStore::findPassword (const juce::String& account)
{
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync (&passwordSchema(), nullptr, &error,
                                                "application", applicationName,
                                                "account", account.toRawUTF8(),
                                                nullptr);
    discard (error);

    if (found == nullptr)
        return std::nullopt;

    auto password = juce::String::fromUTF8 (found);
    secret_password_free (found); // wipes the memory before freeing it
    return password;
}

void SecretServiceStore::removePassword (const juce::String& account)
{
    GError* error = nullptr;
    secret_password_clear_sync (&passwordSchema(), nullptr, &error,
                                "application", applicationName,
                                "account", account.toRawUTF8(),
                                nullptr);
    discard (error);
}

std::unique_ptr<CredentialStore> makeSystemCredentialStore()
{
    if (! SecretServiceStore::sessionBusAvailable())
        return nullptr;

    return std::make_unique<SecretServiceStore>();
}

} // namespace orlavo
