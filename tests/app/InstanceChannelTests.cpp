#include "app/InstanceChannel.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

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

    struct LaterInstance
    {
        int exitCode = -1; // -1 when it did not end by itself within the ceiling
        double seconds = 0;
    };

    // Starts a later instance as a process of its own and waits for it to end, at most the
    // ceiling (which only a hung start reaches): then it is killed and the test fails.
    LaterInstance runLaterInstance (const std::string& commandLine, std::chrono::seconds ceiling = std::chrono::seconds (120))
    {
        std::string program = ORLAVO_INSTANCE_CHILD;
        auto channelFolder = folder.getFullPathName().toStdString();
        auto working = workFolder.getFullPathName().toStdString();
        auto line = commandLine;
        char* argv[] = { program.data(), channelFolder.data(), working.data(), line.data(), nullptr };

        const auto started = std::chrono::steady_clock::now();
        pid_t child = 0;
        LaterInstance result;

        if (posix_spawn (&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        {
            ADD_FAILURE() << "cannot start the later instance";
            return result;
        }

        int status = 0;

        while (waitpid (child, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() - started > ceiling)
            {
                ::kill (child, SIGKILL);
                waitpid (child, &status, 0);
                ADD_FAILURE() << "the later instance was still running after " << ceiling.count() << " s";
                return result;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        result.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        EXPECT_TRUE (WIFEXITED (status)) << "status " << status;
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        return result;
    }

    int startLaterInstance (const std::string& commandLine)
    {
        return runLaterInstance (commandLine).exitCode;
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

    // Connects to the socket as any program of this user could; -1 when that fails.
    int connectToChannel()
    {
        const int connection = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = folder.getChildFile ("orlavo.socket").getFullPathName().toStdString();
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);

        if (connection >= 0 && ::connect (connection, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
            return connection;

        if (connection >= 0)
            ::close (connection);

        return -1;
    }

    // Connects and sends raw bytes.
    void sendRaw (const std::string& bytes)
    {
        const int connection = connectToChannel();
        ASSERT_GE (connection, 0);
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

TEST_F (InstanceChannelTest, SlowPeersHoldBackNoLaterInstance)
{
    auto channel = startRunning();

    // Ten connections of this user that send a byte now and then and never end their message.
    std::vector<int> held;

    for (int i = 0; i < 10; ++i)
    {
        held.push_back (connectToChannel());
        ASSERT_GE (held.back(), 0) << "connection " << i;
    }

    std::atomic<bool> stopTrickling { false };
    std::thread trickle ([&]
                         {
                             while (! stopTrickling)
                             {
                                 for (const int connection : held)
                                     ::send (connection, "/", 1, MSG_NOSIGNAL | MSG_DONTWAIT);

                                 std::this_thread::sleep_for (std::chrono::milliseconds (100));
                             }
                         });

    const auto later = runLaterInstance ("/srv/spot.olvp", std::chrono::seconds (60));
    stopTrickling = true;
    trickle.join();

    for (const int connection : held)
        ::close (connection);

    EXPECT_EQ (later.exitCode, forwarded);
    std::cout << "A later instance beside ten slow peers ended after " << later.seconds << " s" << std::endl;
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.contains ("/srv/spot.olvp");
                                  }));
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

    // Each sender had sent everything before the next connected, and peers are read in the order
    // they came, so the last one arrives after whatever the others gave.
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
