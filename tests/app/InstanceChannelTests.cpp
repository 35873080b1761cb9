#include "app/InstanceChannel.h"

#include "platform/ProcessRunner.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orlavo
{
namespace
{
constexpr int becameRunning = 10;
constexpr int forwarded = 11;

class InstanceChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);
        ASSERT_TRUE (workFolder.getChildFile ("clips").createDirectory());
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        workFolder.deleteRecursively();
    }

    // Starts a later instance as a process of its own and returns its exit code.
    int startLaterInstance (const std::string& commandLine)
    {
        const auto result = runProcess ({ ORLAVO_INSTANCE_CHILD, folder.getFullPathName().toStdString(),
                                          workFolder.getFullPathName().toStdString(), commandLine },
                                        { ChildOutput::inherit, ChildOutput::inherit, {} });
        EXPECT_EQ (result.signal, 0) << result.describe();
        return result.exitCode;
    }

    // Starts this process's channel as the running instance, recording what reaches it.
    std::unique_ptr<InstanceChannel> startRunning()
    {
        auto channel = std::make_unique<InstanceChannel> (folder);
        EXPECT_EQ (channel->start ({}, [this] (const juce::String& m)
                                   {
                                       received.add (m);
                                   }),
                   InstanceChannel::Role::running);
        return channel;
    }

    // Connects to the socket as any program of this user could, and sends raw bytes.
    void sendRaw (const std::string& bytes)
    {
        const int connection = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE (connection, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = folder.getChildFile ("orlavo.socket").getFullPathName().toStdString();
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
        ASSERT_EQ (::connect (connection, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

        size_t written = 0;

        while (written < bytes.size())
        {
            const auto n = ::send (connection, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);

            if (n <= 0)
                break; // the channel stops reading an oversized message

            written += static_cast<size_t> (n);
        }

        ::shutdown (connection, SHUT_WR);
        ::close (connection);
    }

    juce::File folder = juce::File::createTempFile ("channel");
    juce::File workFolder = juce::File::createTempFile ("work");
    juce::StringArray received;
};

TEST_F (InstanceChannelTest, ALaterInstanceHandsItsResolvedPathToTheRunningOneAndEnds)
{
    auto channel = startRunning();

    struct stat info
    {};
    ASSERT_EQ (::stat (channel->getSocketFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISSOCK (info.st_mode));
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    EXPECT_EQ (startLaterInstance ("\"clips/My Spot.OLVP\""), forwarded);
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.size() == 1;
                                  }));
    EXPECT_EQ (received[0], workFolder.getChildFile ("clips/My Spot.OLVP").getFullPathName());

    // Without a project path the running instance hears of the start all the same.
    EXPECT_EQ (startLaterInstance (""), forwarded);
    EXPECT_EQ (startLaterInstance ("clips/spot.mp4"), forwarded);
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.size() == 3;
                                  }));
    EXPECT_EQ (received[1], "");
    EXPECT_EQ (received[2], "");
}

TEST_F (InstanceChannelTest, TheNextInstanceRunsOnceTheRunningOneHasGone)
{
    auto channel = startRunning();
    const auto socketFile = channel->getSocketFile();
    channel = nullptr;

    EXPECT_FALSE (socketFile.exists());
    EXPECT_EQ (startLaterInstance ("clips/spot.olvp"), becameRunning);
}

TEST_F (InstanceChannelTest, ASocketLeftByAnInstanceThatDiedIsReplaced)
{
    // A socket that nobody listens on any more, as a killed instance leaves it.
    const int stale = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = folder.getChildFile ("orlavo.socket").getFullPathName().toStdString();
    std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (::bind (stale, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::close (stale);
    ASSERT_TRUE (folder.getChildFile ("orlavo.socket").exists());

    auto channel = startRunning();
    EXPECT_EQ (startLaterInstance ("/srv/spot.olz"), forwarded);
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.size() == 1;
                                  }));
    EXPECT_EQ (received[0], "/srv/spot.olz");
}

TEST_F (InstanceChannelTest, JunkOnTheSocketIsDroppedAndTheChannelGoesOn)
{
    auto channel = startRunning();

    sendRaw (std::string (InstanceChannel::maxMessageBytes + 1, '/'));
    sendRaw ("relative/spot.olvp");
    sendRaw ("/srv/\xff\xfe.olvp");
    sendRaw (std::string ("/srv/a\0b.olvp", 13));
    sendRaw ("/srv/line\nbreak.olvp");
    sendRaw ("/srv/good.olvp");

    // Connections are served in order, so the last one arrives after whatever the others gave.
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.contains ("/srv/good.olvp");
                                  }));
    EXPECT_EQ (received, juce::StringArray ("/srv/good.olvp"));
}

TEST_F (InstanceChannelTest, WithoutAFolderEveryInstanceRunsAlone)
{
    InstanceChannel channel { juce::File() };
    EXPECT_EQ (channel.start ("/srv/spot.olvp", {}), InstanceChannel::Role::alone);
}

TEST (InstanceChannelFolder, OnlyAPrivateRuntimeFolderOfTheUserIsUsed)
{
    const auto* saved = std::getenv ("XDG_RUNTIME_DIR");
    const std::string restore = saved != nullptr ? saved : "";
    const auto runtime = juce::File::createTempFile ("runtime");
    ASSERT_TRUE (runtime.createDirectory());

    struct Case
    {
        const char* value;
        mode_t mode;
        bool used;
    };

    const Case cases[] = {
        { "runtime", 0700, true },
        { "runtime", 0770, false },
        { "runtime", 0777, false },
        { "relative/run", 0700, false },
        { nullptr, 0700, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.value != nullptr ? c.value : "(unset)") + " " + std::to_string (c.mode));
        ::chmod (runtime.getFullPathName().toRawUTF8(), c.mode);

        if (c.value == nullptr)
            ::unsetenv ("XDG_RUNTIME_DIR");
        else if (std::string (c.value) == "runtime")
            ::setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
        else
            ::setenv ("XDG_RUNTIME_DIR", c.value, 1);

        EXPECT_EQ (InstanceChannel::defaultFolder() == runtime, c.used);
        EXPECT_EQ (InstanceChannel::defaultFolder() == juce::File(), ! c.used);
    }

    ::setenv ("XDG_RUNTIME_DIR", restore.c_str(), 1);
    runtime.deleteRecursively();
}

TEST (InstanceChannelPeer, OnlyTheUsersOwnWellFormedMessagesAreTaken)
{
    const uid_t own = 1000;

    struct Case
    {
        const char* name;
        uid_t peer;
        std::string bytes;
        std::optional<juce::String> taken;
    };

    const Case cases[] = {
        { "own user, absolute path", own, "/home/ann/spot.olvp", juce::String ("/home/ann/spot.olvp") },
        { "own user, no path", own, "", juce::String() },
        { "own user, UTF-8 path", own, "/home/ann/\xc3\xa9t\xc3\xa9.olvp", juce::String (juce::CharPointer_UTF8 ("/home/ann/\xc3\xa9t\xc3\xa9.olvp")) },
        { "another user", 1001, "/home/ann/spot.olvp", std::nullopt },
        { "root", 0, "/home/ann/spot.olvp", std::nullopt },
        { "relative path", own, "spot.olvp", std::nullopt },
        { "invalid UTF-8", own, "/home/\xff.olvp", std::nullopt },
        { "control character", own, "/home/a\tb.olvp", std::nullopt },
        { "NUL", own, std::string ("/home/a\0b", 9), std::nullopt },
        { "DEL", own, "/home/a\x7f.olvp", std::nullopt },
        { "exactly the cap", own, "/" + std::string (InstanceChannel::maxMessageBytes - 1, 'a'), juce::String ("/" + std::string (InstanceChannel::maxMessageBytes - 1, 'a')) },
        { "over the cap", own, "/" + std::string (InstanceChannel::maxMessageBytes, 'a'), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (acceptInstanceMessage (c.peer, own, c.bytes), c.taken);
    }

    // A listener running as root takes nothing from another user either.
    EXPECT_EQ (acceptInstanceMessage (own, 0, "/root/spot.olvp"), std::nullopt);
}
} // namespace
} // namespace orlavo
