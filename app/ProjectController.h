#pragma once

#include "app/PlayerControls.h"
#include "app/ProjectFile.h"
#include "app/ShellDialogs.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace orlavo
{

class AssetLibrary;
class SectionSettingsManager;
class Settings;

// Moves the project between memory and disk and guards the user's work: open (with the search
// for a missing video), Save, Save As, New Project, undo and redo as the menus ask for them, and
// the unsaved-changes question before quitting, opening and New Project. Changes are not
// tracked: the question comes whenever a video is loaded.
//
// A continuation takes one boolean: true lets the action that asked go on, false means it was
// cancelled (or its save failed).
//
// Nothing changes unless it succeeds: an open reads, checks and loads the whole file before the
// URL, the history, playback and the recent projects follow; a save writes the whole file before
// the recent projects list it.
//
// Everything runs on the message thread, except the reading of a large project file: from
// offThreadOpenBytes up, the file's text is read, counted and parsed on a worker thread of its
// own, which touches nothing but the file and its own copies (the audio universes, the document
// and the components are only reached on the message thread, once its result has been posted
// back). Meanwhile the player page shows the open's progress with "Cancel" and the window stays
// live. Answers of boxes and choosers and a worker's results arrive later; none reaches a
// controller that has gone. None of the objects given is owned; all must outlive the controller.
class ProjectController final
{
public:
    using Continuation = std::function<void (bool)>;

    // How a project file is read: readProjectFile. Called on a worker thread for a large file.
    using Reader = std::function<ProjectFileRead (const juce::File&, const ProjectLimits&, const std::atomic<bool>* stop)>;

    // Files from this size up are read off the message thread. A project the editor makes of a
    // normal length of video weighs kilobytes and opens at once, without the progress card.
    static constexpr int64_t offThreadOpenBytes = 1024 * 1024;

    // How long the end of the controller waits for a cancelled read to stop; one that does not
    // (stuck in the file system) is left to end alone and posts nothing anyone receives.
    static constexpr std::chrono::milliseconds workerWaitLimit { 1000 };

    ProjectController (SectionSettingsManager& manager, AssetLibrary& library, Settings& settings,
                       PlayerControls& player, ShellDialogs& dialogs);

    // Cancels an open that runs.
    ~ProjectController();

    // The player page is ready: a project asked for before is opened now.
    void setPlayerReady();
    bool isPlayerReady() const noexcept { return playerReady; }

    juce::URL getCurrentProjectUrl() const { return currentProjectUrl; }
    juce::URL getPendingProjectUrl() const { return pendingProjectUrl; }

    // Opens the project now, or keeps it for when the player page is ready (the latest wins).
    // The could-not-load box refuses a file that is not a regular file or is larger than
    // maxProjectFileBytes (unread), one that does not read as a project, and a project that holds
    // more than the editor can make (ProjectLimits), whatever video it names. A video path that is
    // empty or names no existing file brings the missing-video box; a video that is there but
    // cannot be played opens the project all the same, without a video (the earlier project's
    // video and piece end either way), and the player reports its failure. The opened sections
    // are the project's own: the next video keeps their shares of the video they were laid out
    // over, whether that video played or not.
    //
    // A file of offThreadOpenBytes or more is read on a worker: this returns at once with the
    // progress card on show, and the steps above follow when the read has ended, unless the open
    // was cancelled before. A later open, a New Project or a quit that goes ahead cancels an
    // open that runs; so does "Cancel" on its card. Once the read has ended, the card says that
    // the open is finishing and offers no "Cancel" before the steps above, one message later,
    // hold the message thread; it goes when they have run.
    void openProject (const juce::URL& project);

    // Ends the open that runs off the message thread, if any: its result is dropped, the card
    // goes, and the project, its history, its file and the recent projects stay as they were.
    void cancelOpen();

    // From the start of an open that reads off the message thread until its project has been
    // put in place or it was cancelled: while the card shows.
    bool isOpening() const noexcept { return opening != nullptr; }

    // Whether a worker, of the open that runs or of one cancelled, has yet to return. A worker
    // posts its end before it returns.
    bool isReadingOffThread() const;

    // Seams for tests: how files are read, and from which size up off the message thread.
    void setReader (Reader newReader) { reader = std::move (newReader); }
    void setOffThreadOpenBytes (int64_t bytes) noexcept { offThreadBytes = bytes; }

    // Open Project, a recent project and a later instance's path: the question first when a
    // video is loaded.
    void openUrl (const juce::URL& project);

    // Writes the current project to that file, with the length of the video its sections were
    // laid out over; on failure shows the save box and returns false.
    bool saveToUrl (const juce::URL& target);

    // Save to the current project file, or Save As when there is none.
    void saveOrSaveAs (Continuation done, bool rememberUrl);

    // Asks for a file (named after the video, on the desktop) and saves there; rememberUrl makes it
    // the current project file. Without a video nothing happens and done is never called. A name
    // chosen without an extension gets ".olvp", and when that file exists the user is asked
    // before it is replaced (no means the Save As was cancelled); a file chosen as it stands is
    // replaced without a question.
    void saveAs (Continuation done, bool rememberUrl);

    // After the question: a fresh project with the first audio universe.
    void newProject();

    // A step back or forward in the history, rendered again without a new undo copy; nothing when
    // there is no such step.
    void undo();
    void redo();

    // The quit gate: done (true) at once when the player page shows no video; otherwise after the
    // question, one message later than its answer, so that the box has gone. A quit that goes
    // ahead cancels an open that runs.
    void checkUnsavedChanges (Continuation done);

    // "Save changes before closing?": Save passes on only a completed save, Don't Save passes on
    // true, Cancel false. While the question shows, asking again passes on false at once and
    // shows no second box.
    void askToSaveChanges (Continuation done);

private:
    // The parsed document is shared, never copied: a copy recurses once per level of nesting, and
    // a file may nest a member it carries along deeper than the call stack allows.
    using SharedDocument = std::shared_ptr<nlohmann::json>;

    // One read off the message thread, shared by the message thread and its worker.
    struct OpenJob;

    // The message-thread steps of an open once its file has been read.
    void openRead (const juce::URL& project, ProjectFileRead read, const ProjectLimits& limits);
    void startReading (const juce::URL& project, const ProjectLimits& limits);
    void readingEnded (const std::shared_ptr<OpenJob>& job);
    void finishOpen (const std::shared_ptr<OpenJob>& job);

    // Whether the document reads as a project within the limits (a trial read that changes nothing).
    bool opensWithinTheLimits (const nlohmann::json& document) const;

    void saveAsTo (const juce::File& file, const Continuation& done, bool rememberUrl);
    void showMissingVideo (const juce::URL& project, SharedDocument document);
    void relinkVideo (const juce::URL& project, SharedDocument document);

    SectionSettingsManager& manager;
    AssetLibrary& library;
    Settings& settings;
    PlayerControls& player;
    ShellDialogs& dialogs;

    juce::URL currentProjectUrl;
    juce::URL pendingProjectUrl;
    bool playerReady = false;
    bool questionShowing = false;

    Reader reader;
    int64_t offThreadBytes = offThreadOpenBytes;
    std::shared_ptr<OpenJob> opening; // the read whose result is awaited
    std::vector<std::future<void>> workersEnded; // ready once each worker started has returned

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectController)
};

// The folder the project choosers open in: the desktop when there is one, else the home folder.
juce::File projectChooserFolder();

} // namespace orlavo
