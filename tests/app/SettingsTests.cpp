/*
 * Tests the settings store on a temporary file with an in-memory credential store. It covers the
 * recent-projects list (its order, the cap of ten, and how a stored list with duplicates, empty
 * entries or a bad count is read back), the application name written at each start, and recovery
 * from an unreadable file. It also checks where credentials end up: the mail in the file, the
 * password in the store, and a clear password from an older file moved or dropped. Each test opens
 * Settings again to see what a later start reads, and checks the disk through a separate
 * PropertiesFile. A last test sets environment variables for one scope to see when the Secret
 * Service store finds a session bus.
 */
#include "app/SecretServiceStore.h"
#include "app/Settings.h"
#include "FakeCredentialStore.h"
#include "SettingsFileText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace orlavo
{
namespace
{
using test::FakeCredentialStore;

class SettingsTest : public ::testing::Test
{
protected:
    juce::TemporaryFile temporary { ".settings" };
    juce::File file = temporary.getFile();
    // Shared by every FakeCredentialStore the fixture makes, so a password stored by one open is
    // still there for the next; tests also read it directly.
    std::shared_ptr<FakeCredentialStore::Contents> keyring = std::make_shared<FakeCredentialStore::Contents>();

    // Each call builds a new Settings over the same file and keyring, as a new start of the
    // application would.
    std::unique_ptr<Settings> open()
    {
        return std::make_unique<Settings> (file, std::make_unique<FakeCredentialStore> (keyring));
    }

    // Writes a settings file as an older version of the application or a hand edit would.
    void writeFile (const std::map<juce::String, juce::String>& values)
    {
        // Uses the options Settings itself uses, so the file is written in the format Settings
        // reads.
        juce::PropertiesFile props (file, Settings::fileOptions());

        for (const auto& [key, value] : values)
            props.setValue (key, value);

        ASSERT_TRUE (props.save());
    }

    juce::String storedValue (const juce::String& key)
    {
        // Reads the file through its own PropertiesFile, so it sees what is on disk rather than
        // what a live Settings holds.
        juce::PropertiesFile props (file, Settings::fileOptions());
        return props.getValue (key);
    }

    juce::String decompressedFile()
    {
        // Searches every decompressed byte, so text under any key is found, not only values
        // Settings hands out.
        return test::settingsFileText (file);
    }

    static juce::URL project (int n)
    {
        return juce::URL (juce::File ("/tmp/projects/p" + juce::String (n) + ".orlavo"));
    }
};

// Newest comes first: after adding p1 to p11 the list runs p11 down to p2 and p1 falls off; adding
// p5 again moves it to the front without growing the list, leaving p11 second.
TEST_F (SettingsTest, RecentProjectsMoveToFrontAndKeepTheTenNewest)
{
    {
        // The scope destroys this Settings before the file is read back below.
        auto settings = open();

        for (int n = 1; n <= 11; ++n)
            settings->addRecentProject (project (n));

        const auto list = settings->getRecentProjects();
        ASSERT_EQ (list.size(), 10);
        EXPECT_EQ (list[0], project (11).toString (true));
        EXPECT_EQ (list[9], project (2).toString (true));
        EXPECT_FALSE (list.contains (project (1).toString (true)));

        settings->addRecentProject (project (5));
        EXPECT_EQ (settings->getRecentProjects()[0], project (5).toString (true));
        EXPECT_EQ (settings->getRecentProjects().size(), 10);
        EXPECT_EQ (settings->getRecentProjects()[1], project (11).toString (true));
    }

    // Stored keys are numbered from 1, so the front of the list is recentProjects1 and nothing is
    // stored past the tenth.
    EXPECT_EQ (storedValue ("recentProjectsCount"), "10");
    EXPECT_EQ (storedValue ("recentProjects1"), project (5).toString (true));
    EXPECT_EQ (storedValue ("recentProjects10"), project (2).toString (true));
    EXPECT_EQ (storedValue ("recentProjects11"), "");

    // The next start reads the same list back.
    auto reopened = open();
    EXPECT_EQ (reopened->getRecentProjects().size(), 10);
    EXPECT_EQ (reopened->getRecentProjects()[0], project (5).toString (true));
}

TEST_F (SettingsTest, LoadingSkipsDuplicatesAndEmptiesAndReadsEveryOtherEntryUpToTheCount)
{
    struct Case
    {
        const char* name;
        std::map<juce::String, juce::String> values;
        juce::StringArray expected;
    };

    // The count is the largest int, yet loading must finish; of entries 1 to 20 the six at 3, 6,
    // …, 18 are empty, so 14 are expected plus the far one.
    std::map<juce::String, juce::String> many { { "recentProjectsCount", "2147483647" } };
    juce::StringArray everyEntry;

    for (int i = 1; i <= 20; ++i)
    {
        // Every third entry is empty; the count is absurd.
        const auto text = i % 3 == 0 ? juce::String() : "file:///p" + juce::String (i);
        // Empty entries are written too, so loading has to skip them rather than just not find
        // them.
        many["recentProjects" + juce::String (i)] = text;

        if (text.isNotEmpty())
            everyEntry.add (text);
    }

    // An entry far along is found at once; a key that only reads as a number is not an entry.
    many["recentProjects2000000000"] = "file:///far";
    many["recentProjects007"] = "file:///padded";
    // Added last because the expected order follows the number in the key, putting the far entry
    // after p20.
    everyEntry.add ("file:///far");

    const std::vector<Case> cases {
        { "duplicate entries load once",
          { { "recentProjectsCount", "3" }, { "recentProjects1", "file:///a" }, { "recentProjects2", "file:///b" }, { "recentProjects3", "file:///a" } },
          { "file:///a", "file:///b" } },
        { "case matters when comparing",
          { { "recentProjectsCount", "2" }, { "recentProjects1", "file:///A" }, { "recentProjects2", "file:///a" } },
          { "file:///A", "file:///a" } },
        { "entries past the count are not read",
          { { "recentProjectsCount", "1" }, { "recentProjects1", "file:///a" }, { "recentProjects2", "file:///b" } },
          { "file:///a" } },
        { "a count that is not a number reads as none",
          { { "recentProjectsCount", "many" }, { "recentProjects1", "file:///a" } },
          {} },
        { "a negative count reads as none",
          { { "recentProjectsCount", "-4" }, { "recentProjects1", "file:///a" } },
          {} },
        { "empty and missing entries are skipped, every other one is read", many, everyEntry },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // writeFile adds to whatever the file already holds, so the previous case's keys are
        // removed first.
        file.deleteFile();
        writeFile (c.values);
        EXPECT_EQ (open()->getRecentProjects(), c.expected);
    }
}

// Stored a, b, a loads as a, b; adding b moves it to the front, so keys 1 and 2 are rewritten as
// b, a and the count becomes 2, while key 3 keeps its old value and is no longer read.
TEST_F (SettingsTest, AddingAfterLoadingRewritesTheListAndLeavesStaleKeys)
{
    writeFile ({ { "recentProjectsCount", "3" }, { "recentProjects1", "file:///a" }, { "recentProjects2", "file:///b" }, { "recentProjects3", "file:///a" } });

    open()->addRecentProject (juce::URL ("file:///b"));

    EXPECT_EQ (storedValue ("recentProjects1"), "file:///b");
    EXPECT_EQ (storedValue ("recentProjects2"), "file:///a");
    EXPECT_EQ (storedValue ("recentProjectsCount"), "2");
    EXPECT_EQ (storedValue ("recentProjects3"), "file:///a");

    // A longer stored list is read whole; the next addition keeps the ten newest.
    std::map<juce::String, juce::String> twelve { { "recentProjectsCount", "12" } };

    // Loading keeps all twelve; the cap applies only when adding, so new plus p1 to p9 makes ten
    // with p9 last.
    for (int i = 1; i <= 12; ++i)
        twelve["recentProjects" + juce::String (i)] = "file:///p" + juce::String (i);

    file.deleteFile();
    writeFile (twelve);
    auto settings = open();
    EXPECT_EQ (settings->getRecentProjects().size(), 12);
    settings->addRecentProject (juce::URL ("file:///new"));
    EXPECT_EQ (settings->getRecentProjects().size(), 10);
    EXPECT_EQ (settings->getRecentProjects()[9], "file:///p9");
    EXPECT_EQ (storedValue ("recentProjectsCount"), "10");
}

// The name is written whether the file held another value or did not exist at all.
TEST_F (SettingsTest, EveryStartWritesTheApplicationName)
{
    writeFile ({ { "appName", "Something else" } });
    open();
    EXPECT_EQ (storedValue ("appName"), "Orlavo");

    file.deleteFile();
    open();
    EXPECT_EQ (storedValue ("appName"), "Orlavo");
}

// Plain text yields no values, and the next write replaces it with a file the next open can read.
TEST_F (SettingsTest, UnreadableFileGivesEmptyValuesAndIsWrittenAfresh)
{
    ASSERT_TRUE (file.replaceWithText ("this is not a settings file"));

    {
        auto settings = open();
        EXPECT_EQ (settings->getMail(), "");
        EXPECT_EQ (settings->getPassword(), "");
        EXPECT_TRUE (settings->getRecentProjects().isEmpty());
        settings->addRecentProject (juce::URL ("file:///a"));
    }

    EXPECT_EQ (open()->getRecentProjects(), juce::StringArray ("file:///a"));
}

TEST_F (SettingsTest, CredentialsComeBackAtTheNextStartWithThePasswordOnlyInTheStore)
{
    // Spaces, a plus tag and capitals must survive exactly, since the mail is also the key in the
    // store.
    const juce::String mail (" Someone+tag@Example.org ");
    const juce::String password ("p\xc3\xa4ss \"word\" & more");

    open()->setCredentials (mail, password);

    EXPECT_EQ (storedValue ("mail"), mail);
    // The password key stays empty, and the text search below checks the password appears nowhere
    // in the file.
    EXPECT_EQ (storedValue ("password"), "");
    EXPECT_TRUE (decompressedFile().contains (mail));
    EXPECT_FALSE (decompressedFile().contains ("ss \"word"));
    // The store holds one entry, keyed by the mail.
    ASSERT_EQ (keyring->count (mail), 1u);
    EXPECT_EQ (keyring->at (mail), password);

    auto next = open();
    EXPECT_EQ (next->getMail(), mail);
    EXPECT_EQ (next->getPassword(), password);

    // Another account's sign-in replaces the remembered one; the old password is forgotten.
    next->setCredentials ("other@example.org", "second");
    // The old account's entry is removed from the store when another account signs in.
    EXPECT_EQ (keyring->count (mail), 0u);
    EXPECT_EQ (open()->getPassword(), "second");
}

TEST_F (SettingsTest, WithoutACredentialStoreOnlyTheMailIsKept)
{
    // Without a store Settings still saves the mail; the password is kept nowhere.
    Settings (file, nullptr).setCredentials ("a@example.org", "secret");

    Settings next (file, nullptr);
    EXPECT_EQ (next.getMail(), "a@example.org");
    EXPECT_EQ (next.getPassword(), "");
    EXPECT_FALSE (decompressedFile().contains ("secret"));
}

// With a store, the clear password is moved under the mail and emptied in the file; without one it
// is emptied and not returned.
TEST_F (SettingsTest, AClearPasswordFromAnOlderFileMovesToTheStoreOrIsDropped)
{
    writeFile ({ { "mail", "a@example.org" }, { "password", "old-secret" } });
    EXPECT_EQ (open()->getPassword(), "old-secret");
    EXPECT_EQ (storedValue ("password"), "");
    EXPECT_FALSE (decompressedFile().contains ("old-secret"));
    EXPECT_EQ (keyring->at ("a@example.org"), "old-secret");

    // Starts from a fresh file; the keyring still holds the moved password, but a Settings without
    // a store never sees it.
    file.deleteFile();
    writeFile ({ { "mail", "a@example.org" }, { "password", "old-secret" } });
    Settings withoutStore (file, nullptr);
    EXPECT_EQ (withoutStore.getPassword(), "");
    EXPECT_EQ (storedValue ("password"), "");
    EXPECT_FALSE (decompressedFile().contains ("old-secret"));
}

TEST_F (SettingsTest, SettingsFileLivesBesideTheLogAndTheAssets)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (Settings::defaultFile(), appData.getChildFile ("Orlavo/Orlavo.settings"));
}
} // namespace
} // namespace orlavo

namespace orlavo
{
namespace
{
// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnvironment final
{
public:
    // A null value unsets the variable; the old value is copied because the pointer from getenv
    // may not stay valid once the variable changes.
    ScopedEnvironment (const char* variableName, const char* value)
        : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    // Puts back the earlier value, or unsets the variable if it had none.
    ~ScopedEnvironment()
    {
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    // Not owned, so the name must outlive this object.
    const char* name;
    std::optional<std::string> previous;
};

// With no bus address and a runtime directory holding nothing, no store is made; a "bus" socket
// file in that directory counts as a bus, and so does any address, even one whose path does not
// exist.
TEST (SecretServiceStore, IsUsedOnlyWhereTheSessionNamesItsBus)
{
    const juce::TemporaryFile runtime;
    ASSERT_TRUE (runtime.getFile().createDirectory());

    {
        // No bus named: no store, and no attempt to start a bus of our own.
        const ScopedEnvironment address ("DBUS_SESSION_BUS_ADDRESS", nullptr);
        const ScopedEnvironment runtimeDir ("XDG_RUNTIME_DIR", runtime.getFile().getFullPathName().toRawUTF8());
        EXPECT_EQ (makeSystemCredentialStore(), nullptr);

        // The session's well-known socket names it.
        ASSERT_TRUE (runtime.getFile().getChildFile ("bus").create());
        EXPECT_TRUE (SecretServiceStore::sessionBusAvailable());
    }

    const ScopedEnvironment address ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    EXPECT_TRUE (SecretServiceStore::sessionBusAvailable());
}
} // namespace
} // namespace orlavo
