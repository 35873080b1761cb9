// The local backend's users file: add-user stores only salted hashes, the server signs those
// users in, and a file from an earlier version with clear-text passwords is refused by the
// server and rewritten hashed by add-user. Users are added with few hash rounds where the round
// count is not what a test checks; one user keeps the full count, and signs in once.
#include "support/LocalBackendProcess.h"

#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>

using namespace orlavo;
using namespace orlavo::test;

namespace
{
// Enough rounds to exercise the hashing, few enough to cost nothing.
const std::string cheapRounds = "1000";

// add-user with the given round count ("" for the default).
ProcessResult addUser (const juce::File& usersFile, const std::string& email, const std::string& password,
                       const std::string& rounds = cheapRounds)
{
    std::vector<std::string> arguments { LocalBackendProcess::binaryPath(), "add-user", "--users", usersFile.getFullPathName().toStdString(),
                                         "--email", email, "--first-name", "Ana", "--last-name", "Lund" };

    if (! rounds.empty())
        arguments.insert (arguments.end(), { "--rounds", rounds });

    return runProcess (arguments, { ChildOutput::capture, ChildOutput::capture, { "ORLAVO_NEW_USER_PASSWORD=" + password } });
}

// The HTTP status of a sign-in.
int signIn (LocalBackendProcess& backend, const std::string& email, const std::string& password)
{
    const auto body = nlohmann::json { { "username", email }, { "password", password } }.dump();
    const auto reply = backend.httpClient()->Post ("/api/login_check", body, "application/json");
    return reply ? reply->status : -1;
}

class LocalBackendUsers : public ::testing::Test
{
protected:
    juce::TemporaryFile users { ".json" };
    juce::File file = users.getFile();
};
} // namespace

TEST_F (LocalBackendUsers, AddedUsersSignInAndTheFileHoldsOnlySaltedHashes)
{
    ASSERT_TRUE (addUser (file, "ana@orlavo.example", "first-secret-pass", "").succeeded()); // the default round count
    ASSERT_TRUE (addUser (file, "bo@orlavo.example", "first-secret-pass").succeeded());
    ASSERT_TRUE (addUser (file, "cy@orlavo.example", "first-secret-pass").succeeded());

    const auto text = file.loadFileAsString().toStdString();
    EXPECT_EQ (text.find ("first-secret-pass"), std::string::npos) << text;

    const auto list = nlohmann::json::parse (text);
    ASSERT_EQ (list.size(), 3u);
    EXPECT_FALSE (list[0].contains ("password"));
    EXPECT_GE (list[0]["iterations"].get<int>(), 100000);
    EXPECT_EQ (list[1]["iterations"].get<int>(), std::stoi (cheapRounds));
    EXPECT_NE (list[1]["salt"], list[2]["salt"]);
    EXPECT_NE (list[1]["passwordHash"], list[2]["passwordHash"]); // same password and rounds, other salt

    struct stat info
    {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    {
        LocalBackendProcess backend ({ "--users", file.getFullPathName().toStdString() });
        EXPECT_EQ (signIn (backend, "ana@orlavo.example", "first-secret-pass"), 200); // the one sign-in at the full count
        EXPECT_EQ (signIn (backend, "bo@orlavo.example", "first-secret-pass"), 200);
        EXPECT_EQ (signIn (backend, "bo@orlavo.example", "first-secret-pasS"), 401);
        EXPECT_EQ (signIn (backend, "bo@orlavo.example", ""), 401);
    }

    // Adding a user again replaces the password.
    ASSERT_TRUE (addUser (file, "ana@orlavo.example", "second-secret-pass").succeeded());
    LocalBackendProcess backend ({ "--users", file.getFullPathName().toStdString() });
    EXPECT_EQ (signIn (backend, "ana@orlavo.example", "second-secret-pass"), 200);
    EXPECT_EQ (signIn (backend, "ana@orlavo.example", "first-secret-pass"), 401);
    EXPECT_EQ (signIn (backend, "bo@orlavo.example", "first-secret-pass"), 200);
    EXPECT_EQ (signIn (backend, "dee@orlavo.example", "first-secret-pass"), 401);
}

TEST_F (LocalBackendUsers, AddUserTakesARoundCountOnlyInRange)
{
    ASSERT_TRUE (addUser (file, "ana@orlavo.example", "first-secret-pass", "1").succeeded());
    const auto before = file.loadFileAsString();
    EXPECT_EQ (nlohmann::json::parse (before.toStdString())[0]["iterations"], 1);

    for (const auto* rounds : { "0", "-5", "x", "12x", "600001" })
    {
        SCOPED_TRACE (rounds);
        const auto refused = addUser (file, "bo@orlavo.example", "first-secret-pass", rounds);
        EXPECT_EQ (refused.exitCode, 2) << refused.output;
        EXPECT_NE (refused.output.find ("--rounds"), std::string::npos) << refused.output;
        EXPECT_EQ (file.loadFileAsString(), before);
    }
}

TEST_F (LocalBackendUsers, AddUserNeverWritesThroughAFilePlantedBesideTheUsersFile)
{
    // Another user of the machine plants links where a fixed temporary name would be.
    const juce::TemporaryFile victim;
    ASSERT_TRUE (victim.getFile().replaceWithText ("untouched"));
    const auto folder = file.getParentDirectory();

    for (const auto* name : { ".tmp", ".new", "~" })
        ASSERT_TRUE (victim.getFile().createSymbolicLink (folder.getChildFile (file.getFileName() + name), true));

    ASSERT_TRUE (addUser (file, "ana@orlavo.example", "first-secret-pass").succeeded());

    EXPECT_EQ (victim.getFile().loadFileAsString(), "untouched");
    EXPECT_FALSE (file.isSymbolicLink());
    EXPECT_EQ (nlohmann::json::parse (file.loadFileAsString().toStdString()).size(), 1u);

    // No temporary file is left behind.
    for (const auto& entry : folder.findChildFiles (juce::File::findFiles, false, file.getFileName() + "*"))
        EXPECT_TRUE (entry == file || entry.isSymbolicLink()) << entry.getFullPathName();

    for (const auto* name : { ".tmp", ".new", "~" })
        folder.getChildFile (file.getFileName() + name).deleteFile();
}

TEST_F (LocalBackendUsers, ClearTextPasswordsAreRefusedByTheServerAndHashedByAddUser)
{
    const nlohmann::json old = nlohmann::json::array ({ { { "email", "old@orlavo.example" }, { "password", "old-clear-pass" }, { "firstName", "Old" }, { "lastName", "Timer" } } });
    ASSERT_TRUE (file.replaceWithText (old.dump()));

    // The server stops at once with a message that says what to do; `timeout` ends it should
    // it start serving instead.
    const auto refused = runProcess ({ "timeout", "20", LocalBackendProcess::binaryPath(), "--port", "0",
                                       "--users", file.getFullPathName().toStdString() },
                                     { ChildOutput::capture, ChildOutput::capture, {} });
    EXPECT_EQ (refused.exitCode, 2) << refused.describe() << "\n"
                                    << refused.output;
    EXPECT_NE (refused.output.find ("clear text"), std::string::npos) << refused.output;
    EXPECT_NE (refused.output.find ("add-user"), std::string::npos) << refused.output;
    EXPECT_EQ (refused.output.find ("old-clear-pass"), std::string::npos) << refused.output;

    // add-user rewrites the old entry hashed, and both users sign in.
    ASSERT_TRUE (addUser (file, "new@orlavo.example", "new-secret-pass").succeeded());
    const auto text = file.loadFileAsString().toStdString();
    EXPECT_EQ (text.find ("old-clear-pass"), std::string::npos) << text;
    EXPECT_EQ (text.find ("new-secret-pass"), std::string::npos) << text;

    LocalBackendProcess backend ({ "--users", file.getFullPathName().toStdString() });
    EXPECT_EQ (signIn (backend, "old@orlavo.example", "old-clear-pass"), 200);
    EXPECT_EQ (signIn (backend, "new@orlavo.example", "new-secret-pass"), 200);
    EXPECT_EQ (signIn (backend, "old@orlavo.example", "new-secret-pass"), 401);
}

TEST_F (LocalBackendUsers, ABrokenHashIsRefusedWithAMessage)
{
    const nlohmann::json broken = nlohmann::json::array ({ { { "email", "ana@orlavo.example" }, { "salt", "zz" }, { "iterations", 1000 }, { "passwordHash", "00" } } });
    ASSERT_TRUE (file.replaceWithText (broken.dump()));

    const auto refused = runProcess ({ "timeout", "20", LocalBackendProcess::binaryPath(), "--port", "0",
                                       "--users", file.getFullPathName().toStdString() },
                                     { ChildOutput::capture, ChildOutput::capture, {} });
    EXPECT_EQ (refused.exitCode, 2) << refused.describe() << "\n"
                                    << refused.output;
    EXPECT_NE (refused.output.find ("ana@orlavo.example"), std::string::npos) << refused.output;
}
