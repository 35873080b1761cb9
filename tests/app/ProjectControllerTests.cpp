/*
 * Drives ProjectController against a recording player, scripted dialogs, real settings and a
 * temporary folder of project files, then checks what each open, save, new-project, undo and quit
 * path leaves behind. The fixture writes project files through a SectionSettingsManager.
 * openFirstProject sets up a baseline that every failing path must leave untouched: an open
 * project, two history entries, a loaded video and cleared recordings. Opens of large files, or of
 * any file once the threshold is lowered to 0, return at once and finish through posted messages,
 * so tests pump the message loop before checking. setReader swaps in readers that hold a read open
 * on the worker thread.
 */
#include "app/ProjectController.h"

#include "app/ProjectFile.h"
#include "app/Settings.h"
#include "model/JsonValues.h"
#include "model/ProjectLimits.h"
#include "model/ProjectTextCount.h"
#include "model/SectionSettingsManager.h"
#include "RecordingPlayer.h"
#include "ScriptedShellDialogs.h"
#include "support/DiagnosticCapture.h"
#include "support/MessageLoop.h"
#include "support/TestCatalogue.h"
#include "tools/common/CraftedProjectText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orlavo
{
namespace
{
namespace tc = testcatalogue;

using test::RecordingPlayer;

using Calls = std::vector<std::string>;

// Bytes this process has read through read() so far (its I/O account's "rchar").
int64_t bytesReadSoFar()
{
    // /proc/self/io is Linux's per-process I/O account; reading it counts in rchar too, but only a
    // few hundred bytes.
    const auto text = juce::File ("/proc/self/io").loadFileAsString();
    // Keeps the text after "rchar:" up to the end of that line: " 123456" from "rchar: 123456\n",
    // which trim and getLargeIntValue turn into 123456.
    const auto line = text.fromFirstOccurrenceOf ("rchar:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue();
}

// Opens a pipe for writing once the ceiling has passed, so that a reader that waits for a writer
// is set free (and the test ends) instead of hanging for ever; fired() then tells that it had to.
class PipeRelease final
{
public:
    // The thread starts in the initialiser. The path is copied into the lambda as a std::string,
    // so the thread needs nothing from the caller's juce::File.
    explicit PipeRelease (const juce::File& pipe)
        : thread ([this, path = pipe.getFullPathName().toStdString()]
                  {
                      std::unique_lock<std::mutex> guard (lock);

                      // With a predicate, wait_for returns true once done is set before the
                      // 120-second ceiling. Then the thread leaves without touching the pipe;
                      // false means the ceiling passed.
                      if (changed.wait_for (guard, std::chrono::seconds (120), [this]
                                            {
                                                return done;
                                            }))
                          return;

                      // Set before the open, so fired() reports the release even when the open
                      // itself fails.
                      released = true;
                      // With O_NONBLOCK, a write-only open of a FIFO fails at once when no reader
                      // is waiting instead of blocking, so this thread cannot hang. When a reader
                      // is waiting, the open succeeds and frees it.
                      const auto descriptor = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

                      // Closing at once gives the waiting reader end-of-file, so its read ends
                      // empty.
                      if (descriptor >= 0)
                          ::close (descriptor);
                  })
    {
    }

    // Wakes the thread early in the usual passing case, so the test does not wait for the ceiling,
    // and joins it before the members it uses go.
    ~PipeRelease()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            done = true;
        }

        changed.notify_all();
        thread.join();
    }

    // Locked because the flag is written on the thread.
    bool fired()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return released;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool released = false;
    // Declared after the mutex, condition and flags, so they are built before the initialiser
    // starts the thread that uses them.
    std::thread thread;
};

// URLs are compared by their text: the framework's own comparison reads an empty block of
// POST data through a null pointer.

class ProjectControllerTest : public ::testing::Test
{
protected:
    // The library gets its standard catalogue; the tests below use its packages 3 and 4 and its
    // samples 1 and 3. Both videos are short text files.
    void SetUp() override
    {
        tc::fillStandard (library);
        // Creating Clips once is enough, since both videos live in it.
        ASSERT_TRUE (video.getParentDirectory().createDirectory());
        ASSERT_TRUE (video.replaceWithText ("not really a video"));
        ASSERT_TRUE (otherVideo.replaceWithText ("nor this"));
    }

    // Restores the owner's rights on the top folder so deleteRecursively can go through it; the
    // test that locks a subfolder unlocks it itself.
    void TearDown() override
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        folder.deleteRecursively();
    }

    // A project file over the given video, written as the application writes one.
    juce::File writeProject (const juce::String& name, const juce::File& videoFile, int packageId = 3)
    {
        // A separate manager builds the document, so writing a file leaves the fixture's manager
        // and its history untouched.
        SectionSettingsManager source { &library };
        source.setPackageId (packageId);
        source.setVideoUrl (juce::URL (videoFile));
        const auto file = folder.getChildFile (name);
        // Written with writeProjectFile, so the text is exactly what a save produces; an EXPECT,
        // so a failed write is reported and the test still goes on.
        EXPECT_TRUE (writeProjectFile (file, source.toJson()));
        return file;
    }

    // Opens a first project, so that a failed open has something to leave alone.
    void openFirstProject()
    {
        // Ready first, so openProject opens at once instead of holding the URL as pending (see the
        // test of a project asked for early).
        controller.setPlayerReady();
        first = writeProject ("first.olvp", video);
        controller.openProject (juce::URL (first));
        // An open clears the history to 0, so two later snapshots give a size of 2 that a failed
        // open must keep.
        manager.snapshot();
        manager.snapshot();
        ASSERT_EQ (manager.getHistorySize(), 2u);
        // Recordings are cleared so each test sees only its own calls. videoLoaded is set so later
        // menu opens ask the save question unless a test turns it off.
        player.calls.clear();
        player.everything.clear();
        player.videoLoaded = true;
    }

    // The compact JSON of the whole open project, used as a fingerprint: equal text means nothing
    // in the project changed.
    std::string projectText() const { return toCompactText (manager.toJson()); }

    // A file of a megabyte or more is read off the message thread: its open ends later.
    void waitForTheOpen()
    {
        // Pumps until no open is in progress, then delivers whatever is still posted, such as a
        // dialog that follows a refused read.
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          return ! controller.isOpening();
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());
    }

    // Order matters: the library comes before the manager that points at it, and the folder before
    // the files and settings under it.
    AssetLibrary library;
    SectionSettingsManager manager { &library };
    juce::File folder = juce::File::createTempFile ("projects");
    juce::File video = folder.getChildFile ("Clips/spot.final.mp4");
    juce::File otherVideo = folder.getChildFile ("Clips/other.avi");
    juce::File first;
    // Settings live in the temporary folder, so recent projects start empty in every test and
    // never touch the user's own.
    Settings settings { folder.getChildFile ("Orlavo.settings"), nullptr };
    RecordingPlayer player;
    test::ScriptedShellDialogs dialogs;
    // Declared last, because it holds references to every member above; those are built before it
    // and destroyed after it.
    ProjectController controller { manager, library, settings, player, dialogs };
};

TEST_F (ProjectControllerTest, AnOpenedProjectBecomesCurrentHeadsTheRecentProjectsAndIsRenderedAsSaved)
{
    controller.setPlayerReady();
    // A snapshot before the open, so the history size of 0 below shows the open cleared it.
    manager.snapshot();
    const auto file = writeProject ("spot.olvp", video, 4);

    controller.openProject (juce::URL (file));

    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (file).toString (true));
    EXPECT_EQ (settings.getRecentProjects()[0], juce::URL (file).toString (true));
    EXPECT_EQ (manager.getHistorySize(), 0u);
    EXPECT_EQ (manager.getPackageId(), 4);
    EXPECT_EQ (library.getCurrentPackage()->id, 4);
    EXPECT_EQ (manager.getVideoUrl().toString (true), juce::URL (video).toString (true));
    // The sequence a successful open produces: pause, keep the layout, set the name, load while
    // keeping a snapshot. New Project produces "fresh" in place of "kept".
    EXPECT_EQ (player.calls, (Calls { "pause", "kept layout", "name", "load keep snapshot" }));
}

TEST_F (ProjectControllerTest, AFileThatCannotBeOpenedLeavesProjectHistoryAndRecentProjectsUnchanged)
{
    openFirstProject();
    const auto before = projectText();
    const auto recentBefore = settings.getRecentProjects();

    // Writes arbitrary text, unlike writeProject, so that malformed files can be made.
    const auto write = [this] (const char* name, const std::string& text)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };

    struct Case
    {
        const char* name;
        juce::File file;
        const char* shown;
    };

    // The real video's address, so the "unreadable sections" file fails on its sections alone.
    const auto videoText = juce::URL (video).toString (true).toStdString();
    // "could not load" covers files that cannot be read or do not hold a project. "missing video"
    // covers well-formed projects whose video is empty, absent or not a local file. The last row
    // opens an empty URL, not a file.
    const Case cases[] = {
        { "missing file", folder.getChildFile ("gone.olvp"), "could not load" },
        { "a folder", folder.getChildFile ("Clips"), "could not load" },
        { "plain text", write ("text.olvp", "just some words"), "could not load" },
        { "empty file", write ("empty.olvp", ""), "could not load" },
        { "not an object", write ("array.olvp", "[1,2,3]"), "could not load" },
        { "no videoUrl", write ("novideo.olvp", R"({"packageId":3})"), "could not load" },
        { "videoUrl not a text", write ("number.olvp", R"({"packageId":3,"videoUrl":7})"), "could not load" },
        { "unreadable sections", write ("sections.olvp", R"({"packageId":3,"videoUrl":")" + videoText + R"(","sections":"bad"})"), "could not load" },
        { "empty videoUrl", write ("emptyvideo.olvp", R"({"packageId":3,"videoUrl":""})"), "missing video" },
        { "video gone", writeProject ("gonevideo.olvp", folder.getChildFile ("Clips/gone.mp4")), "missing video" },
        { "video not a file URL", write ("web.olvp", R"({"packageId":3,"videoUrl":"https://example.org/a.mp4"})"), "missing video" },
        { "empty URL", juce::File(), "could not load" },
    };

    // Each read on the message thread, and each off it, as a large file is read.
    for (const bool offThread : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name + std::string (offThread ? ", read off the message thread" : ""));
            // A threshold of 0 sends every file, however small, through the worker; the class
            // constant restores the usual threshold, so these small files are read inline.
            controller.setOffThreadOpenBytes (offThread ? 0 : ProjectController::offThreadOpenBytes);
            dialogs.shown.clear();
            // Declines the missing-video box, so those cases end without a chooser and change
            // nothing.
            dialogs.missingVideoAnswers = { false };
            player.progress.clear();

            // The empty-URL row is mapped to juce::URL(), not to a URL built from an empty file.
            controller.openProject (c.file == juce::File() ? juce::URL() : juce::URL (c.file));
            waitForTheOpen();

            // Inline reads show no progress card; off-thread ones make exactly three progress
            // calls.
            EXPECT_EQ (player.progress.size(), offThread ? 3u : 0u) << "the card shows while the file is read, says the open is finishing, and goes";
            EXPECT_EQ (dialogs.shown, std::vector<std::string> { c.shown });
            EXPECT_EQ (projectText(), before);
            EXPECT_EQ (manager.getHistorySize(), 2u);
            EXPECT_EQ (settings.getRecentProjects(), recentBefore);
            EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (first).toString (true));
            // Package 3 is the first project's package, so a failed open must not switch the
            // library's current package.
            EXPECT_EQ (library.getCurrentPackage()->id, 3);
            EXPECT_EQ (player.calls, Calls());
        }
}

TEST_F (ProjectControllerTest, ALargeFileIsReadOffTheMessageThreadBehindTheCardThenOpensAsUsual)
{
    openFirstProject();
    // No video, so openUrl asks no save question first.
    player.videoLoaded = false;
    const auto before = projectText();

    // A project with a member this version does not know, of a megabyte: read off the thread.
    SectionSettingsManager source { &library };
    source.setPackageId (4);
    source.setVideoUrl (juce::URL (otherVideo));
    auto document = source.toJson();
    // A string of offThreadOpenBytes characters alone makes the file at least that large, so it
    // goes off the thread at the usual threshold. The unknown member must not stop it opening.
    document["extra"] = std::string (static_cast<size_t> (ProjectController::offThreadOpenBytes), 'x');
    const auto file = folder.getChildFile ("big.olvp");
    ASSERT_TRUE (writeProjectFile (file, document));

    controller.openUrl (juce::URL (file));

    // The call has returned before anything changed: the window's messages go on meanwhile.
    EXPECT_TRUE (controller.isOpening());
    EXPECT_EQ (player.progress, std::vector<std::string> { "show Opening big.olvp" });
    EXPECT_EQ (player.calls, Calls());
    EXPECT_TRUE (projectText() == before);
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (first).toString (true));

    waitForTheOpen();

    // Before the project is put in place, which holds the message thread, the card says so and
    // offers no "Cancel"; it goes once the project is in.
    EXPECT_EQ (player.everything, (std::vector<std::string> { "show Opening big.olvp", "show Finishing opening big.olvp, no Cancel", "pause",
                                                              "kept layout", "name", "load keep snapshot", "hide" }));
    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
    EXPECT_EQ (player.calls, (Calls { "pause", "kept layout", "name", "load keep snapshot" }));
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (file).toString (true));
    EXPECT_EQ (settings.getRecentProjects()[0], juce::URL (file).toString (true));
    EXPECT_EQ (manager.getVideoUrl().toString (true), juce::URL (otherVideo).toString (true));
    EXPECT_EQ (manager.getPackageId(), 4);
    EXPECT_EQ (manager.getHistorySize(), 0u);
}

TEST_F (ProjectControllerTest, WhileAFileIsReadTheMessagesRunAndCancelALaterOpenNewProjectOrAQuitDropIt)
{
    openFirstProject();
    // Without this, each ending below that opens or quits would stop at a save question.
    player.videoLoaded = false; // no question before an open or a quit
    const auto before = projectText();
    const auto recentBefore = settings.getRecentProjects();
    const auto slow = writeProject ("slow.olvp", otherVideo, 4);
    const auto other = writeProject ("other.olvp", video);

    // The read waits until the test lets it go; what it then returns would open.
    struct Gate
    {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
        bool onMessageThread = false;
    };

    const auto gate = std::make_shared<Gate>();
    // Records whether it runs on the message thread, marks itself entered and wakes any waiter. It
    // then blocks until released and finally does the real read, so the result it posts would
    // open.
    const auto gatedReader = [gate] (const juce::File& file, const ProjectLimits& limits, const std::atomic<bool>* stop)
    {
        std::unique_lock<std::mutex> held (gate->lock);
        gate->onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        gate->entered = true;
        gate->changed.notify_all();
        gate->changed.wait (held, [&gate]
                            {
                                return gate->released;
                            });
        return readProjectFile (file, limits, stop);
    };
    // A predicate for pumpUntil that reads the flag under the gate's lock.
    const auto entered = [gate]
    {
        const std::lock_guard<std::mutex> held (gate->lock);
        return gate->entered;
    };

    struct Case
    {
        const char* name;
        std::function<void()> end; // ends the read that runs
        juce::URL current; // the project file after it
    };

    // Each case drops the pending slow read a different way. current is the project file the
    // controller should name afterwards.
    const Case cases[] = {
        { "Cancel on the card", [this]
          {
              ASSERT_TRUE (player.cancelOpen != nullptr);
              const auto cancel = player.cancelOpen; // the card goes while its cancel runs
              cancel();
          },
          juce::URL (first) },
        { "a quit that goes ahead", [this]
          {
              bool quit = false;
              // With no video loaded, the quit check proceeds at once, and the test expects it to
              // drop the read.
              controller.checkUnsavedChanges ([&quit] (bool proceed)
                                              {
                                                  quit = proceed;
                                              });
              EXPECT_TRUE (quit);
          },
          juce::URL (first) },
        { "a later open of a small file", [this, &other]
          {
              // The plain reader and the usual threshold make the small file read inline, so it
              // opens at once in place of the pending one.
              controller.setReader ([] (const juce::File& file, const ProjectLimits& limits, const std::atomic<bool>* stop)
                                    {
                                        return readProjectFile (file, limits, stop);
                                    });
              controller.setOffThreadOpenBytes (ProjectController::offThreadOpenBytes); // read at once
              controller.openUrl (juce::URL (other));
          },
          juce::URL (other) },
        { "New Project", [this]
          {
              // New Project always asks, so it is answered "Don't Save"; it leaves no current
              // file, hence the empty URL.
              dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };
              controller.newProject();
              ASSERT_TRUE (test::pumpUntil ([this]
                                            {
                                                return ! controller.isOpening();
                                            }));
          },
          juce::URL() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The gated reader and a threshold of 0 are set again each time, because the "later open"
        // case replaces both.
        controller.setReader (gatedReader);
        controller.setOffThreadOpenBytes (0);
        {
            const std::lock_guard<std::mutex> held (gate->lock);
            // The gate is reused across cases, so both flags go back to false before the next read
            // starts.
            gate->entered = gate->released = false;
        }
        player.calls.clear();
        player.progress.clear();
        const auto projectBefore = projectText();
        const auto urlBefore = controller.getCurrentProjectUrl().toString (true);

        controller.openUrl (juce::URL (slow));
        // Waits until the worker is inside the reader, so the controller is really mid-read.
        ASSERT_TRUE (test::pumpUntil (entered));
        EXPECT_FALSE (gate->onMessageThread);

        // The message loop runs while the read waits: a message posted now arrives.
        bool delivered = false;
        // A message posted while the worker is blocked must arrive, showing the message thread is
        // not waiting on the read.
        juce::MessageManager::callAsync ([&delivered]
                                         {
                                             delivered = true;
                                         });
        ASSERT_TRUE (test::pumpUntil ([&delivered]
                                      {
                                          return delivered;
                                      }));
        EXPECT_TRUE (controller.isOpening());
        EXPECT_TRUE (projectText() == projectBefore);
        EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), urlBefore);

        c.end();
        // Each ending clears isOpening at once, without pumping.
        EXPECT_FALSE (controller.isOpening());
        // Only "show" and "hide": no "Finishing" card, because no result was ever taken in.
        EXPECT_EQ (player.progress, (std::vector<std::string> { "show Opening slow.olvp", "hide" }));

        // The read that was dropped ends, and what it posts changes nothing.
        {
            const std::lock_guard<std::mutex> held (gate->lock);
            // Releasing the gate lets the dropped worker finish its read and post a result that
            // must be ignored.
            gate->released = true;
        }
        gate->changed.notify_all();
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          // Waits for the worker to return before delivering its
                                          // posted result.
                                          return ! controller.isReadingOffThread();
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());

        // Only the New Project case, whose expected URL is empty, shows a dialog: its question.
        EXPECT_EQ (dialogs.shown.size(), c.current.toString (true).isEmpty() ? 1u : 0u) << "only New Project's question";
        dialogs.shown.clear();
        EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), c.current.toString (true));
        // Package 4 is only in slow.olvp, so any other id shows that file never came in.
        EXPECT_NE (manager.getPackageId(), 4) << "the slow file's project never came in";

        // The full baseline is checked only for the cases that end back on the first project.
        if (c.current.toString (true) == juce::URL (first).toString (true))
        {
            EXPECT_TRUE (projectText() == before);
            EXPECT_EQ (manager.getHistorySize(), 2u);
            EXPECT_EQ (settings.getRecentProjects(), recentBefore);
            EXPECT_EQ (player.calls, Calls());
        }
    }
}

// A "Cancel" clicked on the card once the read has ended and posted its result, but before that
// result arrived, still ends the open: the card's click arrives one message later, before the
// project is put in place. Once the card says the open is finishing, it offers no "Cancel".
TEST_F (ProjectControllerTest, ACancelClickedAfterTheReadPostedItsResultStillEndsTheOpen)
{
    openFirstProject();
    player.videoLoaded = false;
    const auto before = projectText();
    const auto recentBefore = settings.getRecentProjects();
    const auto slow = writeProject ("slow.olvp", otherVideo, 4);
    // A threshold of 0 sends even this small file off the thread.
    controller.setOffThreadOpenBytes (0);
    controller.openUrl (juce::URL (slow));
    ASSERT_TRUE (controller.isOpening());
    // The card's cancel is taken while the read is still open, as a click on the card would use
    // it.
    const auto cancel = player.cancelOpen;
    ASSERT_TRUE (cancel != nullptr);

    // The worker posts its result, then returns; no message is delivered meanwhile.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (2); // only a failed test
    // Spins without pumping, so the worker's posted result stays queued, ahead of the cancel
    // posted next. Yield keeps the spin from hogging a core.
    while (controller.isReadingOffThread() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    ASSERT_FALSE (controller.isReadingOffThread());

    // The click, as the page's card passes it on: one message later.
    juce::MessageManager::callAsync (cancel);
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return ! controller.isOpening();
                                  }));
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_EQ (player.everything, (std::vector<std::string> { "show Opening slow.olvp", "show Finishing opening slow.olvp, no Cancel", "hide" }));
    EXPECT_TRUE (projectText() == before);
    EXPECT_NE (manager.getPackageId(), 4);
    EXPECT_EQ (manager.getHistorySize(), 2u);
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (first).toString (true));
    EXPECT_EQ (settings.getRecentProjects(), recentBefore);
    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
}

TEST_F (ProjectControllerTest, AControllerThatGoesWhileAFileIsReadStopsTheReadAndReceivesNothing)
{
    controller.setPlayerReady();
    const auto file = writeProject ("slow.olvp", video);
    // A second controller over the fixture's own objects, so its end can be tested without
    // touching the fixture's controller.
    auto gone = std::make_unique<ProjectController> (manager, library, settings, player, dialogs);
    gone->setPlayerReady();
    gone->setOffThreadOpenBytes (0);

    // The read goes on until it is stopped, as a read of a large file does between its steps.
    auto stopped = std::make_shared<std::atomic<bool>> (false);
    // stop is the controller's flag. The reader spins until it is set, then records that it saw it
    // before doing the real read.
    gone->setReader ([stopped] (const juce::File& f, const ProjectLimits& limits, const std::atomic<bool>* stop)
                     {
                         const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (2); // only a failed test
                         while (! stop->load() && std::chrono::steady_clock::now() < giveUp)
                             std::this_thread::yield();

                         stopped->store (stop->load());
                         return readProjectFile (f, limits, stop);
                     });
    gone->openProject (juce::URL (file));
    // Destroying the controller must set the stop flag; its worker then ends, and whatever it
    // posts must reach no player or dialog.
    gone = nullptr;

    ASSERT_TRUE (test::pumpUntil ([&stopped]
                                  {
                                      return stopped->load();
                                  }))
        << "the end of the controller stopped the read";
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (player.calls, Calls());
    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
}

TEST_F (ProjectControllerTest, APipeADeviceOrAnOversizedFileIsRefusedAtOnceWithoutBeingRead)
{
    openFirstProject();
    player.videoLoaded = false; // menu, recent projects, command line and a later instance: no question
    const auto before = projectText();
    const auto recentBefore = settings.getRecentProjects();

    const auto pipe = folder.getChildFile ("pipe.olvp");
    // A FIFO, so an open for reading would block until a writer came.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto zeros = folder.getChildFile ("zeros.olvp");
    // A link to an endless device: reading it whole would never end.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeros, false));

    // Holes only: a read would find nothing but zeros.
    const auto sparse = folder.getChildFile ("sparse.olvp");
    ASSERT_TRUE (sparse.create());
    // Four times the size limit, yet holding no data: only a size check, not a read, can refuse it
    // at once.
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), 4 * maxProjectFileBytes (projectLimits())), 0);

    // A real project padded with blanks past the limit: read whole, it would open.
    const auto padded = folder.getChildFile ("padded.olvp");
    {
        // Resizing to one byte past maxProjectFileBytes pads a valid project with blanks: at a
        // limit L, the file has L + 1 bytes, so only its size refuses it.
        auto text = writeProject ("padded.olvp", video).loadFileAsString().toStdString();
        text.resize (static_cast<size_t> (maxProjectFileBytes (projectLimits())) + 1, ' ');
        ASSERT_TRUE (padded.replaceWithData (text.data(), text.size()));
    }

    struct Case
    {
        const char* name;
        juce::File file;
    };

    const Case cases[] = { { "a pipe", pipe }, { "a link to a device", zeros }, { "a sparse file", sparse }, { "a padded file", padded } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs.shown.clear();
        // A new release per case. If the open blocks on the pipe, the release frees it after the
        // ceiling and fired() reports it; the destructor ends the thread when the iteration ends.
        PipeRelease release (pipe);
        const auto readBefore = bytesReadSoFar();

        controller.openUrl (juce::URL (c.file));

        // Less than a MiB read, against a sparse file four times the limit and a padded one over
        // it, shows that refusals happen before reading.
        EXPECT_LT (bytesReadSoFar() - readBefore, 1024 * 1024);
        EXPECT_FALSE (release.fired()) << "the open waited for a writer";
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_EQ (dialogs.shown, std::vector<std::string> { "could not load" });
        EXPECT_EQ (projectText(), before);
        EXPECT_EQ (manager.getHistorySize(), 2u);
        EXPECT_EQ (settings.getRecentProjects(), recentBefore);
        EXPECT_EQ (player.calls, Calls());
    }

    // A project asked for before the player page is ready is read the same way.
    ProjectController later { manager, library, settings, player, dialogs };
    dialogs.shown.clear();
    later.openProject (juce::URL (pipe));
    {
        PipeRelease release (pipe);
        later.setPlayerReady();
        EXPECT_FALSE (release.fired());
    }
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (dialogs.shown, std::vector<std::string> { "could not load" });
    EXPECT_EQ (projectText(), before);

    // A symbolic link to a project file is a project file.
    const auto link = folder.getChildFile ("link.olvp");
    // A link to a regular project file opens like the file itself: no dialog, and the target's
    // video is taken.
    ASSERT_TRUE (writeProject ("target.olvp", otherVideo).createSymbolicLink (link, false));
    dialogs.shown.clear();
    controller.openUrl (juce::URL (link));
    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
    EXPECT_EQ (manager.getVideoUrl().toString (true), juce::URL (otherVideo).toString (true));
}

// A project over the video with that many sections, all at the start, and that many events, each
// playing the sample from the start for the given length.
nlohmann::json craftedProject (const juce::File& videoFile, int sections, int events, int sampleId, const std::string& length)
{
    // Sections all have the same Start marker with an empty score time.
    nlohmann::json list = nlohmann::json::array();

    for (int i = 0; i < sections; ++i)
        list.push_back ({ { "timeMarker", { { "type", "Start" }, { "scoreTime", "" }, { "usesTheme", false } } } });

    nlohmann::json eventList = nlohmann::json::array();

    // Every event uses the same sample and the given length, so one call sets both the count and
    // the kind of events.
    for (int i = 0; i < events; ++i)
        eventList.push_back ({ { "start", "" }, { "length", length }, { "fadeOutTime", "" }, { "audioFileId", sampleId } });

    return { { "packageId", 3 }, { "videoUrl", juce::URL (videoFile).toString (true).toStdString() }, { "sections", list }, { "score", { { "events", eventList } } } };
}

// The same with one part that lists the loop that many times.
nlohmann::json withAPartListing (nlohmann::json document, int loops)
{
    // Replaces any parts with a single one whose loop list holds loops entries of sample 1 and
    // whose loopCount matches.
    document["score"]["parts"] = { { { "currentPartName", "" }, { "eventCount", 0 }, { "eventList", nullptr }, { "loopCount", loops }, { "loopList", std::vector<int> (static_cast<size_t> (loops), 1) }, { "theme", -1 } } };
    return document;
}

TEST_F (ProjectControllerTest, AProjectBeyondWhatTheEditorCanMakeIsRefusedWhateverItsVideo)
{
    openFirstProject();
    player.videoLoaded = false;

    // The editor makes at most 97,396 sections, 11 events each, at most 9 loops a section, none
    // longer than twice its section, and parts of at most 8 loops. Sample 1 is a loop, sample 3 a one-off event. The test's
    // videos are not videos at all: nothing reads them at open.
    struct Case
    {
        const char* name;
        nlohmann::json document;
        bool opens;
    };

    // Opening rows sit on a limit, refused rows go past one. 100,000 exceeds the 97,396 sections.
    // 1,000 loops over 91 sections exceed 91 × 9 = 819, and their lengths exceed twice a section.
    // 20,000 events exceed 605 × 11 = 6,655. 100,000 loops in one part exceed 8. 6,655 events over
    // 605 sections is exactly the most.
    const Case cases[] = {
        { "as many sections as the editor makes", craftedProject (video, 97396, 0, 1, ""), true },
        { "100,000 sections", craftedProject (video, 100000, 0, 1, ""), false },
        { "1,000 overlapping loops of 1,000,000 bars", craftedProject (video, 91, 1000, 1, "1000000.0"), false },
        { "20,000 events", craftedProject (video, 605, 20000, 3, "1.0"), false },
        { "a part listing 100,000 loops", withAPartListing (craftedProject (video, 5, 0, 1, ""), 100000), false },
        { "as many events as 605 sections hold", craftedProject (video, 605, 6655, 3, "1000000.0"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile ("crafted.olvp");
        ASSERT_TRUE (writeProjectFile (file, c.document));
        dialogs.shown.clear();
        player.calls.clear();
        const auto before = projectText();
        const auto history = manager.getHistorySize();

        controller.openUrl (juce::URL (file));
        // Some of these files reach a megabyte, so the open is waited for whichever way it ran.
        waitForTheOpen();

        if (c.opens)
        {
            EXPECT_EQ (dialogs.shown, std::vector<std::string>());
            // Section counts are compared; the long one-off events of the last row do not refuse
            // it.
            EXPECT_EQ (static_cast<size_t> (manager.getSectionCount()), c.document["sections"].size());
            EXPECT_EQ (player.calls, (Calls { "pause", "kept layout", "name", "load keep snapshot" }));
            continue;
        }

        EXPECT_EQ (dialogs.shown, std::vector<std::string> { "could not load" });
        EXPECT_TRUE (projectText() == before) << "the open project stays as it was";
        EXPECT_EQ (manager.getHistorySize(), history);
        EXPECT_EQ (player.calls, Calls());
    }

    // A project within the limits opens over whichever video is picked for it; one beyond them
    // keeps its file naming its own video. A file that lists more than the limits take is refused
    // before the video is looked for: no video would open it.
    const auto file = folder.getChildFile ("crafted.olvp");
    const auto gone = folder.getChildFile ("Clips/gone.mp4");
    using Shown = std::vector<std::string>;

    const struct
    {
        const char* name;
        nlohmann::json document;
        Shown shown;
    } moved[] = {
        { "605 sections", craftedProject (gone, 605, 0, 1, ""), { "missing video", "video chooser" } },
        { "1,000 overlapping loops", craftedProject (gone, 91, 1000, 1, "1000000.0"), { "missing video", "video chooser", "could not load" } },
        { "100,000 sections", craftedProject (gone, 100000, 0, 1, ""), { "could not load" } },
    };

    for (const auto& c : moved)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (writeProjectFile (file, c.document));
        const auto text = file.loadFileAsString();
        dialogs.shown.clear();
        player.calls.clear();
        dialogs.missingVideoAnswers = { true };
        dialogs.videoAnswers = { otherVideo };
        controller.openUrl (juce::URL (file));
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          // Three dialogs for a refusal after the chooser, a
                                          // player call for an open, or the single refusal.
                                          return dialogs.shown.size() == 3 || ! player.calls.empty() || dialogs.shown == Shown { "could not load" };
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_EQ (dialogs.shown, c.shown);

        if (c.shown.back() != "could not load")
        {
            EXPECT_EQ (manager.getSectionCount(), 605);
            EXPECT_EQ (manager.getVideoUrl().toString (true), juce::URL (otherVideo).toString (true));
            continue;
        }

        // A project refused after a video was picked must not be rewritten with that video.
        EXPECT_EQ (file.loadFileAsString(), text) << "the file still names its own video";
    }
}

TEST_F (ProjectControllerTest, ListsBeyondTheLimitsAreRefusedBeforeTheDocumentIsBuiltWhetherArraysOrObjects)
{
    // The files of a crafted project, small: one more entry than the bound in each list, which at
    // a million entries cost many seconds of look-ups when written as an object.
    openFirstProject();
    player.videoLoaded = false;
    using crafted::event;
    using crafted::listOf;
    // A thin wrapper over crafted::partListing, so the case rows read more easily.
    const auto part = [] (const std::string& loops)
    {
        return crafted::partListing (loops);
    };
    const auto samples = std::string ("a part lists more samples than a section takes");
    const auto events = std::string ("more events than its sections hold");

    const struct
    {
        const char* name;
        std::string score;
        std::string refusal;
    } cases[] = {
        { "a loop list of 9, as an array", R"({"parts":[)" + part (listOf (9, "1", false)) + "]}", samples },
        { "a loop list of 9, as an object", R"({"parts":[)" + part (listOf (9, "1", true)) + "]}", samples },
        { "\"parts\" as an object holding that array", R"({"parts":{"only":)" + part (listOf (9, "1", false)) + "}}", samples },
        { "34 events over 3 sections, as an array", R"({"events":)" + listOf (34, event, false) + "}", events },
        { "the same events, as an object", R"({"events":)" + listOf (34, event, true) + "}", events },
    };

    const auto before = projectText();
    const auto limits = projectLimits();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile ("crafted.olvp");
        // Every file has 3 sections and the real video, so only the score can refuse it.
        const auto text = crafted::projectText (c.score, listOf (3, crafted::section, false), juce::URL (video).toString (true).toStdString());
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        // Refused by the count over the text, before the document is parsed or any sample is
        // looked up.
        const auto read = readProjectFile (file, limits);
        EXPECT_EQ (read.outcome, ProjectFileRead::unreadable);
        EXPECT_EQ (read.reason.toStdString(), c.refusal);
        EXPECT_TRUE (read.document.is_null());

        // Captures diagnostic text while it lives; exactly one line, naming the file and the
        // reason, must appear.
        test::DiagnosticCapture diagnostics;
        dialogs.shown.clear();
        controller.openUrl (juce::URL (file));
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_EQ (dialogs.shown, std::vector<std::string> { "could not load" });
        EXPECT_EQ (diagnostics.text(), "Could not open the project " + file.getFullPathName().toStdString() + ": " + c.refusal + "\n");
        EXPECT_EQ (projectText(), before);
        EXPECT_EQ (player.calls, Calls());
    }
}

TEST_F (ProjectControllerTest, TheLargestProjectTheLimitsAllowIsSavedAndOpensAgainAsItWas)
{
    // As many sections as the limits take, one every 2 beats, each with a full part and as many
    // events as a section holds: 8 loops and the theme over the section, cut a fraction of a beat
    // short with a fade, and 2 one-off events.
    controller.setPlayerReady();
    const auto limits = projectLimits();
    manager.setPackageId (3);
    manager.setVideoUrl (juce::URL (video));
    auto& project = manager.getProject();
    project.clearSections();
    auto* loop = library.findSampleById (1);
    auto* crash = library.findSampleById (3);
    // So each section is filled with the part's loops and its theme, plus the part's one-off
    // events, and reaches exactly maxEventsPerSection, as the comment above counts.
    ASSERT_EQ (limits.maxEventsPerSection, limits.maxLoopsPerPart + limits.maxEventsPerPart + 1);

    for (size_t i = 0; i < limits.maxSections; ++i)
    {
        // Section i starts at beat 2 × i, so the sections come in increasing time.
        auto marker = makeTimeMarker (climaxType, "");
        marker->scoreTime = scoreTimeFromBeats (static_cast<int32_t> (2 * i));
        marker->usesTheme = true;

        ScorePart part;
        part.marker = *marker;
        part.theme = loop;
        part.loopList.assign (limits.maxLoopsPerPart, loop);
        part.eventList.assign (limits.maxEventsPerPart, crash);
        part.currentPartName = "climax part " + std::to_string (i);
        part.loopCount = static_cast<int32_t> (limits.maxLoopsPerPart);
        part.eventCount = static_cast<int32_t> (limits.maxEventsPerPart);

        for (size_t e = 0; e < limits.maxEventsPerSection; ++e)
        {
            // The first maxLoopsPerPart + 1 events are loops (the part's loops and the theme); the
            // rest are one-off events of sample 3.
            const bool isLoop = e < limits.maxLoopsPerPart + 1;
            // Loop lengths fall by 1/64 of a beat per event, so each loop is a little shorter than
            // the one before. For e = 8, the fraction is the first value less 0.125; one-off
            // events have a zero fraction.
            const ScoreTime length { 0, 1, isLoop ? 0.75002267573696146 - static_cast<double> (e) / 64.0 : 0.0 };
            project.score.events.push_back ({ marker->scoreTime, length, isLoop ? loop : crash, { 0, 0, isLoop ? 0.125 : 0.0 } });
        }

        project.score.parts.push_back (std::move (part));
        project.sections.push_back (std::move (marker)); // in order already
    }

    // The project sits on the limits, not past them, so the saved file must open again.
    ASSERT_TRUE (checkProjectLimits (project, limits).wasOk());
    // Copies taken before the save, to compare with what the reopened file gives back.
    const auto saved = project.score.events;
    const auto sections = toCompactText (project.toJson()["sections"]);

    const auto file = folder.getChildFile ("largest.olvp");
    ASSERT_TRUE (controller.saveToUrl (juce::URL (file)));
    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
    // The file is over 16 MiB yet within maxProjectFileBytes, so the byte limit leaves room for
    // the largest valid project.
    EXPECT_GT (file.getSize(), 16 * 1024 * 1024) << "more than a file of the old size cap holds";
    EXPECT_LE (file.getSize(), maxProjectFileBytes (limits));

    // Emptied first, so matching data after the reopen can only have come from the file.
    manager.reset();
    controller.openProject (juce::URL (file));
    waitForTheOpen();
    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
    ASSERT_EQ (static_cast<size_t> (manager.getSectionCount()), limits.maxSections);
    EXPECT_EQ (toCompactText (manager.toJson()["sections"]), sections);
    const auto& reopened = manager.getScore()->events;
    ASSERT_EQ (reopened.size(), saved.size());
    size_t differing = 0;

    for (size_t i = 0; i < saved.size(); ++i)
    {
        const auto& a = saved[i];
        const auto& b = reopened[i];
        // Fractions are compared by exact double equality, so any rounding through the file's text
        // counts as a difference.
        const auto same = [] (const ScoreTime& x, const ScoreTime& y)
        {
            return x.bar == y.bar && x.beat == y.beat && x.fraction == y.fraction;
        };

        if (! same (a.start, b.start) || ! same (a.length, b.length) || ! same (a.fadeOutTime, b.fadeOutTime) || a.sample != b.sample)
            ++differing;
    }

    EXPECT_EQ (differing, 0u);
    // One part per section must come back.
    EXPECT_EQ (manager.getScore()->parts.size(), limits.maxSections);
}

TEST_F (ProjectControllerTest, AProjectThatWouldNotOpenAgainIsNotSavedAndTheFileStaysAsItWas)
{
    openFirstProject();
    const auto limits = projectLimits();
    const auto file = folder.getChildFile ("kept.olvp");
    ASSERT_TRUE (controller.saveToUrl (juce::URL (file)));
    const auto kept = file.loadFileAsString();
    // The kept file must read as loaded, so the later unchanged-file checks compare against a
    // valid project.
    ASSERT_EQ (readProjectFile (file, limits).outcome, ProjectFileRead::loaded);

    const struct
    {
        const char* name;
        std::function<void (Project&)> edit;
        const char* reason;
    } cases[] = {
        { "one section more than the limits take", [&limits] (Project& p)
          {
              // Pushes until the count is maxSections + 1, one past the limit.
              while (p.sections.size() <= limits.maxSections)
                  p.sections.push_back (makeTimeMarker (startType, ""));
          },
          "more sections than the editor makes" },
        { "more parts than sections", [] (Project& p)
          {
              // Resizing adds one more part than there are sections.
              p.score.parts.resize (p.sections.size() + 1);
          },
          "more parts than sections" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A copy to restore at the end of each case, so every case starts from the same project.
        const auto undo = manager.getProject();
        c.edit (manager.getProject());
        dialogs.shown.clear();
        test::DiagnosticCapture diagnostics;

        // Save refuses a project whose file would not open again: a "too large" box, the reason, a
        // diagnostic line, and the old file kept.
        EXPECT_FALSE (controller.saveToUrl (juce::URL (file)));
        EXPECT_EQ (dialogs.shown, std::vector<std::string> { "too large " + file.getFullPathName().toStdString() });
        EXPECT_EQ (dialogs.tooLargeReasons.back(), c.reason);
        EXPECT_EQ (diagnostics.text(), "Did not save the project to " + file.getFullPathName().toStdString() + ": it would not open again: " + c.reason + "\n");
        EXPECT_EQ (file.loadFileAsString(), kept);
        manager.getProject() = undo;
    }
}

TEST_F (ProjectControllerTest, RetrievingAMissingVideoRewritesOnlyTheVideoAndOpensTheProject)
{
    controller.setPlayerReady();
    SectionSettingsManager source { &library };
    source.setPackageId (3);
    source.setVideoUrl (juce::URL (folder.getChildFile ("Moved/spot.mp4")));
    auto document = source.toJson();
    // A member a project never has, to check that the rewrite keeps it.
    document["extra"] = { { "kept", true } };
    const auto file = folder.getChildFile ("moved.olvp");
    ASSERT_TRUE (writeProjectFile (file, document));

    dialogs.missingVideoAnswers = { true };
    dialogs.videoAnswers = { otherVideo };
    controller.openProject (juce::URL (file));
    // Pumps until the player receives its first call, when the project has opened over the picked
    // video.
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return ! player.calls.empty();
                                  }));

    EXPECT_EQ (dialogs.shown, (std::vector<std::string> { "missing video", "video chooser" }));
    const auto reread = readProjectFile (file, projectLimits());
    ASSERT_EQ (reread.outcome, ProjectFileRead::loaded);
    auto expected = document;
    expected["videoUrl"] = juce::URL (otherVideo).toString (true).toStdString();
    // The reread file must equal the written one with only videoUrl replaced, unknown member
    // included.
    EXPECT_EQ (reread.document, expected);
    EXPECT_EQ (manager.getVideoUrl().toString (true), juce::URL (otherVideo).toString (true));
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (file).toString (true));
    EXPECT_EQ (player.calls, (Calls { "pause", "kept layout", "name", "load keep snapshot" }));
}

TEST_F (ProjectControllerTest, RetrievingTheVideoOfANestedProjectKeepsEveryMemberAsItWasAndDeeperNestingIsRefused)
{
    // A member this version does not know, under the top level: nested as deep as the writer
    // nests, the rewrite keeps it, as it keeps every member it does not know. One level deeper,
    // or 100,000 levels deeper (200 KB), no editor wrote the file: it is refused unchanged.
    controller.setPlayerReady();
    // levels opening brackets, then levels closing ones, so 3 gives "[[[]]]".
    const auto nested = [] (size_t levels)
    {
        return std::string (levels, '[') + std::string (levels, ']');
    };

    const struct
    {
        const char* what;
        std::string member;
        bool opens;
    } cases[] = {
        { "as deep as the writer nests", nested (deepestProjectNesting - 1), true },
        { "one level deeper", nested (deepestProjectNesting), false },
        { "100,000 levels deep", nested (100000), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SectionSettingsManager source { &library };
        source.setPackageId (3);
        source.setVideoUrl (juce::URL (folder.getChildFile ("Moved/spot.mp4")));
        const auto withNested = [&c] (const std::string& text)
        {
            // Drops the leading brace of the compact text and puts "extra" first, which matches
            // the key order the compact text uses.
            return R"({"extra":)" + c.member + "," + text.substr (1); // "extra" sorts before every other key
        };
        const auto file = folder.getChildFile ("nested.olvp");
        const auto before = withNested (toCompactText (source.toJson()));
        ASSERT_TRUE (file.replaceWithData (before.data(), before.size()));

        dialogs.shown.clear();
        player.calls.clear();
        dialogs.missingVideoAnswers = { true };
        dialogs.videoAnswers = { otherVideo };
        controller.openProject (juce::URL (file));
        ASSERT_TRUE (test::pumpUntil ([this, &c]
                                      {
                                          // An opening case ends with a player call; a refused one
                                          // with its dialog.
                                          return c.opens ? ! player.calls.empty() : ! dialogs.shown.empty();
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());

        if (! c.opens)
        {
            EXPECT_EQ (dialogs.shown, (std::vector<std::string> { "could not load" }));
            // Byte for byte: a refused file is not rewritten.
            EXPECT_TRUE (file.loadFileAsString().toStdString() == before);
            EXPECT_EQ (player.calls, Calls());
            continue;
        }

        source.setVideoUrl (juce::URL (otherVideo));
        const auto after = file.loadFileAsString().toStdString();
        // Sizes first, for a short message on a mismatch; then the whole text, showing the rewrite
        // kept the deep member.
        EXPECT_EQ (after.size(), withNested (toCompactText (source.toJson())).size());
        EXPECT_TRUE (after == withNested (toCompactText (source.toJson())));
        EXPECT_EQ (dialogs.shown, (std::vector<std::string> { "missing video", "video chooser" }));
        EXPECT_EQ (manager.getVideoUrl().toString (true), juce::URL (otherVideo).toString (true));
        EXPECT_EQ (player.calls, (Calls { "pause", "kept layout", "name", "load keep snapshot" }));
    }
}

TEST_F (ProjectControllerTest, CancellingTheMissingVideoBoxOrItsChooserChangesNothing)
{
    controller.setPlayerReady();
    const auto file = writeProject ("gonevideo.olvp", folder.getChildFile ("Clips/gone.mp4"));
    const auto text = file.loadFileAsString();

    // The first open declines the box; the second accepts it but cancels the chooser (an empty
    // file). That makes three dialogs and no change.
    dialogs.missingVideoAnswers = { false, true };
    dialogs.videoAnswers = { juce::File() };
    controller.openProject (juce::URL (file));
    controller.openProject (juce::URL (file));
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return dialogs.shown.size() == 3;
                                  }));
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_EQ (dialogs.shown, (std::vector<std::string> { "missing video", "missing video", "video chooser" }));
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (player.calls, Calls());
    // Neither open succeeded, so none was added to recent projects.
    EXPECT_TRUE (settings.getRecentProjects().isEmpty());
}

TEST_F (ProjectControllerTest, AProjectAskedForBeforeThePlayerIsReadyOpensWhenItIs)
{
    const auto older = writeProject ("older.olvp", video);
    const auto newer = writeProject ("newer.olvp", otherVideo);

    // Both come before the player is ready, so each is held and the later replaces the earlier as
    // the pending URL.
    controller.openProject (juce::URL (older));
    controller.openUrl (juce::URL (newer));
    EXPECT_EQ (player.calls, Calls());
    EXPECT_EQ (controller.getPendingProjectUrl().toString (true), juce::URL (newer).toString (true));

    // Opens the pending project at once and clears it: newer.olvp with its own video.
    controller.setPlayerReady();

    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (newer).toString (true));
    EXPECT_EQ (manager.getVideoUrl().toString (true), juce::URL (otherVideo).toString (true));
    EXPECT_EQ (controller.getPendingProjectUrl().toString (true), juce::URL().toString (true));
    EXPECT_EQ (player.calls, (Calls { "pause", "kept layout", "name", "load keep snapshot" }));
}

TEST_F (ProjectControllerTest, OpeningFromTheMenuAsksFirstOnlyWhenAVideoIsLoaded)
{
    openFirstProject();
    const auto second = writeProject ("second.olvp", otherVideo);

    // A video is loaded, so opening asks first; Cancel keeps the first project current.
    dialogs.questionAnswers = { ShellDialogs::cancelAnswer };
    controller.openUrl (juce::URL (second));
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (dialogs.shown, std::vector<std::string> { "question" });
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (first).toString (true));

    dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };
    controller.openUrl (juce::URL (second));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return controller.getCurrentProjectUrl().toString (true) == juce::URL (second).toString (true);
                                  }));

    player.videoLoaded = false;
    dialogs.shown.clear();
    // No video: no question, and the small file opens inline, so the check just after needs no
    // pumping.
    controller.openUrl (juce::URL (first));
    EXPECT_EQ (dialogs.shown, std::vector<std::string>());
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (first).toString (true));
}

TEST_F (ProjectControllerTest, SaveAsProposesTheVideosNameThenSaveWritesToTheSameFile)
{
    controller.setPlayerReady();
    manager.setPackageId (3);
    manager.setVideoUrl (juce::URL (video));
    const auto target = folder.getChildFile ("Saved/spot.final.olvp");
    // The chooser's scripted answer; the proposed path is what the dialog records.
    dialogs.saveAnswers = { target };
    bool saved = false;

    controller.saveOrSaveAs ([&] (bool ok)
                             {
                                 saved = ok;
                             },
                             true);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return saved;
                                  }));

    // Only the last extension is replaced: "spot.final.mp4" becomes "spot.final.olvp", in the
    // project chooser's folder.
    EXPECT_EQ (dialogs.shown, std::vector<std::string> { "save chooser " + projectChooserFolder().getChildFile ("spot.final.olvp").getFullPathName().toStdString() });
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (target).toString (true));
    EXPECT_EQ (settings.getRecentProjects()[0], juce::URL (target).toString (true));
    EXPECT_EQ (target.loadFileAsString().toStdString(), projectText());

    manager.setPackageId (4);
    saved = false;
    controller.saveOrSaveAs ([&] (bool ok)
                             {
                                 saved = ok;
                             },
                             true);
    // A project with a current file is saved straight to it: the callback ran before any pump,
    // with no second chooser.
    EXPECT_TRUE (saved);
    EXPECT_EQ (dialogs.shown.size(), 1u) << "no second chooser";
    EXPECT_EQ (target.loadFileAsString().toStdString(), projectText());

    // No temporary file is left beside it.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (ProjectControllerTest, SaveAsFromTheQuestionKeepsTheCurrentFileAndWithoutAVideoDoesNothing)
{
    controller.setPlayerReady();
    bool called = false;
    // Without a video there is nothing to save: no chooser and no callback, even after posted
    // messages.
    controller.saveAs ([&] (bool)
                       {
                           called = true;
                       },
                       true);
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_FALSE (called);
    EXPECT_TRUE (dialogs.shown.empty());

    manager.setVideoUrl (juce::URL (video));
    const auto target = folder.getChildFile ("copy.olvp");
    // The first saveAs gets the copy; the second gets an empty file, as a cancelled chooser gives.
    dialogs.saveAnswers = { target, juce::File() };
    std::vector<bool> results;
    controller.saveAs ([&] (bool ok)
                       {
                           results.push_back (ok);
                       },
                       false);
    controller.saveAs ([&] (bool ok)
                       {
                           results.push_back (ok);
                       },
                       true);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return results.size() == 2;
                                  }));

    EXPECT_EQ (results, (std::vector<bool> { true, false }));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL().toString (true));
    EXPECT_EQ (settings.getRecentProjects(), juce::StringArray (juce::URL (target).toString (true)));
}

TEST_F (ProjectControllerTest, SaveAsAddsTheExtensionToATypedNameAndAsksBeforeReplacingTheFileItNames)
{
    controller.setPlayerReady();
    manager.setPackageId (3);
    manager.setVideoUrl (juce::URL (video));
    const auto saved = folder.getChildFile ("Saved");
    ASSERT_TRUE (saved.createDirectory());
    const auto existing = saved.getChildFile ("holiday.olvp");

    struct Case
    {
        const char* name;
        juce::File chosen;
        std::deque<bool> replaceAnswers;
        juce::File written; // juce::File() when nothing is
        bool asked;
    };

    // The extension is added only to a name with none. "spot" becomes "spot.olvp", and "holiday"
    // becomes the existing "holiday.olvp", so the user is asked. A file chosen as it stands, or
    // "holiday.v2", is taken without asking.
    const Case cases[] = {
        { "a new name without an extension", saved.getChildFile ("spot"), {}, saved.getChildFile ("spot.olvp"), false },
        { "a typed name over an existing file, Cancel", saved.getChildFile ("holiday"), { false }, juce::File(), true },
        { "a typed name over an existing file, Overwrite", saved.getChildFile ("holiday"), { true }, existing, true },
        { "an existing file chosen as it stands", existing, {}, existing, false },
        { "a name with another extension stands", saved.getChildFile ("holiday.v2"), {}, saved.getChildFile ("holiday.v2"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reset each case, so every case starts with the same existing file and no spot.olvp.
        ASSERT_TRUE (existing.replaceWithText ("the old project"));
        saved.getChildFile ("spot.olvp").deleteFile();
        dialogs.shown.clear();
        dialogs.saveAnswers = { c.chosen };
        dialogs.replaceAnswers = c.replaceAnswers;
        std::vector<bool> results;

        controller.saveAs ([&] (bool ok)
                           {
                               results.push_back (ok);
                           },
                           true);
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return ! results.empty();
                                      }));

        // Asked means a second dialog that names the existing file.
        const bool asked = dialogs.shown.size() == 2 && dialogs.shown[1] == "replace " + existing.getFullPathName().toStdString();
        EXPECT_EQ (asked, c.asked);
        EXPECT_EQ (dialogs.shown.size(), c.asked ? 2u : 1u);
        EXPECT_EQ (results, std::vector<bool> { c.written != juce::File() });
        // The bare typed names are never created.
        EXPECT_FALSE (saved.getChildFile ("spot").exists());
        EXPECT_FALSE (saved.getChildFile ("holiday").exists());

        if (c.written == juce::File())
        {
            EXPECT_EQ (existing.loadFileAsString(), "the old project");
            continue;
        }

        EXPECT_EQ (c.written.loadFileAsString().toStdString(), projectText());
        EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL (c.written).toString (true));
        EXPECT_EQ (settings.getRecentProjects()[0], juce::URL (c.written).toString (true));
    }
}

TEST_F (ProjectControllerTest, AFailedSaveShowsTheBoxKeepsTheOldFileAndCancelsTheQuit)
{
    openFirstProject();
    const auto oldText = first.loadFileAsString();
    const auto recentBefore = settings.getRecentProjects();
    // Read-only, so the save to it fails; the package change below gives something to save.
    ASSERT_EQ (::chmod (first.getFullPathName().toRawUTF8(), 0444), 0);
    manager.setPackageId (4);

    dialogs.questionAnswers = { ShellDialogs::saveAnswer };
    int quits = 0;
    controller.checkUnsavedChanges ([&] (bool ok)
                                    {
                                        quits += ok ? 1 : 0;
                                    });
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return dialogs.shown.size() == 2;
                                  }));
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_EQ (dialogs.shown, (std::vector<std::string> { "question", "save failed " + first.getFullPathName().toStdString() }));
    // A failed save must not let the quit go ahead.
    EXPECT_EQ (quits, 0);
    EXPECT_EQ (first.loadFileAsString(), oldText);
    EXPECT_EQ (settings.getRecentProjects(), recentBefore);

    // A folder that cannot be made fails the same way, leaving nothing behind.
    const auto plainFile = folder.getChildFile ("plain.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("a file, not a folder"));
    dialogs.shown.clear();
    // Its folder would be a regular file, so it cannot be created.
    EXPECT_FALSE (controller.saveToUrl (juce::URL (plainFile.getChildFile ("x.olvp"))));
    EXPECT_EQ (dialogs.shown, std::vector<std::string> { "save failed " + plainFile.getChildFile ("x.olvp").getFullPathName().toStdString() });
    EXPECT_EQ (plainFile.loadFileAsString(), "a file, not a folder");
    EXPECT_EQ (settings.getRecentProjects(), recentBefore);

    // And a folder that may not be written to, for a user who is refused there.
    const auto lockedFolder = folder.getChildFile ("Locked");
    ASSERT_TRUE (lockedFolder.createDirectory());
    ASSERT_EQ (::chmod (lockedFolder.getFullPathName().toRawUTF8(), 0555), 0);

    // Only tested when the folder really refuses writes; a user the permissions do not bind could
    // create files there.
    if (! lockedFolder.getChildFile ("probe").create().wasOk())
    {
        EXPECT_FALSE (controller.saveToUrl (juce::URL (lockedFolder.getChildFile ("x.olvp"))));
        EXPECT_EQ (lockedFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    }

    ::chmod (lockedFolder.getFullPathName().toRawUTF8(), 0700);
}

mode_t modeOf (const juce::File& file)
{
    struct stat info
    {};
    // stat follows links, so this gives the target's bits, including the set-id and sticky ones,
    // or 0 when stat fails.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    // Lists one level, hidden entries included, since no flag drops them.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    // Case-sensitive sort, so listings compare in a stable order.
    names.sort (false);
    return names;
}

TEST_F (ProjectControllerTest, SavingThroughLinksReplacesTheFileTheyNameAndKeepsItsPermissions)
{
    const auto real = writeProject ("Real/spot.olvp", video);
    const auto link = folder.getChildFile ("link.olvp");
    const auto linkToLink = folder.getChildFile ("Links/again.olvp");
    ASSERT_TRUE (linkToLink.getParentDirectory().createDirectory());
    // A relative target, resolved against the link's own folder; linkToLink points at link by
    // absolute path, a chain of two.
    ASSERT_EQ (::symlink ("Real/spot.olvp", link.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (link.getFullPathName().toRawUTF8(), linkToLink.getFullPathName().toRawUTF8()), 0);
    manager.setPackageId (4);
    manager.setVideoUrl (juce::URL (otherVideo));

    for (const auto& through : { link, linkToLink })
    {
        SCOPED_TRACE (through.getFullPathName());
        ASSERT_TRUE (real.replaceWithText ("the old project"));
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE (controller.saveToUrl (juce::URL (through)));

        EXPECT_EQ (real.loadFileAsString().toStdString(), projectText());
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (linkToLink.isSymbolicLink());
        // The links keep their exact targets: saving replaced the file they name, not the links.
        EXPECT_EQ (link.getNativeLinkedTarget(), "Real/spot.olvp");
        EXPECT_EQ (linkToLink.getNativeLinkedTarget(), link.getFullPathName());
        EXPECT_EQ (modeOf (real), 0600u);
        // The real folder holds only the target afterwards.
        EXPECT_EQ (namesIn (real.getParentDirectory()), juce::StringArray ("spot.olvp")) << "no temporary is left";
    }

    // A plain file keeps its own bits too; a new one gets the usual ones under the umask.
    const auto plain = folder.getChildFile ("plain.olvp");

    // Group and other bits vary, to show each mode is kept as it was, not reset to a default.
    for (const mode_t mode : { 0600u, 0640u, 0604u, 0664u })
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (plain.replaceWithText ("old"));
        ASSERT_EQ (::chmod (plain.getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_TRUE (controller.saveToUrl (juce::URL (plain)));
        EXPECT_EQ (plain.loadFileAsString().toStdString(), projectText());
        EXPECT_EQ (modeOf (plain), mode);
    }

    // umask can only be read by setting it, so it is set to 0 and the old value put back at once.
    const auto mask = ::umask (0);
    ::umask (mask);
    const auto fresh = folder.getChildFile ("New/fresh.olvp");
    ASSERT_TRUE (controller.saveToUrl (juce::URL (fresh)));
    // A new file gets 0666 under the umask: with a mask of 022, 0644.
    EXPECT_EQ (modeOf (fresh), 0666u & ~mask);
}

// Beside the project, files of the user's named as temporaries of its saves (by this version or
// earlier ones) and of every kind: a plain file, a hard link to a precious file, a symbolic link,
// a FIFO, a folder, another user's file. Saves remove none of them, nor change any.
TEST_F (ProjectControllerTest, ASaveRemovesNoFileItDidNotMakeWhateverItsNameOrKind)
{
    const auto target = folder.getChildFile ("Saved/proj.olvp");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("the old project"));
    const auto precious = target.getSiblingFile ("precious.dat");
    ASSERT_TRUE (precious.replaceWithText ("precious"));
    const auto pathOf = [&target] (const juce::String& name)
    {
        return target.getSiblingFile (name).getFullPathName().toStdString();
    };

    // The fixed name an earlier version's saves of this target used.
    const auto earlierFixedName = ".orlavo-save-" + juce::String::toHexString (static_cast<juce::int64> (target.getFileName().hashCode64())).paddedLeft ('0', 16) + ".tmp";

    struct Case
    {
        juce::String name;
        mode_t kind;
        std::function<bool (const std::string&)> make;
        const char* text; // what a regular file holds; nullptr for others
    };

    const auto plain = [] (const char* text)
    {
        return [text] (const std::string& path)
        {
            return juce::File (path).replaceWithText (text);
        };
    };

    // Each entry named as a save temporary has a kind that a careless cleanup could remove, follow
    // or write through.
    const Case cases[] = {
        { ".proj_tempcafe.olvp", S_IFREG, plain ("the user's"), "the user's" },
        { ".proj_tempbeef.olvp", S_IFREG, [&] (const std::string& path)
          {
              return ::link (precious.getFullPathName().toRawUTF8(), path.c_str()) == 0;
          },
          "precious" },
        { ".proj_temp1.olvp", S_IFLNK, [&] (const std::string& path)
          {
              return ::symlink (precious.getFullPathName().toRawUTF8(), path.c_str()) == 0;
          },
          nullptr },
        { ".proj_temp2.olvp", S_IFIFO, [] (const std::string& path)
          {
              return ::mkfifo (path.c_str(), 0600) == 0;
          },
          nullptr },
        { ".proj_temp3.olvp", S_IFDIR, [] (const std::string& path)
          {
              return ::mkdir (path.c_str(), 0700) == 0;
          },
          nullptr },
        { ".proj_tempc0ffee.olvp", S_IFREG, [] (const std::string& path)
          {
              // Another user's where this test may give it away (as root); the user's own otherwise.
              if (! juce::File (path).replaceWithText ("another user's"))
                  return false;

              // As root, the file is handed to another user; otherwise it stays the test user's.
              if (::geteuid() == 0)
                  return ::chown (path.c_str(), 65534, 65534) == 0;

              return true;
          },
          "another user's" },
        { earlierFixedName, S_IFREG, plain (R"({"packageId":3,"vid)"), R"({"packageId":3,"vid)" },
        { ".orlavo-save-0000cafe.tmp", S_IFREG, plain ("named as this version names them"), "named as this version names them" },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (c.make (pathOf (c.name))) << c.name;

    // The full listing before the saves, to compare after.
    const auto before = namesIn (target.getParentDirectory()).joinIntoString ("|");

    // Two saves: the second finds beside the target whatever the first left.
    for (int save = 0; save < 2; ++save)
    {
        ASSERT_TRUE (controller.saveToUrl (juce::URL (target)));
        EXPECT_EQ (target.loadFileAsString().toStdString(), projectText());
    }

    EXPECT_EQ (namesIn (target.getParentDirectory()).joinIntoString ("|"), before);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        struct stat info
        {};
        // lstat, so links and FIFOs are examined themselves, not what they point to.
        ASSERT_EQ (::lstat (pathOf (c.name).c_str(), &info), 0);
        EXPECT_EQ (info.st_mode & S_IFMT, c.kind);

        if (c.text != nullptr)
        {
            EXPECT_EQ (juce::File (pathOf (c.name)).loadFileAsString(), c.text);
        }
    }

    struct stat info
    {};
    ASSERT_EQ (::stat (precious.getFullPathName().toRawUTF8(), &info), 0);
    // A count of 2 shows the hard link beside the target was neither removed nor replaced.
    EXPECT_EQ (info.st_nlink, 2u) << "the hard link to the precious file";
    EXPECT_EQ (precious.loadFileAsString(), "precious");
}

TEST_F (ProjectControllerTest, TheQuitGateAsksOnlyWhileThePlayerShowsAVideo)
{
    struct Case
    {
        const char* name;
        bool showing;
        bool videoLoaded;
        std::deque<int> answers;
        std::deque<juce::File> saveAnswers;
        bool hasCurrentFile;
        std::vector<bool> outcome;
        bool asked;
    };

    const auto saveTarget = folder.getChildFile ("quit.olvp");
    // Only a player showing a loaded video asks. Cancel and a cancelled Save As chooser stop the
    // quit; Don't Save and a save that succeeds let it go ahead.
    const Case cases[] = {
        { "login or onboarding page", false, false, {}, {}, false, { true }, false },
        { "player without a video", true, false, {}, {}, false, { true }, false },
        { "Cancel", true, true, { ShellDialogs::cancelAnswer }, {}, false, { false }, true },
        { "Don't Save", true, true, { ShellDialogs::dontSaveAnswer }, {}, false, { true }, true },
        { "Save to the current file", true, true, { ShellDialogs::saveAnswer }, {}, true, { true }, true },
        { "Save As, a file chosen", true, true, { ShellDialogs::saveAnswer }, { saveTarget }, false, { true }, true },
        { "Save As, chooser cancelled", true, true, { ShellDialogs::saveAnswer }, { juce::File() }, false, { false }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case has its own manager, player and dialogs, so answers never carry between cases;
        // the video URL gives Save As something to save.
        SectionSettingsManager caseManager { &library };
        caseManager.setVideoUrl (juce::URL (video));
        RecordingPlayer casePlayer;
        casePlayer.showing = c.showing;
        casePlayer.videoLoaded = c.videoLoaded;
        test::ScriptedShellDialogs caseDialogs;
        caseDialogs.questionAnswers = c.answers;
        caseDialogs.saveAnswers = c.saveAnswers;
        ProjectController gate { caseManager, library, settings, casePlayer, caseDialogs };
        gate.setPlayerReady();

        if (c.hasCurrentFile)
        {
            // A current file, so Save writes to it without a chooser.
            gate.openProject (juce::URL (writeProject ("current.olvp", video)));
            ASSERT_NE (gate.getCurrentProjectUrl().toString (true), juce::URL().toString (true));
        }

        std::vector<bool> outcome;
        gate.checkUnsavedChanges ([&] (bool ok)
                                  {
                                      outcome.push_back (ok);
                                  });

        if (! c.asked)
        {
            // Without a question, the answer comes before any message is delivered.
            EXPECT_EQ (outcome, c.outcome) << "answered at once";
        }

        // Two rounds of delivery, for the posted answer and any save step it leads to.
        ASSERT_TRUE (test::deliverPostedMessages());
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_EQ (outcome, c.outcome);
        EXPECT_EQ (! caseDialogs.shown.empty() && caseDialogs.shown[0] == "question", c.asked);
    }

    // The Save As case with a chosen file wrote it.
    EXPECT_TRUE (saveTarget.existsAsFile());
}

TEST_F (ProjectControllerTest, OnlyOneQuestionShowsAtATime)
{
    controller.setPlayerReady();
    player.videoLoaded = true;
    std::vector<std::string> outcomes;
    const auto record = [&outcomes] (const char* who)
    {
        return [&outcomes, who] (bool ok)
        {
            outcomes.push_back (std::string (who) + (ok ? " goes on" : " stops"));
        };
    };

    // The window's close button twice, then Open Project, while the first question shows.
    dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };
    controller.checkUnsavedChanges (record ("first close"));
    controller.checkUnsavedChanges (record ("second close"));
    controller.askToSaveChanges (record ("open"));
    // Only one question shows while the first is open.
    EXPECT_EQ (dialogs.shown, std::vector<std::string> { "question" });

    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return outcomes.size() == 3;
                                  }));
    // The requests that came while the question showed are stopped first, latest first, before the
    // first request receives the scripted answer and goes on.
    EXPECT_EQ (outcomes, (std::vector<std::string> { "open stops", "second close stops", "first close goes on" }));

    // Once answered, the next action asks again.
    controller.checkUnsavedChanges (record ("third close"));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return outcomes.size() == 4;
                                  }));
    EXPECT_EQ (dialogs.shown, (std::vector<std::string> { "question", "question" }));
    EXPECT_EQ (outcomes.back(), "third close stops");
}

TEST_F (ProjectControllerTest, NoAnswerReachesAControllerThatHasGone)
{
    auto gone = std::make_unique<ProjectController> (manager, library, settings, player, dialogs);
    gone->setPlayerReady();
    player.videoLoaded = true;
    bool called = false;
    dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };
    gone->checkUnsavedChanges ([&] (bool)
                               {
                                   called = true;
                               });
    // Destroyed before its posted question is answered: the callback must never run.
    gone = nullptr;
    ASSERT_TRUE (test::deliverPostedMessages());
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_FALSE (called);
}

TEST_F (ProjectControllerTest, NewProjectAlwaysAsksThenStartsAfreshWithTheFirstAudioUniverse)
{
    openFirstProject();
    // Package 4 made current, so the reset to package 3 below is visible.
    library.setCurrentPackage (library.findPackageById (4));
    player.videoLoaded = false;

    // New Project asks even without a video; Cancel leaves everything, "Don't Save" starts afresh.
    dialogs.questionAnswers = { ShellDialogs::cancelAnswer, ShellDialogs::dontSaveAnswer };
    controller.newProject();
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (dialogs.shown, std::vector<std::string> { "question" }) << "asked even without a video";
    EXPECT_EQ (player.calls, Calls());

    controller.newProject();
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return ! player.calls.empty();
                                  }));

    EXPECT_EQ (player.calls, (Calls { "pause", "fresh layout", "name", "load fresh snapshot" }));
    EXPECT_EQ (controller.getCurrentProjectUrl().toString (true), juce::URL().toString (true));
    EXPECT_EQ (manager.getHistorySize(), 0u);
    EXPECT_EQ (manager.getVideoUrl().toString (true), juce::URL().toString (true));
    // Package 3 is the package the test expects a new project to start in.
    EXPECT_EQ (library.getCurrentPackage()->id, 3);
    EXPECT_EQ (manager.getPackageId(), 3);
}

TEST_F (ProjectControllerTest, NewProjectWithoutAnyAudioUniverseMakesNoneCurrent)
{
    AssetLibrary empty;
    SectionSettingsManager emptyManager { &empty };
    ProjectController bare { emptyManager, empty, settings, player, dialogs };
    dialogs.questionAnswers = { ShellDialogs::dontSaveAnswer };

    bare.newProject();
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return ! player.calls.empty();
                                  }));

    EXPECT_EQ (empty.getCurrentPackage(), nullptr);
    // An empty library gives no current package, and the manager's package id stays -1.
    EXPECT_EQ (emptyManager.getPackageId(), -1);
    EXPECT_EQ (player.calls, (Calls { "pause", "fresh layout", "name", "load fresh snapshot" }));
}

TEST_F (ProjectControllerTest, UndoAndRedoRenderTheRestoredCopyOnlyWhenThereIsOne)
{
    controller.setPlayerReady();
    manager.setPackageId (3);
    manager.snapshot();

    // With one history entry, undo and redo have nothing to restore, so the player receives no
    // call at all.
    controller.undo();
    controller.redo();
    EXPECT_EQ (player.calls, Calls()) << "one copy: nothing at all, not even a pause";

    manager.setPackageId (4);
    manager.snapshot();
    controller.undo();
    EXPECT_EQ (manager.getPackageId(), 3);
    controller.redo();
    EXPECT_EQ (manager.getPackageId(), 4);
    // Each real undo or redo renders the restored copy with pause, name and load keep; undo and
    // redo move through the history without adding entries, so its size stays 2.
    EXPECT_EQ (player.calls, (Calls { "pause", "name", "load keep", "pause", "name", "load keep" }));
    EXPECT_EQ (manager.getHistorySize(), 2u);
}
} // namespace
} // namespace orlavo

namespace orlavo
{
namespace
{
TEST_F (ProjectControllerTest, VideoAddressesOfAMegabyteOpenAsTheirFileWithoutTheFrameworksParsing)
{
    // Shapes whose parsing by juce::URL costs the square of their length: minutes for a megabyte.
    const auto written = juce::URL (video).toString (true);
    const auto folderAddress = juce::URL (video.getParentDirectory()).toString (true);
    const auto repeated = [] (const char* piece, int count)
    {
        return juce::String::repeatedString (piece, count);
    };
    // 1 << 20 is 1,048,576 characters. "=&" is repeated 524,288 times and "%41" 349,525 times, so
    // every address is about a megabyte.
    const auto megabyte = 1 << 20;
    const struct
    {
        const char* name;
        juce::String address;
        bool opens; // else the video is missing
    } rows[] = {
        { "a query of ampersands", written + "?" + repeated ("&", megabyte), true },
        { "a query of empty names and values", written + "?" + repeated ("=&", megabyte / 2), true },
        { "a fragment of escapes", written + "#" + repeated ("%41", megabyte / 3), true },
        { "a file name of escapes", folderAddress + "/" + repeated ("%26", megabyte / 3), false },
        { "a scheme of letters", repeated ("f", megabyte), false },
    };

    controller.setPlayerReady();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        dialogs.shown.clear();
        player.calls.clear();

        SectionSettingsManager source { &library };
        source.setPackageId (3);
        auto document = source.toJson();
        document["videoUrl"] = row.address.toStdString();
        const auto file = folder.getChildFile ("long-address.olvp");
        ASSERT_TRUE (writeProjectFile (file, document));
        // Close to a megabyte, so the file takes the path of a large one.
        ASSERT_GT (file.getSize(), megabyte - 1024);

        controller.openProject (juce::URL (file));
        waitForTheOpen();

        if (row.opens)
        {
            EXPECT_EQ (dialogs.shown, std::vector<std::string>());
            EXPECT_EQ (player.calls.back(), "load keep snapshot");

            // The project's video is the file's own address; nothing was taken apart.
            const auto kept = manager.getVideoUrl();
            // The stored address equals the bare file address, with the query dropped and no
            // parameters split out.
            EXPECT_EQ (kept.toString (true), written);
            EXPECT_TRUE (kept.getParameterNames().isEmpty());
        }
        else
        {
            EXPECT_EQ (dialogs.shown, std::vector<std::string> { "missing video" });
        }
    }
}
} // namespace
} // namespace orlavo
