// Against a real Secret Service (run by scripts/test-extra under dbus-run-session).
#include "app/SecretServiceStore.h"
#include "app/Settings.h"
#include "SettingsFileText.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
// Needs a session bus that runs a Secret Service; it checks how the password and the mail are
// split between keyring and settings file across separate Settings objects on one file.
TEST (Keyring, ThePasswordGoesToTheSecretServiceAndComesBackAtTheNextStart)
{
    ASSERT_TRUE (SecretServiceStore::sessionBusAvailable()) << "run under dbus-run-session";

    const juce::TemporaryFile temporary (".settings");
    const auto file = temporary.getFile();
    const juce::String mail ("keyring-test@example.org");
    // Quotes, a backslash, spaces, bytes beyond ASCII and an ampersand, so any escaping on the way
    // into or out of the keyring would show as a mismatch.
    const auto password = juce::String::fromUTF8 ("s3cr\"et \\ pass \xe2\x9c\x93 & more");

    Settings (file, makeSystemCredentialStore()).setCredentials (mail, password);

    {
        Settings next (file, makeSystemCredentialStore());
        EXPECT_EQ (next.getMail(), mail);
        EXPECT_EQ (next.getPassword(), password);
    }

    const auto contents = test::settingsFileText (file);
    EXPECT_TRUE (contents.contains (mail));
    EXPECT_FALSE (contents.contains (password));
    // A fragment is checked too, so a partly escaped or encoded copy of the password in the file
    // would still be caught.
    EXPECT_FALSE (contents.contains ("s3cr"));

    SecretServiceStore store;
    // value_or gives a readable failure instead of an access to an empty optional.
    EXPECT_EQ (store.findPassword (mail).value_or ("(none)"), password);

    // A later sign-in of another account forgets the first password.
    Settings (file, makeSystemCredentialStore()).setCredentials ("other@example.org", "second");
    EXPECT_FALSE (store.findPassword (mail).has_value());
    EXPECT_EQ (store.findPassword ("other@example.org").value_or ("(none)"), "second");

    // Removes the entry the test left behind; the lookup after it proves that removal works.
    store.removePassword ("other@example.org");
    EXPECT_FALSE (store.findPassword ("other@example.org").has_value());
}
} // namespace
} // namespace orlavo
