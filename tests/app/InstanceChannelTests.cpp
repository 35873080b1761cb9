/*
 * Tests the single-instance channel. A running instance holds a lock and a Unix socket in a
 * private folder. A later instance sends its resolved project path there in a frame, waits for a
 * taken or refused byte, and the running one uses the path only after the later one confirms. The
 * fixture spawns the test's child program with posix_spawn as later or running instances in
 * workFolder, collects their exit codes and standard error, and records what reaches this
 * process's own channel. Raw-socket helpers let tests act as a peer or as a listener, and the last
 * tests check the frame parser, the message filter and the runtime-folder choice directly.
 */
#include "app/InstanceChannel.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared so that spawnProgram can copy this process's environment into each child.
extern char** environ;

namespace orlavo
{
namespace
{
// Exit codes the tests expect from a child instance: it took the running role, it handed its path
// over, or it ran alone.
constexpr int becameRunning = 10;
constexpr int forwarded = 11;
constexpr int ranAlone = 12;

class InstanceChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        // The channel folder is made owner-only before any test uses it, and workFolder gets a
        // clips folder so that relative paths such as clips/spot.olvp point inside it.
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
        // Wall time from start to exit. It stays 0 when there was no child or when the child had
        // to be killed.
        double seconds = 0;
        std::string errors; // what it wrote on standard error (a sanitizer's report included)
    };

    // Starts a program with the given arguments (its own path first) in workFolder, its standard
    // error into errors and the environment entries added; 0 when it cannot start.
    pid_t spawnProgram (std::vector<std::string> arguments, const juce::File& errors, const std::vector<std::string>& entries = {})
    {
        // The pointers refer to the strings of the by-value arguments vector, which outlives
        // posix_spawn; posix_spawn needs the list to end in nullptr.
        std::vector<char*> argv;

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        argv.push_back (nullptr);

        // The given entries replace those of the same names.
        std::vector<std::string> environment (entries);

        // Each inherited entry is kept unless a given entry starts with its name: inherited
        // "HOME=/home/u" gives the name "HOME=", which a given "HOME=/tmp/h" starts with, so only
        // the given one reaches the child.
        for (auto** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            // The name keeps its '=' so that "HOME=" does not match a given "HOMEDIR=..." entry.
            const auto name = entry.substr (0, entry.find ('=') + 1);

            if (std::none_of (entries.begin(), entries.end(), [&name] (const std::string& given)
                              {
                                  return given.rfind (name, 0) == 0;
                              }))
                environment.push_back (entry);
        }

        std::vector<char*> envp;

        for (auto& e : environment)
            envp.push_back (e.data());

        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // Descriptor 2 (standard error) is opened on the errors file and truncated, so each
        // spawn's output replaces the previous one.
        posix_spawn_file_actions_addopen (&actions, 2, errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child starts in workFolder, so relative paths on its command line resolve against
        // it, as the inWork expectations assume.
        posix_spawn_file_actions_addchdir_np (&actions, workFolder.getFullPathName().toRawUTF8());
        pid_t child = 0;
        // argv[0] is also the program path. posix_spawn returns an error number on failure, which
        // is mapped to child 0.
        const auto spawned = posix_spawn (&child, arguments.front().c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy (&actions);
        return spawned == 0 ? child : 0;
    }

    // An instance of the test's own program (see InstanceChild.cpp) on this test's channel.
    pid_t spawnInstance (const std::vector<std::string>& arguments, const juce::File& errors, const std::vector<std::string>& entries = {})
    {
        // The child receives the channel folder and workFolder first, then the arguments under
        // test; a whole command line such as "\"clips/My Spot.OLVP\"" travels as a single
        // argument, quotes included.
        std::vector<std::string> all { ORLAVO_INSTANCE_CHILD, folder.getFullPathName().toStdString(), workFolder.getFullPathName().toStdString() };
        all.insert (all.end(), arguments.begin(), arguments.end());
        return spawnProgram (all, errors, entries);
    }

    // Waits for a started program to end, at most the ceiling (which only a hung start reaches):
    // then it is killed and the test fails.
    LaterInstance waitForLaterInstance (pid_t child, const juce::File& errorsFile, std::chrono::seconds ceiling = std::chrono::seconds (120))
    {
        const auto started = std::chrono::steady_clock::now();
        LaterInstance result;

        // posix_spawn failed, so the result keeps exitCode -1 and no errors.
        if (child == 0)
        {
            ADD_FAILURE() << "cannot start the later instance";
            return result;
        }

        int status = 0;

        // WNOHANG returns 0 while the child still runs, so this polls every 5 ms until the child
        // ends or the ceiling passes.
        while (waitpid (child, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() - started > ceiling)
            {
                ::kill (child, SIGKILL);
                // Reaping after SIGKILL leaves no zombie behind; the result keeps exitCode -1 and
                // empty errors.
                waitpid (child, &status, 0);
                ADD_FAILURE() << "the later instance was still running after " << ceiling.count() << " s";
                return result;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        result.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        // A child ended by a signal (a crash, say) fails here and reports exitCode -1.
        EXPECT_TRUE (WIFEXITED (status)) << "status " << status;
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        // Read only after the child has exited, so the file holds all it wrote.
        result.errors = errorsFile.loadFileAsString().toStdString();
        return result;
    }

    // Starts a later instance as a process of its own and waits for it to end.
    LaterInstance runLaterInstance (const std::string& commandLine, std::chrono::seconds ceiling = std::chrono::seconds (120))
    {
        // Every later instance shares this file, truncated at each spawn, so errors holds only
        // this run's output.
        const auto errorsFile = workFolder.getChildFile ("later-instance.err");
        return waitForLaterInstance (spawnInstance ({ commandLine }, errorsFile), errorsFile, ceiling);
    }

    int startLaterInstance (const std::string& commandLine)
    {
        return runLaterInstance (commandLine).exitCode;
    }

    // Starts this process's channel as the running instance, recording what reaches it.
    std::unique_ptr<InstanceChannel> startRunning()
    {
        auto channel = std::make_unique<InstanceChannel> (folder);
        // Starts with no path of its own; in a fresh folder this instance is expected to take the
        // running role, and each message that reaches it is appended to received.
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
        // If socket() fails, connection stays below zero and the function falls through to return
        // -1.
        const int connection = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = folder.getChildFile ("orlavo.socket").getFullPathName().toStdString();
        // strncpy stops one byte short of sun_path, so the zero-initialised address always keeps a
        // terminating NUL.
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);

        if (connection >= 0 && ::connect (connection, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
            return connection;

        if (connection >= 0)
            ::close (connection);

        return -1;
    }

    // Connects, sends raw bytes and returns the listener's answer: nothing when it closes without
    // one. Without a confirmation it ends its side after the bytes; with one, it sends that byte
    // once the answer is replyTaken, as a later instance that still waits does.
    std::optional<char> exchange (const std::string& bytes, std::optional<char> confirmation = std::nullopt)
    {
        const int connection = connectToChannel();

        if (connection < 0)
        {
            ADD_FAILURE() << "cannot connect";
            return std::nullopt;
        }

        size_t written = 0;

        // send may take only part of the bytes, so the loop sends the rest; MSG_NOSIGNAL turns a
        // closed peer into an error return instead of SIGPIPE.
        while (written < bytes.size())
        {
            const auto n = ::send (connection, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);

            if (n <= 0)
                break; // the listener stops reading what can never be taken

            written += static_cast<size_t> (n);
        }

        // Closing the write side gives the listener end of stream, so a frame cut short ends there
        // instead of leaving the listener waiting for more.
        if (! confirmation.has_value())
            ::shutdown (connection, SHUT_WR);

        char reply = 0;
        // Blocks for a single reply byte; a close (0) or an error means no reply.
        const auto n = ::recv (connection, &reply, 1, 0);

        // The confirmation goes out only after replyTaken, as a waiting later instance would send
        // it; with '?' the listener gets '?' in place of confirmTaken.
        if (n == 1 && reply == InstanceChannel::replyTaken && confirmation.has_value())
            ::send (connection, &*confirmation, 1, MSG_NOSIGNAL);

        ::close (connection);
        return n == 1 ? std::optional<char> (reply) : std::nullopt;
    }

    // createTempFile names a file that does not exist yet; SetUp turns each name into a directory
    // and TearDown removes both.
    juce::File folder = juce::File::createTempFile ("channel");
    juce::File workFolder = juce::File::createTempFile ("work");
    // Messages from startRunning's callback, in the order they arrived.
    juce::StringArray received;
};

TEST_F (InstanceChannelTest, ALaterInstanceHandsItsResolvedPathToTheRunningOneAndEnds)
{
    auto channel = startRunning();

    struct stat info
    {};
    // The socket file exists as a socket, and only its owner may read or write it (mode 0600).
    ASSERT_EQ (::stat (channel->getSocketFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISSOCK (info.st_mode));
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // A quoted relative path with a space arrives unquoted and resolved against workFolder, where
    // the child was started.
    EXPECT_EQ (startLaterInstance ("\"clips/My Spot.OLVP\""), forwarded);
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.size() == 1;
                                  }));
    EXPECT_EQ (received[0], workFolder.getChildFile ("clips/My Spot.OLVP").getFullPathName());

    // Without a project path the running instance hears of the start all the same.
    EXPECT_EQ (startLaterInstance (""), forwarded);
    // A path to a clip rather than a project arrives as an empty message, the same as no path at
    // all.
    EXPECT_EQ (startLaterInstance ("clips/spot.mp4"), forwarded);
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.size() == 3;
                                  }));
    EXPECT_EQ (received[1], "");
    EXPECT_EQ (received[2], "");
}

TEST_F (InstanceChannelTest, APathHandedOverArrivesWithEveryByteAFileNameMayHold)
{
    auto channel = startRunning();

    struct Case
    {
        const char* name;
        std::string commandLine;
        juce::String expected;
    };

    const auto inWork = [this] (const char* relative)
    {
        return workFolder.getChildFile (juce::CharPointer_UTF8 (relative)).getFullPathName();
    };

    // Each path holds bytes a file name may contain: tab, line feed, carriage return, escape, DEL
    // and UTF-8. Relative ones are expected resolved against workFolder, with a leading tab or
    // line feed kept rather than trimmed.
    const Case cases[] = {
        { "tab", "/tmp/x\ty.olvp", "/tmp/x\ty.olvp" },
        { "line feed, relative", "clips/line\nfeed.olvp", inWork ("clips/line\nfeed.olvp") },
        { "space, quoted", "\"/srv/My Spot.olvp\"", "/srv/My Spot.olvp" },
        { "carriage return, escape and DEL", "/srv/a\rb\x1b\x7f.olz", "/srv/a\rb\x1b\x7f.olz" },
        { "non-ASCII UTF-8 beside a tab", "clips/\xc3\xa9t\xc3\xa9\t\xe2\x99\xab.olvp", inWork ("clips/\xc3\xa9t\xc3\xa9\t\xe2\x99\xab.olvp") },
        { "leading tab, relative", "\tname.olvp", inWork ("\tname.olvp") },
        { "leading line feed and space, relative", "\n name.olz", inWork ("\n name.olz") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        received.clear();
        const auto later = runLaterInstance (c.commandLine);
        EXPECT_EQ (later.exitCode, forwarded);
        // "runs alone" on standard error would show that the handover fell back, even with the
        // right exit code.
        EXPECT_EQ (later.errors.find ("runs alone"), std::string::npos) << later.errors;

        // The later instance ends once its path is taken and it has confirmed; the running one
        // uses the path on that confirmation, and only once.
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          return received.size() >= 1;
                                      }));
        // Delivering whatever is still posted lets a second use of the same path show up in
        // received before the count is checked.
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_EQ (received.size(), 1);
        EXPECT_EQ (received[0], c.expected);
    }
}

TEST_F (InstanceChannelTest, ALaterInstanceWhosePathIsNotTakenSaysSoAndRunsAlone)
{
    enum class Listener
    {
        refuses, // reads the message and answers no
        answersNothing, // reads the whole frame and closes
        absent // holds the lock but never listens
    };

    struct Case
    {
        const char* name;
        Listener listener;
        const char* reason;
    };

    // A refusal and a close without a reply both read as not taken; only a missing listener runs
    // into the 3 s wait.
    const Case cases[] = {
        { "refused", Listener::refuses, "did not take this start's project path" },
        { "no answer", Listener::answersNothing, "did not take this start's project path" },
        { "no listener", Listener::absent, "did not answer within 3 s" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A running instance of this test's own making: it holds the lock and, unless absent,
        // serves the one later instance on the socket.
        const int lock = ::open (folder.getChildFile ("orlavo.lock").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // The test holds the lock itself, so the child finds a running instance and does not take
        // that role; LOCK_NB makes a held lock fail the test instead of blocking it.
        ASSERT_EQ (::flock (lock, LOCK_EX | LOCK_NB), 0);
        const int listener = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = folder.getChildFile ("orlavo.socket").getFullPathName().toStdString();
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
        std::thread serve;

        // When the listener is absent, the socket is never bound, so no socket file exists and the
        // child gets no answer.
        if (c.listener != Listener::absent)
        {
            ASSERT_EQ (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
            ASSERT_EQ (::listen (listener, 4), 0);
            serve = std::thread ([listener, how = c.listener]
                                 {
                                     // Only a broken start never connects; the bound keeps the test from hanging then.
                                     pollfd waiting { listener, POLLIN, 0 };

                                     if (::poll (&waiting, 1, 120000) != 1)
                                         return;

                                     const int connection = ::accept (listener, nullptr, nullptr);
                                     std::string frame;
                                     char block[256];
                                     ssize_t n = 0;

                                     // Reads until instanceFrameState reports the frame whole or
                                     // broken, or the peer closes; answersNothing then closes
                                     // without sending any reply byte.
                                     while (instanceFrameState (frame) == InstanceFrame::partial && (n = ::recv (connection, block, sizeof (block), 0)) > 0)
                                         frame.append (block, static_cast<size_t> (n));

                                     if (how == Listener::refuses)
                                         ::send (connection, &InstanceChannel::replyRefused, 1, MSG_NOSIGNAL);

                                     ::close (connection);
                                 });
        }

        const auto later = runLaterInstance ("/srv/spot.olvp");

        // The serving thread is joined before the listener is closed and the socket unlinked, and
        // the lock is released last, so the next case starts from an empty folder.
        if (serve.joinable())
            serve.join();

        ::close (listener);
        ::unlink (path.c_str());
        ::close (lock);

        EXPECT_EQ (later.exitCode, ranAlone);
        // The exact line expected on standard error, e.g. "Orlavo: the running instance did not
        // answer within 3 s; this instance runs alone." for the missing listener.
        const auto line = std::string ("Orlavo: the running instance ") + c.reason + "; this instance runs alone.\n";
        EXPECT_NE (later.errors.find (line), std::string::npos) << later.errors;
    }
}

TEST_F (InstanceChannelTest, SlowPeersHoldBackNoLaterInstance)
{
    auto channel = startRunning();

    // Ten connections of this user that start a frame, send a byte of it now and then and never
    // end it.
    std::vector<int> held;
    // The header of a frame announcing exactly maxMessageBytes, the largest length allowed, so
    // each connection stays partial and is not refused.
    const auto header = frameInstanceMessage (std::string (InstanceChannel::maxMessageBytes, '/')).substr (0, instanceFrameHeaderBytes);

    for (int i = 0; i < 10; ++i)
    {
        held.push_back (connectToChannel());
        ASSERT_GE (held.back(), 0) << "connection " << i;
        ASSERT_EQ (::send (held.back(), header.data(), header.size(), MSG_NOSIGNAL), static_cast<ssize_t> (header.size()));
    }

    std::atomic<bool> stopTrickling { false };
    // Every 100 ms each held connection gets one more '/', never enough to finish its frame;
    // MSG_DONTWAIT keeps a full socket buffer from blocking this thread.
    std::thread trickle ([&]
                         {
                             while (! stopTrickling)
                             {
                                 for (const int connection : held)
                                     ::send (connection, "/", 1, MSG_NOSIGNAL | MSG_DONTWAIT);

                                 std::this_thread::sleep_for (std::chrono::milliseconds (100));
                             }
                         });

    // A 60 s ceiling: the later instance has to be served while all ten frames are still open.
    const auto later = runLaterInstance ("/srv/spot.olvp", std::chrono::seconds (60));
    stopTrickling = true;
    trickle.join();

    for (const int connection : held)
        ::close (connection);

    EXPECT_EQ (later.exitCode, forwarded);
    // The time is printed to show how long the ten slow peers delayed the handover.
    std::cout << "A later instance beside ten slow peers ended after " << later.seconds << " s" << std::endl;
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.contains ("/srv/spot.olvp");
                                  }));
}

#ifdef ORLAVO_APP_EXECUTABLE
// The application itself, started a second time from a folder with a relative path that begins
// with a tab, hands that path over whole: it reads its arguments as given, not the framework's
// joined and trimmed command line. It ends without opening a window.
TEST_F (InstanceChannelTest, TheApplicationHandsOverItsArgumentAsGiven)
{
    auto channel = startRunning();
    const auto home = workFolder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());

    const auto errors = workFolder.getChildFile ("application.err");
    // XDG_RUNTIME_DIR points at this test's channel folder, so the application finds this process
    // as the running instance; HOME and XDG_CONFIG_HOME point at a fresh empty folder.
    const auto later = waitForLaterInstance (spawnProgram ({ ORLAVO_APP_EXECUTABLE, "\tname.olvp" }, errors,
                                                           { "XDG_RUNTIME_DIR=" + folder.getFullPathName().toStdString(),
                                                             "HOME=" + home.getFullPathName().toStdString(),
                                                             "XDG_CONFIG_HOME=" + home.getFullPathName().toStdString() }),
                                             errors);
    // The application itself ends with 0; the role exit codes belong only to the test's child
    // program.
    EXPECT_EQ (later.exitCode, 0) << later.errors;
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.size() >= 1;
                                  }));
    // The leading tab is kept, and the path is resolved against workFolder, where the application
    // was started.
    EXPECT_EQ (received, juce::StringArray (workFolder.getChildFile ("\tname.olvp").getFullPathName()));
}
#endif

// The running instance is stopped (SIGSTOP) while a later one waits: the later one runs alone
// after handOverTime, and the running one, once continued, does not open that path as well, so
// no two windows hold one project. Both are processes of their own.
TEST_F (InstanceChannelTest, APathThatALaterInstanceStoppedWaitingForIsNeverUsed)
{
    const auto record = workFolder.getChildFile ("running.record");
    // Splits the record file at each NUL: bytes "a\0b\0" give ["a", "b"], and a trailing part
    // without a NUL is left out.
    const auto recorded = [&record]
    {
        juce::MemoryBlock bytes;
        record.loadFileAsData (bytes);
        const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
        juce::StringArray messages;

        for (size_t start = 0, end; (end = text.find ('\0', start)) != std::string::npos; start = end + 1)
            messages.add (juce::String::fromUTF8 (text.data() + start, static_cast<int> (end - start)));

        return messages;
    };

    // The running instance is a separate child here so that it can be stopped;
    // ORLAVO_INSTANCE_RECORD names the file this test reads its received paths from.
    const auto running = spawnInstance ({}, workFolder.getChildFile ("running.err"), { "ORLAVO_INSTANCE_RECORD=" + record.getFullPathName().toStdString() });
    ASSERT_GT (running, 0);
    ASSERT_TRUE (test::pumpUntil ([&record]
                                  {
                                      return record.existsAsFile();
                                  }))
        << "the running instance did not start listening";

    ::kill (running, SIGSTOP);
    // The stopped instance cannot answer, so the later one gives up after its wait and runs alone.
    const auto later = runLaterInstance ("/srv/given-up.olvp");
    ::kill (running, SIGCONT);

    EXPECT_EQ (later.exitCode, ranAlone);
    EXPECT_NE (later.errors.find ("did not answer within 3 s; this instance runs alone"), std::string::npos) << later.errors;

    // The running instance settles its peers in the order they came: once the path of a later
    // instance that waits has arrived, the one given up for has been decided.
    EXPECT_EQ (startLaterInstance ("/srv/waited-for.olvp"), forwarded);
    EXPECT_TRUE (test::pumpUntil ([&recorded]
                                  {
                                      return recorded().contains ("/srv/waited-for.olvp");
                                  }));
    // Only the waited-for path was recorded; given-up.olvp never appears, even after the running
    // instance was continued.
    EXPECT_EQ (recorded(), juce::StringArray ("/srv/waited-for.olvp"));

    ::kill (running, SIGKILL);
    int status = 0;
    // The killed child is reaped so that it does not outlive the test.
    EXPECT_EQ (::waitpid (running, &status, 0), running);
}

TEST_F (InstanceChannelTest, TheNextInstanceRunsOnceTheRunningOneHasGone)
{
    auto channel = startRunning();
    const auto socketFile = channel->getSocketFile();
    // Destroying the channel is expected to remove its socket file, after which a new instance
    // takes the running role.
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
    // Binding creates the socket file, and closing without unlinking leaves that file with no
    // listener behind it.
    ASSERT_EQ (::bind (stale, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::close (stale);
    ASSERT_TRUE (folder.getChildFile ("orlavo.socket").exists());

    // The channel has to replace the stale socket file rather than give up the running role.
    auto channel = startRunning();
    EXPECT_EQ (startLaterInstance ("/srv/spot.olz"), forwarded);
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.size() == 1;
                                  }));
    EXPECT_EQ (received[0], "/srv/spot.olz");
}

TEST_F (InstanceChannelTest, JunkOnTheSocketIsRefusedAndTheChannelGoesOn)
{
    auto channel = startRunning();
    const auto whole = frameInstanceMessage ("/srv/spot.olvp");

    struct Case
    {
        const char* name;
        std::string bytes;
    };

    // Each case is answered with replyRefused: an empty stream, an unframed path, a frame one byte
    // short, a body one past the cap, a relative path, invalid UTF-8, and an embedded NUL that the
    // length 13 keeps in the string.
    const Case cases[] = {
        { "nothing", "" },
        { "a bare path, unframed", "/srv/spot.olvp" },
        { "a frame cut short", whole.substr (0, whole.size() - 1) },
        { "a frame over the cap", frameInstanceMessage ("/" + std::string (InstanceChannel::maxMessageBytes, 'a')) },
        { "a relative path", frameInstanceMessage ("relative/spot.olvp") },
        { "invalid UTF-8", frameInstanceMessage ("/srv/\xff\xfe.olvp") },
        { "NUL", frameInstanceMessage (std::string ("/srv/a\0b.olvp", 13)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (exchange (c.bytes), std::optional<char> (InstanceChannel::replyRefused));
    }

    // Taken, but used only on the peer's confirmation: a peer that ends its side or sends
    // anything else has withdrawn.
    const auto taken = std::optional<char> (InstanceChannel::replyTaken);
    EXPECT_EQ (exchange (frameInstanceMessage ("/srv/unconfirmed.olvp")), taken);
    EXPECT_EQ (exchange (frameInstanceMessage ("/srv/wrongly-confirmed.olvp"), '?'), taken);
    EXPECT_EQ (exchange (frameInstanceMessage ("/srv/good.olvp"), InstanceChannel::confirmTaken), taken);

    // Peers are settled in the order they came: once the good one is there, the others were
    // dropped.
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return received.size() >= 1;
                                  }));
    ASSERT_TRUE (test::deliverPostedMessages());
    // Only the confirmed path is used; the unconfirmed and wrongly confirmed ones were taken but
    // then dropped.
    EXPECT_EQ (received, juce::StringArray ("/srv/good.olvp"));
}

TEST_F (InstanceChannelTest, WithoutAFolderEveryInstanceRunsAlone)
{
    // An empty File means no folder, so start returns alone without the channel ever needing a
    // callback.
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

    // Only the absolute runtime folder with mode 0700 is used; group or other access (0770, 0777),
    // a relative value, or an unset variable all give an empty File.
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

        // Both checks together require a used folder to be exactly runtime and a rejected one to
        // be exactly empty.
        EXPECT_EQ (InstanceChannel::defaultFolder() == runtime, c.used);
        EXPECT_EQ (InstanceChannel::defaultFolder() == juce::File(), ! c.used);
    }

    ::setenv ("XDG_RUNTIME_DIR", restore.c_str(), 1);
    runtime.deleteRecursively();
}

TEST (InstanceChannelPeer, AFrameIsWholeOnlyAtItsAnnouncedEndAndBrokenAtItsFirstWrongByte)
{
    const auto whole = frameInstanceMessage ("/srv/spot.olvp");

    struct Case
    {
        const char* name;
        std::string bytes;
        InstanceFrame state;
    };

    // A frame stays partial until its announced length is reached and breaks at the first wrong
    // byte: an extra byte, a wrong first byte, or a header announcing more than maxMessageBytes,
    // known before any body arrives.
    const Case cases[] = {
        { "nothing yet", "", InstanceFrame::partial },
        { "part of the tag", "OL", InstanceFrame::partial },
        { "the header alone", whole.substr (0, instanceFrameHeaderBytes), InstanceFrame::partial },
        { "one byte short", whole.substr (0, whole.size() - 1), InstanceFrame::partial },
        { "whole", whole, InstanceFrame::whole },
        { "whole, without a path", frameInstanceMessage (""), InstanceFrame::whole },
        { "a byte past the end", whole + "x", InstanceFrame::broken },
        { "a bare path", "/srv/spot.olvp", InstanceFrame::broken },
        { "a wrong first byte", "/", InstanceFrame::broken },
        { "a length over the cap, known from the header", frameInstanceMessage (std::string (InstanceChannel::maxMessageBytes + 1, '/')).substr (0, instanceFrameHeaderBytes), InstanceFrame::broken },
        { "exactly the cap", frameInstanceMessage (std::string (InstanceChannel::maxMessageBytes, '/')), InstanceFrame::whole },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (instanceFrameState (c.bytes), c.state);
    }
}

TEST (InstanceChannelPeer, OnlyTheUsersOwnWellFormedMessagesAreTaken)
{
    // A nominal uid; acceptInstanceMessage receives the peer's and the listener's uids as plain
    // values, so no real user is involved.
    const uid_t own = 1000;

    struct Case
    {
        const char* name;
        uid_t peer;
        std::string path;
        std::optional<juce::String> taken;
    };

    // Only frames from the listener's own uid with an absolute, valid UTF-8, NUL-free path of at
    // most maxMessageBytes are taken, and control characters pass. An empty path is taken as an
    // empty String, and "/" plus maxMessageBytes-1 bytes is exactly the cap, while one more byte
    // is refused.
    const Case cases[] = {
        { "own user, absolute path", own, "/home/ann/spot.olvp", juce::String ("/home/ann/spot.olvp") },
        { "own user, no path", own, "", juce::String() },
        { "own user, UTF-8 path", own, "/home/ann/\xc3\xa9t\xc3\xa9.olvp", juce::String (juce::CharPointer_UTF8 ("/home/ann/\xc3\xa9t\xc3\xa9.olvp")) },
        { "control characters", own, "/home/a\tb\nc\rd\x01\x1b\x7f.olvp", juce::String ("/home/a\tb\nc\rd\x01\x1b\x7f.olvp") },
        { "another user", 1001, "/home/ann/spot.olvp", std::nullopt },
        { "root", 0, "/home/ann/spot.olvp", std::nullopt },
        { "relative path", own, "spot.olvp", std::nullopt },
        { "invalid UTF-8", own, "/home/\xff.olvp", std::nullopt },
        { "a lone lead byte", own, "/home/\xc3.olvp", std::nullopt },
        { "an overlong form of NUL", own, "/home/a\xc0\x80.olvp", std::nullopt },
        { "NUL", own, std::string ("/home/a\0b", 9), std::nullopt },
        { "exactly the cap", own, "/" + std::string (InstanceChannel::maxMessageBytes - 1, 'a'), juce::String ("/" + std::string (InstanceChannel::maxMessageBytes - 1, 'a')) },
        { "over the cap", own, "/" + std::string (InstanceChannel::maxMessageBytes, 'a'), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (acceptInstanceMessage (c.peer, own, frameInstanceMessage (c.path)), c.taken);
    }

    // A listener running as root takes nothing from another user either.
    EXPECT_EQ (acceptInstanceMessage (own, 0, frameInstanceMessage ("/root/spot.olvp")), std::nullopt);

    // Only a whole frame is taken.
    const auto frame = frameInstanceMessage ("/home/ann/spot.olvp");
    // Only a whole frame is taken: a bare path, a frame one byte short and a frame with one byte
    // past its end are all rejected.
    EXPECT_EQ (acceptInstanceMessage (own, own, "/home/ann/spot.olvp"), std::nullopt);
    EXPECT_EQ (acceptInstanceMessage (own, own, frame.substr (0, frame.size() - 1)), std::nullopt);
    EXPECT_EQ (acceptInstanceMessage (own, own, frame + "/"), std::nullopt);
}
} // namespace
} // namespace orlavo
