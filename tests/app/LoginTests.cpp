// Sign-in with everything a successful one sets off, against the real local backend.
#include "FakeCredentialStore.h"
#include "support/LocalBackendProcess.h"
#include "support/MessageLoop.h"

#include "app/AppLogger.h"
#include "app/Settings.h"
#include "backend/BackendClient.h"
#include "backend/LoginServer.h"
#include "platform/ProcessRunner.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
using test::deliverPostedMessages;
using test::FakeCredentialStore;
using test::LocalBackendProcess;
using test::pumpUntil;

// The plus sign and mixed case here, and the quote, space, ampersand and equals sign in the
// password, are all characters a form body has to escape.
const juce::String email ("Ana.Test+1@orlavo.example");
const juce::String password ("pa\"ss w&rd=1");
const juce::String header = juce::String (AppLogger::headerLine) + "\r\n";
// The header followed by more text, so the old log counts as holding a report; its ampersand, plus
// sign and equals sign also test the form encoding.
const juce::String report = header + "./Orlavo(+0x1f6c5)[0x555a1fe066c5]\r\n& a=b +0x1a\r\n\r\n";

// The server's users file, written by the server's own add-user command (which keeps only a
// salted hash of the password), with few hash rounds: the round count is checked elsewhere.
juce::File writeUsersFile (const juce::File& folder)
{
    const auto file = folder.getChildFile ("users.json");
    // The password reaches the add-user command through its environment, not its argument list.
    const auto added = runProcess ({ LocalBackendProcess::binaryPath(), "add-user", "--users", file.getFullPathName().toStdString(),
                                     "--email", email.toStdString(), "--first-name", "Ana", "--last-name", "Tester", "--rounds", "1000" },
                                   { ChildOutput::capture, ChildOutput::capture, { "ORLAVO_NEW_USER_PASSWORD=" + password.toStdString() } });
    // EXPECT rather than ASSERT because ASSERT only compiles in functions returning void; a
    // failure still lets the fixture build and prints the command's output.
    EXPECT_TRUE (added.succeeded()) << added.describe() << "\n"
                                    << added.output;
    return file;
}

// Members are initialised in declaration order: the folder exists before the users file is written
// into it, the backend starts on that file, and the client and the settings follow.
class LoginTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    // Placed here so the directory exists before the backend member below writes the users file
    // into it.
    bool folderMade = folder.getFile().createDirectory();
    LocalBackendProcess backend { { "--users", writeUsersFile (folder.getFile()).getFullPathName().toStdString() } };
    BackendClient client { backend.baseAddress() };

    // Shared with the fake store, so a test can look into the keyring after Settings wrote to it.
    std::shared_ptr<FakeCredentialStore::Contents> keyring = std::make_shared<FakeCredentialStore::Contents>();
    Settings settings { folder.getFile().getChildFile ("Orlavo.settings"), std::make_unique<FakeCredentialStore> (keyring) };

    // The log as the application starts it: created once in a run, at the first sign-in.
    juce::File logFile = folder.getFile().getChildFile ("Logs/Log.txt");
    // Null until the first log start; setting it back to null acts as a new run of the
    // application.
    std::unique_ptr<AppLogger> logger;
    int logStarts = 0;

    // Counts every call but creates the logger only on the first, as one log per run requires; the
    // logger's sender pushes crash logs through the client handed to that sign-in.
    LoginServer::LogStarter startLog = [this] (BackendClient& c)
    {
        ++logStarts;

        if (logger == nullptr)
            logger = std::make_unique<AppLogger> (logFile, [&c] (const juce::String& text)
                                                  {
                                                      c.pushCrashLog (text);
                                                  });
    };

    // Also checks that login calls done exactly once before it returns; if done is never called
    // the result stays false.
    bool signIn (LoginServer& server, UserProfile& profile, const juce::String& pw = password)
    {
        int calls = 0;
        bool result = false;
        server.login (email, pw, profile, [&] (bool ok)
                      {
                          ++calls;
                          result = ok;
                      });
        EXPECT_EQ (calls, 1) << "done is called once, before login returns";
        return result;
    }

    // Waits for every pending request first, or requests still in flight would be missing; returns
    // each request's path in the order the backend received them.
    std::vector<std::string> journalPaths()
    {
        client.waitForPendingRequests();
        std::vector<std::string> paths;

        for (const auto& entry : backend.journal())
            paths.push_back (entry.value ("path", std::string()));

        return paths;
    }

    // Entries without an endpoint field read as an empty string and so never match.
    std::vector<nlohmann::json> reportsOf (const std::string& endpoint)
    {
        std::vector<nlohmann::json> found;

        for (const auto& entry : backend.reports())
            if (entry.value ("endpoint", std::string()) == endpoint)
                found.push_back (entry);

        return found;
    }

    // Writes the file as an earlier run left it: no byte-order mark, and the line endings exactly
    // as given.
    void writeOldLog (const juce::String& text)
    {
        logFile.getParentDirectory().createDirectory();
        logFile.replaceWithText (text, false, false, nullptr);
    }

    // Raw bytes rather than a string load, so the comparison sees the exact content, CR LF
    // included.
    juce::String logBytes()
    {
        juce::MemoryBlock block;
        logFile.loadFileAsData (block);
        return block.toString();
    }
};

TEST_F (LoginTest, SuccessRunsEveryStepInOrder)
{
    // The old log holds a report, so one crash-log push is expected.
    writeOldLog (report);
    UserProfile profile;

    // Around the log's start every request sent so far is waited for, so that the journal
    // shows the order in which the steps ran.
    LoginServer server (&settings, &client, [&] (BackendClient& c)
                        {
                            EXPECT_EQ (settings.getMail(), email) << "credentials are saved before the log starts";
                            EXPECT_TRUE (profile.email.empty()) << "the e-mail address is recorded after the log starts";
                            // Waiting before and after the log start puts the earlier requests,
                            // the crash-log push and the later requests into the journal in the
                            // order the steps ran.
                            c.waitForPendingRequests();
                            startLog (c);
                            c.waitForPendingRequests();
                        });

    ASSERT_TRUE (signIn (server, profile));

    EXPECT_FALSE (client.getToken().empty());
    EXPECT_EQ (settings.getMail(), email);
    EXPECT_EQ (settings.getPassword(), password);
    EXPECT_EQ (profile.email, email.toStdString());
    // The first name comes from the user details reply, which is applied later on the message
    // thread, hence the pump.
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                return profile.firstName == "Ana";
                            }));

    // Login check, then usage report, then crash log, then user details.
    const std::vector<std::string> expected { "api/login_check", "api/private/log",
                                              "api/private/push_crashlog", "api/private/user_info" };
    EXPECT_EQ (journalPaths(), expected);

    const auto usage = reportsOf ("log");
    ASSERT_EQ (usage.size(), 1u);
    EXPECT_EQ (usage[0]["fields"].value ("user", std::string()), email.toStdString());

    const auto crashLogs = reportsOf ("push_crashlog");
    ASSERT_EQ (crashLogs.size(), 1u);
    EXPECT_EQ (crashLogs[0]["fields"].value ("log_text", std::string()), report.toStdString());
    // Once the report is sent the log starts afresh and holds only the header.
    EXPECT_EQ (logBytes(), header);
}

TEST_F (LoginTest, ALargeCrashLogArrivesWholeAndByteForByte)
{
    // About 100 KB of backtrace, with the characters a form body escapes and text beyond ASCII.
    juce::String log = header;

    // Each pass adds one frame line; the loop stops once the UTF-8 size passes 100 KB, so the text
    // ends just over that.
    for (int frame = 0; log.getNumBytesAsUTF8() < 100 * 1024; ++frame)
        log << frame << juce::String::fromUTF8 ("   Orlavo   0x000055d1c3a1f6c5 orlavo::Song::render (a=b & c+d, 50%) \xc3\xa9\r\n");

    writeOldLog (log);
    UserProfile profile;
    LoginServer server (&settings, &client, startLog);

    ASSERT_TRUE (signIn (server, profile));
    client.waitForPendingRequests();

    const auto crashLogs = reportsOf ("push_crashlog");
    ASSERT_EQ (crashLogs.size(), 1u) << "the crash log did not arrive";
    const auto arrived = crashLogs[0]["fields"].value ("log_text", std::string());
    // The byte count is compared first, so a truncation shows as a size difference.
    EXPECT_EQ (arrived.size(), log.getNumBytesAsUTF8());
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print both 100 KB strings.
    EXPECT_TRUE (arrived == log.toStdString()) << "the crash log changed on its way";
    EXPECT_EQ (logBytes(), header);
}

TEST_F (LoginTest, TheOldLogIsSentOnlyWhenItHoldsAReportAndOnlyOnceARun)
{
    struct Case
    {
        const char* name;
        std::optional<juce::String> oldLog;
        bool sent;
    };

    // No log file at all, a log with only the header (nothing to send), and a header followed by a
    // report.
    const std::vector<Case> cases {
        { "fresh installation", std::nullopt, false },
        { "header only", header, false },
        { "a crash report", report, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears the backend's records, so every case counts its reports from zero.
        backend.control ("reset");
        // Without a logger the next sign-in starts the log again, as the first sign-in of a new
        // run does.
        logger = nullptr; // a new run
        logFile.deleteFile();

        if (c.oldLog)
            writeOldLog (*c.oldLog);

        UserProfile profile;
        LoginServer server (&settings, &client, startLog);
        ASSERT_TRUE (signIn (server, profile));
        client.waitForPendingRequests();
        EXPECT_EQ (reportsOf ("push_crashlog").size(), c.sent ? 1u : 0u);
        EXPECT_EQ (logBytes(), header);

        // A second sign-in in the same run neither re-reads nor resets the file.
        writeOldLog (report);
        ASSERT_TRUE (signIn (server, profile));
        client.waitForPendingRequests();
        EXPECT_EQ (reportsOf ("push_crashlog").size(), c.sent ? 1u : 0u);
        EXPECT_EQ (reportsOf ("log").size(), 2u) << "every sign-in sends a usage report";
        EXPECT_EQ (logBytes(), report);
    }
}

TEST_F (LoginTest, FailureReportsOnceAndChangesNothing)
{
    writeOldLog (report);
    UserProfile profile;
    // Earlier profile values that a failed sign-in must leave as they are.
    profile.email = "earlier@orlavo.example";
    profile.firstName = "Earlier";
    LoginServer server (&settings, &client, startLog);

    EXPECT_FALSE (signIn (server, profile, "wrong password"));

    // Only the login check reaches the backend: no usage report, no crash log, no details request.
    EXPECT_EQ (journalPaths(), std::vector<std::string> { "api/login_check" });
    EXPECT_TRUE (backend.reports().empty());
    EXPECT_TRUE (client.getToken().empty());
    EXPECT_EQ (settings.getMail(), "");
    EXPECT_TRUE (keyring->empty());
    EXPECT_EQ (profile.email, "earlier@orlavo.example");
    EXPECT_EQ (profile.firstName, "Earlier");
    EXPECT_EQ (logStarts, 0);
    EXPECT_EQ (logBytes(), report);
}

TEST_F (LoginTest, WithoutSettingsEveryOtherStepRuns)
{
    UserProfile profile;
    // A null settings pointer skips only the saving of the credentials.
    LoginServer server (nullptr, &client, startLog);

    ASSERT_TRUE (signIn (server, profile));
    EXPECT_EQ (settings.getMail(), "");
    EXPECT_EQ (logStarts, 1);
    EXPECT_EQ (profile.email, email.toStdString());

    // The reply has been handled on its worker; the profile changes only on the message thread.
    client.waitForPendingRequests();
    // Still empty after the wait: the worker has its reply, but the update is posted to the
    // message thread, which has not run yet.
    EXPECT_TRUE (profile.firstName.empty());
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                return profile.firstName == "Ana";
                            }));
    EXPECT_EQ (reportsOf ("log").size(), 1u);
}

TEST_F (LoginTest, AFailedUserDetailsRequestLeavesTheFirstName)
{
    // The backend answers the details request with a server error.
    backend.control ("override", { { "path", "api/private/user_info" }, { "status", 500 } });
    UserProfile profile;
    profile.firstName = "Earlier";
    LoginServer server (&settings, &client, startLog);

    ASSERT_TRUE (signIn (server, profile));
    client.waitForPendingRequests();
    // Delivers any posted update, so a wrong write to the first name would show here.
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_EQ (profile.email, email.toStdString());
    EXPECT_EQ (profile.firstName, "Earlier");
}

TEST_F (LoginTest, AFirstNameArrivingAfterTheProfileIsGoneIsDropped)
{
    // Delays the details reply so the profile can be destroyed while the request is in flight.
    backend.control ("override", { { "path", "api/private/user_info" }, { "delayMs", 300 } });
    auto profile = std::make_unique<UserProfile>();
    LoginServer server (&settings, &client, startLog);

    ASSERT_TRUE (signIn (server, *profile));
    // Destroyed before the reply arrives; delivering the posted update afterwards must not touch
    // the freed profile.
    profile = nullptr;

    client.waitForPendingRequests();
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (reportsOf ("log").size(), 1u);
}
} // namespace
} // namespace orlavo
