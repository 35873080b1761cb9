#include "VideoTestClips.h"
#include "backend/BackendConfig.h"
#include "media/VideoDecoder.h"
#include "platform/ProcessRunner.h"
#include "support/ChildProcesses.h"
#include "support/DiagnosticCapture.h"
#include "support/HeldDescriptors.h"
#include "support/MessageLoop.h"
#include "ui/WebPageOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orlavo
{
namespace
{

TEST (WebPageOpener, AcceptsOnlyPlainHttpAddresses)
{
    const struct
    {
        const char* address;
        bool accepted;
    } rows[] = {
        { "https://orlavo.example/account/reset-password", true },
        { "http://127.0.0.1:8642/download", true },
        { "HTTPS://orlavo.example/", true },
        { "https://orlavo.example/feedback?firstname=Ana%20Mar%C3%ADa&email=a%2Bb%40c.example&computer=Linux&version=1.1.11", true },
        { "https://[::1]:80/a;b=c,d+e~f_g.h#top", true },
        { "https://user@orlavo.example/", true },
        { "", false },
        { "orlavo.example", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://orlavo.example/", false },
        { "-https://orlavo.example/", false },
        { "http://", false },
        { "https:///etc/passwd", false },
        { "https://?q", false },
        { "https://orlavo.example/a b", false },
        { "https://orlavo.example/\"", false },
        { "https://orlavo.example/'", false },
        { "https://orlavo.example/`id`", false },
        { "https://orlavo.example/$(id)", false },
        { "https://orlavo.example/$HOME", false },
        { "https://orlavo.example/a\\b", false },
        { "https://orlavo.example/a|b", false },
        { "https://orlavo.example/<b>", false },
        { "https://orlavo.example/{x}", false },
        { "https://orlavo.example/a\nb", false },
        { "https://orlavo.example/a\tb", false },
        { "https://orlavo.example/%", false },
        { "https://orlavo.example/%4", false },
        { "https://orlavo.example/%zz", false },
        { "https://orlavo.example/%4g", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        EXPECT_EQ (isOpenableWebAddress (juce::String::fromUTF8 (row.address)), row.accepted);
    }

    EXPECT_FALSE (isOpenableWebAddress (juce::String::fromUTF8 ("https://orlavo.example/Mar\xc3\xad"
                                                                "a")));
    EXPECT_FALSE (isOpenableWebAddress (juce::String ("https://orlavo.example/") + juce::String::charToString (0x7f)));
}

TEST (WebPageOpener, TheApplicationsOwnPagesAreAccepted)
{
    for (const auto& address : { helpPageUrl(), termsPageUrl(), feedbackPageUrl(), addUserPageUrl(),
                                 passwordResetPageUrl(), downloadPageUrl(), codecsPageUrl() })
    {
        SCOPED_TRACE (address);
        EXPECT_TRUE (isOpenableWebAddress (address));
    }
}

class WebPageProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.getFile().createDirectory());
    }

    void TearDown() override
    {
        unsetenv ("ORLAVO_FAKE_FFMPEG_MODE");
        unsetenv ("ORLAVO_FAKE_FFMPEG_LOG");
    }

    // A stand-in for the system's opener (the export tests' recording program) that writes the
    // arguments it got into `output`, then ends with the given status.
    std::string writeProgram (int exitStatus)
    {
        setenv ("ORLAVO_FAKE_FFMPEG_LOG", output.getFullPathName().toRawUTF8(), 1);
        setenv ("ORLAVO_FAKE_FFMPEG_MODE", ("exit:" + std::to_string (exitStatus)).c_str(), 1);
        return ORLAVO_FAKE_FFMPEG;
    }

    // The arguments the stand-in got after its own name, one per line.
    juce::String receivedArguments() const
    {
        juce::MemoryBlock block;
        output.loadFileAsData (block);
        const std::string text ((const char*) block.getData(), block.getSize());
        juce::StringArray arguments;

        for (size_t start = 0, end; (end = text.find ('\0', start)) != std::string::npos; start = end + 1)
            arguments.add (juce::String::fromUTF8 (text.data() + start, (int) (end - start)));

        arguments.remove (0);
        return arguments.joinIntoString ("\n");
    }

    bool waitForOutput()
    {
        return test::pumpUntil ([this]
                                {
                                    return output.existsAsFile();
                                });
    }

    juce::TemporaryFile folder;
    juce::File output = folder.getFile().getChildFile ("arguments.txt");
    test::DiagnosticCapture diagnostics;
};

TEST_F (WebPageProgram, GetsTheAddressAsItsOneArgument)
{
    const juce::String address ("https://orlavo.example/feedback?firstname=A%27%20B&email=a%40b.example;x=1#end");
    ASSERT_TRUE (openWebPageWith (writeProgram (0), address));
    ASSERT_TRUE (waitForOutput());

    EXPECT_EQ (receivedArguments(), address);
}

TEST_F (WebPageProgram, ARefusedAddressStartsNothingAndIsReported)
{
    const auto program = writeProgram (0);
    EXPECT_FALSE (openWebPageWith (program, "https://orlavo.example/$(touch x)"));
    EXPECT_THAT (diagnostics.text(), testing::HasSubstr ("Refused to open a web page"));

    // The next, plain address shows that the refused one never ran.
    ASSERT_TRUE (openWebPageWith (program, "https://orlavo.example/next"));
    ASSERT_TRUE (waitForOutput());
    EXPECT_EQ (receivedArguments(), "https://orlavo.example/next");
}

TEST_F (WebPageProgram, AFailingOrMissingOpenerIsReported)
{
    ASSERT_TRUE (openWebPageWith (writeProgram (3), "https://orlavo.example/"));
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return diagnostics.text().find ("exit status 3") != std::string::npos;
                                  }));
    EXPECT_THAT (diagnostics.text(), testing::HasSubstr ("Could not open a web page"));

    const auto missing = folder.getFile().getChildFile ("no-such-opener").getFullPathName().toStdString();
    ASSERT_TRUE (openWebPageWith (missing, "https://orlavo.example/"));
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return diagnostics.text().find ("cannot start") != std::string::npos;
                                  }));
    EXPECT_THAT (diagnostics.text(), testing::HasSubstr (missing));
}

// The system's opener as it behaves without a desktop session: it runs the browser in the
// foreground and waits for it. The stand-in "browser" waits until the test writes a line into
// its FIFO, then writes the address into the result file, and the opener adds "opener ended"
// once the browser has ended: so the file shows that both lived on after the app had gone.
constexpr const char* fakeOpenerScript = R"(#!/bin/sh
/bin/sh -c 'read line < "$ORLAVO_BROWSER_FIFO"; printf "%s\n" "$1" >> "$ORLAVO_BROWSER_RESULT"' browser "$1"
printf "opener ended\n" >> "$ORLAVO_BROWSER_RESULT"
)";

// Makes folder with the given script in it as an executable "xdg-open", to be put first on PATH.
bool makeOpenerFolder (const juce::File& folder, const char* script)
{
    const auto opener = folder.getChildFile ("xdg-open");
    return folder.createDirectory() && opener.replaceWithText (script, false, false, "\n")
           && ::chmod (opener.getFullPathName().toRawUTF8(), 0755) == 0;
}

// The app as the tests end it: it installs its ending handler as the app does, opens a web page
// through the system's opener (the stand-in, first on PATH) and waits to be ended. SIGUSR1 stands
// for a quit: the process ends normally, its threads with it. With a video, it holds that open
// through the video layer first, as the player does.
[[noreturn]] void runAppThatOpensAPage (const juce::File& openerFolder, const std::string& fifo, const std::string& result,
                                        const juce::File& video = {})
{
    ::signal (SIGUSR1, [] (int)
              {
                  ::_exit (0);
              });
    endChildrenOnTerminationSignals();

    VideoDecoder decoder;

    if (video != juce::File() && decoder.open (video, { 1, {} }).failed())
        ::_exit (4);

    const std::string path = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "/usr/bin:/bin";
    ::setenv ("PATH", (openerFolder.getFullPathName().toStdString() + ":" + path).c_str(), 1);
    ::setenv ("ORLAVO_BROWSER_FIFO", fifo.c_str(), 1);
    ::setenv ("ORLAVO_BROWSER_RESULT", result.c_str(), 1);

    if (! openInBrowser ("https://orlavo.example/account/reset-password"))
        ::_exit (3);

    for (;;)
        ::pause();
}

// Tells the stand-in browser to end. Its shell opens the FIFO for reading some time after it has
// started; until then a non-blocking open for writing finds no reader (ENXIO), so the open is
// tried again until a reader is there or no process carries the entry any more. Returns "" once
// the line is written, otherwise why it was not.
std::string tellTheBrowserToEnd (const std::string& fifo, const std::function<std::vector<int>()>& browserProcesses)
{
    int writer = -1;
    test::pumpUntil ([&]
                     {
                         writer = ::open (fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                         return writer >= 0 || browserProcesses().empty();
                     });

    if (writer < 0)
        return browserProcesses().empty() ? "neither the browser nor its opener was left: the app's end took them with it"
                                          : "the browser, still running, never opened its FIFO for reading";

    const auto written = ::write (writer, "end\n", 4);
    ::close (writer);
    return written == 4 ? "" : "the line for the browser could not be written";
}

// A browser that the opener runs in the foreground belongs to the user: the app's end, whether a
// quit, SIGTERM, SIGHUP (a closed terminal) or a crash, ends neither it nor the opener.
TEST (WebPageBrowser, OutlivesTheAppHoweverTheAppEnds)
{
    const juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (makeOpenerFolder (folder, fakeOpenerScript));

    struct Case
    {
        const char* name;
        int signal;
    };

    const Case cases[] {
        { "quit", SIGUSR1 },
        { "SIGTERM", SIGTERM },
        { "SIGHUP", SIGHUP },
        { "crash", SIGKILL },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto fifo = folder.getChildFile (juce::String ("fifo-") + c.name).getFullPathName().toStdString();
        const auto result = folder.getChildFile (juce::String ("result-") + c.name);
        ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);

        // The opener and the browser, found by the entry the app gave them.
        const auto browserProcesses = [&fifo]
        {
            return test::processesWithEnvironment ("ORLAVO_BROWSER_FIFO=" + fifo);
        };

        const pid_t app = ::fork();

        if (app == 0)
            runAppThatOpensAPage (folder, fifo, result.getFullPathName().toStdString());

        ASSERT_GT (app, 0);

        // The opener's shell and the browser's. The app is ended whatever happened, so that a
        // failure leaves no process behind.
        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          return browserProcesses().size() == 2;
                                      }));

        ::kill (app, c.signal);
        int status = 0;
        ASSERT_EQ (::waitpid (app, &status, 0), app);

        // The app has gone. The browser is told to end now; only a living one can write the
        // address, and the opener adds its line only when it lived on too.
        const auto notTold = tellTheBrowserToEnd (fifo, browserProcesses);

        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          return result.loadFileAsString().contains ("opener ended") || browserProcesses().empty();
                                      }));
        EXPECT_EQ (result.loadFileAsString(), "https://orlavo.example/account/reset-password\nopener ended\n")
            << (notTold.empty() ? "the app's end took the user's browser or its opener with it" : notTold);

        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          return browserProcesses().empty();
                                      }));

        for (const auto left : browserProcesses())
            ::kill (left, SIGKILL);
    }
}

// The opener as it runs a browser in the foreground, and a browser that lists the descriptors it
// got into the result file, then waits until the test writes a line into its FIFO.
constexpr const char* listingOpenerScript = R"(#!/bin/sh
/bin/sh -c 'ls -ln /proc/self/fd > "$ORLAVO_BROWSER_RESULT.part"; mv "$ORLAVO_BROWSER_RESULT.part" "$ORLAVO_BROWSER_RESULT"; read line < "$ORLAVO_BROWSER_FIFO"' browser "$1"
)";

// The browser, and its opener, get none of the app's descriptors: not the video the player holds
// open, not the framework's socket pair, nor any other file. Once the app has ended and the user
// has deleted the video, no process of theirs still holds it (its space would not be freed, and
// a removable drive could not be unmounted until the browser quit).
TEST (WebPageBrowser, HoldsNoneOfTheAppsFilesNorTheDeletedVideoOnceTheAppHasEnded)
{
    const juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (makeOpenerFolder (folder, listingOpenerScript));

    const auto video = folder.getChildFile ("copy of the video.mp4");
    ASSERT_TRUE (test::VideoTestClips::get().mp4.copyFileTo (video));

    const auto fifo = folder.getChildFile ("fifo").getFullPathName().toStdString();
    const auto result = folder.getChildFile ("descriptors");
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);

    const auto browserProcesses = [&fifo]
    {
        return test::processesWithEnvironment ("ORLAVO_BROWSER_FIFO=" + fifo);
    };

    // Files and a socket pair the app holds besides the framework's own, none close-on-exec.
    const test::HeldDescriptors held;
    ASSERT_FALSE (held.numbers().empty());

    const pid_t app = ::fork();

    if (app == 0)
        runAppThatOpensAPage (folder, fifo, result.getFullPathName().toStdString(), video);

    ASSERT_GT (app, 0);

    // The browser's listing, or the app's early end (it could not open the video).
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      siginfo_t ended {};
                                      ::waitid (P_PID, static_cast<id_t> (app), &ended, WEXITED | WNOHANG | WNOWAIT);
                                      return result.existsAsFile() || ended.si_pid == app;
                                  }));
    const auto listing = result.loadFileAsString().toStdString();
    EXPECT_EQ (test::listedDescriptors (listing), (std::vector<int> { 0, 1, 2 })) << "the browser got:\n"
                                                                                  << listing;

    ::kill (app, SIGTERM);
    int status = 0;
    ASSERT_EQ (::waitpid (app, &status, 0), app);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM) << "the app did not get as far as opening the page";
    ASSERT_TRUE (video.deleteFile());

    const auto left = browserProcesses();
    EXPECT_FALSE (left.empty());

    for (const auto process : left)
    {
        for (const auto& [number, target] : test::descriptorsOf (process))
        {
            SCOPED_TRACE (number);
            EXPECT_EQ (target.find (video.getFullPathName().toStdString()), std::string::npos) << "process " << process << " holds " << target;
        }
    }

    const auto notTold = tellTheBrowserToEnd (fifo, browserProcesses);
    EXPECT_EQ (notTold, "");
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      return browserProcesses().empty();
                                  }));

    for (const auto process : browserProcesses())
        ::kill (process, SIGKILL);
}

// The opener's waiting thread reaps it: an opener that ended leaves no zombie behind.
TEST (WebPageBrowser, AnOpenerThatEndedIsReaped)
{
    const auto children = test::childProcesses();
    test::DiagnosticCapture diagnostics;
    ASSERT_TRUE (openWebPageWith ("false", "https://orlavo.example/"));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return diagnostics.text().find ("exit status 1") != std::string::npos;
                                  }));
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      return test::childProcesses() == children;
                                  }));
}

} // namespace
} // namespace orlavo
