#include "app/ProjectController.h"

#include "app/ProjectFile.h"
#include "app/ProjectNames.h"
#include "app/Settings.h"
#include "engine/SampleKinds.h"
#include "model/AssetLibrary.h"
#include "model/AssignUrl.h"
#include "model/FileAddress.h"
#include "model/JsonValues.h"
#include "model/ProjectLimits.h"
#include "model/SectionSettingsManager.h"
#include "platform/Diagnostics.h"
#include "platform/PostToMessageThread.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <thread>

namespace orlavo
{

namespace
{
bool isEmpty (const juce::URL& url)
{
    return url.toString (true).isEmpty();
}

void reportRefusedOpen (const juce::URL& project, const juce::String& reason)
{
    writeDiagnostic ("Could not open the project " + localFileOf (project).getFullPathName().toStdString() + ": " + reason.toStdString() + "\n");
}

// Where a save records the length in seconds of the video the sections were laid out over, as
// the layout took it. The sections keep their shares of that length when the next video comes; the
// rest of the file cannot tell it: the last section of a Sonic Logo or Silence holds only one-offs,
// which ring on past the end, and the scheduler's end is the length rounded to whole beats.
// Readers that do not know the member ignore it.
constexpr const char* videoDurationKey = "videoDuration";

bool isPositive (double value) noexcept
{
    return std::isfinite (value) && value > 0.0;
}

// The length the file records, or 0 when it records none that a layout could use.
double recordedVideoSeconds (const nlohmann::json& document)
{
    if (! document.is_object())
        return 0.0;

    const auto found = document.find (videoDurationKey);

    if (found == document.end() || ! found->is_number())
        return 0.0;

    const auto seconds = found->get<double>();
    return isPositive (seconds) ? seconds : 0.0;
}

// For a file that records no length (an earlier version saved it): where the piece ended, in
// seconds. The last section's loops without a riser point start with it and are cut at the
// piece's end, on a whole beat, or a little before it at a transient: that end is the whole beat
// at or after the latest of them. One-offs ring on past the end (a crash of six beats near it),
// and a loop with a riser point starts early and ends late, so they are not looked at, unless
// the last section has no such loop; then the latest end of any event is all the file tells.
// 0 without events or tempo.
double pieceSecondsFromEvents (const Score& score, double lastSectionBeats, double tempo)
{
    double loopsEnd = 0.0;
    double eventsEnd = 0.0;

    for (const auto& event : score.events)
    {
        const auto start = totalBeats (event.start);
        const auto end = start + totalBeats (event.length);
        eventsEnd = std::max (eventsEnd, end);

        if (event.sample != nullptr && isLoop (*event.sample) && totalBeats (event.sample->riserPoint) == 0.0 && start == lastSectionBeats)
            loopsEnd = std::max (loopsEnd, std::ceil (end));
    }

    const auto endBeats = loopsEnd > lastSectionBeats ? loopsEnd : eventsEnd;
    const auto seconds = tempo > 0.0 ? endBeats * 60.0 / tempo : 0.0;
    return std::isfinite (seconds) ? seconds : 0.0;
}

// The length of the video the opened sections were laid out over, in seconds.
double openedVideoSeconds (const nlohmann::json& document, SectionSettingsManager& manager, double tempo)
{
    if (const auto recorded = recordedVideoSeconds (document); recorded > 0.0)
        return recorded;

    const auto count = manager.getSectionCount();
    const auto lastSectionBeats = count > 0 ? totalBeats (manager.getSection (count - 1)->scoreTime) : 0.0;
    return pieceSecondsFromEvents (*manager.getScore(), lastSectionBeats, tempo);
}

} // namespace

struct ProjectController::OpenJob
{
    // The address is copied in, never assigned: the framework's copy-assignment of a URL copies its
    // empty post data through memcpy from a null pointer.
    OpenJob (const juce::URL& projectToRead, const ProjectLimits& limitsToUse)
        : project (projectToRead),
          file (localFileOf (projectToRead)),
          limits (limitsToUse)
    {
    }

    juce::URL project; // read on the message thread only
    juce::File file;
    ProjectLimits limits;
    std::atomic<bool> stop { false }; // set by a cancel; the worker gives up when it sees it
    ProjectFileRead read; // the worker's until it has posted its end
};

juce::File projectChooserFolder()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    return desktop.isDirectory() ? desktop : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

ProjectController::ProjectController (SectionSettingsManager& managerToUse, AssetLibrary& libraryToUse,
                                      Settings& settingsToUse, PlayerControls& playerToUse, ShellDialogs& dialogsToUse)
    : manager (managerToUse),
      library (libraryToUse),
      settings (settingsToUse),
      player (playerToUse),
      dialogs (dialogsToUse),
      reader ([] (const juce::File& file, const ProjectLimits& limits, const std::atomic<bool>* stop)
              {
                  return readProjectFile (file, limits, stop);
              })
{
}

ProjectController::~ProjectController()
{
    if (opening != nullptr)
        opening->stop = true;

    // A stopped read ends within moments; one stuck in the file system is not waited for longer.
    const auto deadline = std::chrono::steady_clock::now() + workerWaitLimit;

    for (auto& ended : workersEnded)
        ended.wait_until (deadline);
}

void ProjectController::setPlayerReady()
{
    JUCE_ASSERT_MESSAGE_THREAD
    playerReady = true;

    if (! isEmpty (pendingProjectUrl))
    {
        const auto pending = pendingProjectUrl;
        assignUrl (pendingProjectUrl, juce::URL());
        openProject (pending);
    }
}

void ProjectController::openProject (const juce::URL& project)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! playerReady)
    {
        assignUrl (pendingProjectUrl, project);
        return;
    }

    // The latest open wins.
    cancelOpen();

    const auto limits = projectLimits();
    const auto file = localFileOf (project);

    // A file over the cap is refused unread, at once.
    if (const auto size = file.getSize(); size >= offThreadBytes && size <= maxProjectFileBytes (limits))
    {
        startReading (project, limits);
        return;
    }

    openRead (project, reader (file, limits, nullptr), limits);
}

void ProjectController::startReading (const juce::URL& project, const ProjectLimits& limits)
{
    auto job = std::make_shared<OpenJob> (project, limits);
    opening = job;

    workersEnded.erase (std::remove_if (workersEnded.begin(), workersEnded.end(), [] (const std::future<void>& ended)
                                        {
                                            return ended.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
                                        }),
                        workersEnded.end());

    std::promise<void> ended;
    workersEnded.push_back (ended.get_future());

    // The worker has its own copies and the shared job; it reaches the controller only through the
    // posted end, which a controller that has gone, or an open cancelled meanwhile, ignores.
    std::thread ([self = juce::WeakReference<ProjectController> (this), job, read = reader, ended = std::move (ended)]() mutable
                 {
                     try
                     {
                         job->read = read (job->file, job->limits, &job->stop);
                     }
                     catch (const std::exception& failure) // no memory for the document
                     {
                         job->read = ProjectFileRead {};
                         job->read.reason = failure.what();
                     }

                     postToMessageThread (std::move (self), [job] (ProjectController& controller)
                                          {
                                              controller.readingEnded (job);
                                          });
                     ended.set_value();
                 })
        .detach();

    player.showOpenProgress ("Opening " + job->file.getFileName(), [self = juce::WeakReference<ProjectController> (this), job]
                             {
                                 if (self != nullptr && self->opening == job)
                                     self->cancelOpen();
                             });
}

bool ProjectController::isReadingOffThread() const
{
    return std::any_of (workersEnded.begin(), workersEnded.end(), [] (const std::future<void>& ended)
                        {
                            return ended.wait_for (std::chrono::seconds (0)) != std::future_status::ready;
                        });
}

void ProjectController::readingEnded (const std::shared_ptr<OpenJob>& job)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (job != opening)
        return; // cancelled, or replaced by a later open

    // What is left runs on the message thread and holds the window until the project shows.
    // Nothing stops it once it runs, so the card says so first and no longer offers "Cancel"; a
    // "Cancel" clicked before this arrived still arrives first, and ends the open.
    player.showOpenProgress ("Finishing opening " + job->file.getFileName(), {});
    postToMessageThread (juce::WeakReference<ProjectController> (this), [job] (ProjectController& controller)
                         {
                             controller.finishOpen (job);
                         });
}

void ProjectController::finishOpen (const std::shared_ptr<OpenJob>& job)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (job != opening)
        return; // cancelled meanwhile

    opening = nullptr;
    openRead (job->project, std::move (job->read), job->limits);
    player.hideOpenProgress();
}

void ProjectController::cancelOpen()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (opening == nullptr)
        return;

    opening->stop = true;
    opening = nullptr;
    player.hideOpenProgress();
}

void ProjectController::openRead (const juce::URL& project, ProjectFileRead read, const ProjectLimits& limits)
{
    if (read.outcome == ProjectFileRead::unreadable)
    {
        reportRefusedOpen (project, read.reason);
        dialogs.showCouldNotLoad();
        return;
    }

    if (read.outcome == ProjectFileRead::missingVideo)
    {
        showMissingVideo (project, std::make_shared<nlohmann::json> (std::move (read.document)));
        return;
    }

    // The whole document is loaded before anything else changes, so a file that cannot be read
    // leaves the open project, its history and its file as they were. A project that holds more
    // than the editor can make is refused too: it would freeze the editor. The video is not
    // opened here: the player loads it on its own and reports a video it cannot play.
    if (const auto loaded = manager.loadFromJson (read.document, &limits); loaded.failed())
    {
        reportRefusedOpen (project, loaded.getErrorMessage());
        dialogs.showCouldNotLoad();
        return;
    }

    assignUrl (currentProjectUrl, project);
    manager.clearHistory();
    player.pausePlayback();
    settings.addRecentProject (project);

    // The opened sections were laid out over this project's video, not over whatever was open
    // before: until that video plays (it may not), a later import keeps their shares of its
    // length, as it does once it has played, and never lays the default sections out over them.
    const auto* package = library.getCurrentPackage();
    const auto tempo = package != nullptr ? static_cast<double> (package->tempo) : 0.0;
    manager.setTempo (tempo);
    manager.setDuration (openedVideoSeconds (read.document, manager, tempo));
    player.setFreshLayout (false);

    player.showCurrentPackageName();
    player.loadVideo (true, true);
}

void ProjectController::showMissingVideo (const juce::URL& project, SharedDocument document)
{
    dialogs.showMissingVideo ([self = juce::WeakReference<ProjectController> (this), project, document] (bool retrieve)
                              {
                                  if (self != nullptr && retrieve)
                                      self->relinkVideo (project, document);
                              });
}

void ProjectController::relinkVideo (const juce::URL& project, SharedDocument document)
{
    dialogs.chooseVideo ([self = juce::WeakReference<ProjectController> (this), project, document] (const juce::File& video)
                         {
                             if (self == nullptr || video == juce::File())
                                 return;

                             // Only the video changes: every other member, those this version does
                             // not know included, stays as the file had it.
                             (*document)["videoUrl"] = juce::URL (video).toString (true).toStdString();
                             const auto file = localFileOf (project);

                             // A project that cannot be opened over any video keeps its file as it was.
                             const auto text = toCompactText (*document);

                             if (! self->opensWithinTheLimits (*document) || checkProjectTextReads (text, projectLimits()).failed())
                             {
                                 self->dialogs.showCouldNotLoad();
                                 return;
                             }

                             if (! writeProjectText (file, text))
                             {
                                 self->dialogs.showSaveFailed (file);
                                 return;
                             }

                             self->openProject (project);
                         });
}

bool ProjectController::opensWithinTheLimits (const nlohmann::json& document) const
{
    // A trial read: the library's current package is put back afterwards.
    const auto limits = projectLimits();
    auto* const current = library.getCurrentPackage();
    Project trial;
    const auto opens = trial.loadFromJson (document, library, &limits).wasOk();
    library.setCurrentPackage (current);
    return opens;
}

void ProjectController::openUrl (const juce::URL& project)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! player.isVideoLoaded())
    {
        openProject (project);
        return;
    }

    askToSaveChanges ([self = juce::WeakReference<ProjectController> (this), project] (bool proceed)
                      {
                          if (self != nullptr && proceed)
                              self->openProject (project);
                      });
}

bool ProjectController::saveToUrl (const juce::URL& target)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto file = localFileOf (target);
    std::string text;

    try
    {
        auto document = manager.toJson();

        if (const auto seconds = manager.getDuration(); isPositive (seconds))
            document[videoDurationKey] = seconds;

        text = toCompactText (document);
    }
    catch (const std::out_of_range&)
    {
        dialogs.showSaveFailed (file); // a marker type outside the section table: nothing is written
        return false;
    }

    // Only a file that opens again is written: a project the limits refuse, or one whose text
    // open would refuse, leaves the file on disk as it was.
    const auto limits = projectLimits();
    auto opens = checkProjectLimits (manager.getProject(), limits);

    if (opens.wasOk())
        opens = checkProjectTextReads (text, limits);

    if (opens.failed())
    {
        writeDiagnostic ("Did not save the project to " + file.getFullPathName().toStdString() + ": it would not open again: "
                         + opens.getErrorMessage().toStdString() + "\n");
        dialogs.showTooLargeToSave (file, opens.getErrorMessage());
        return false;
    }

    const bool written = writeProjectText (file, text);

    if (! written)
    {
        dialogs.showSaveFailed (file);
        return false;
    }

    settings.addRecentProject (target);
    return true;
}

void ProjectController::saveOrSaveAs (Continuation done, bool rememberUrl)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isEmpty (currentProjectUrl))
    {
        saveAs (std::move (done), rememberUrl);
        return;
    }

    const bool saved = saveToUrl (currentProjectUrl);

    if (done)
        done (saved);
}

void ProjectController::saveAs (Continuation done, bool rememberUrl)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto videoUrl = manager.getVideoUrl();

    if (isEmpty (videoUrl))
        return;

    const auto videoPath = localFileOf (videoUrl).getFullPathName();
    const auto proposed = projectChooserFolder().getChildFile (saveAsFileName (videoPath.isNotEmpty() ? videoPath : videoUrl.getFileName()));

    dialogs.chooseProjectToSave (proposed, [self = juce::WeakReference<ProjectController> (this), done = std::move (done), rememberUrl] (const juce::File& chosen)
                                 {
                                     if (self == nullptr)
                                         return;

                                     if (chosen == juce::File())
                                     {
                                         if (done)
                                             done (false);

                                         return;
                                     }

                                     // A name typed without an extension gets the project's; the
                                     // user never saw that file, so replacing it needs a yes.
                                     const auto target = withProjectExtension (chosen);

                                     if (target == chosen || ! target.existsAsFile())
                                     {
                                         self->saveAsTo (target, done, rememberUrl);
                                         return;
                                     }

                                     self->dialogs.askToReplace (target, [self, target, done, rememberUrl] (bool replace)
                                                                 {
                                                                     if (self == nullptr)
                                                                         return;

                                                                     if (replace)
                                                                         self->saveAsTo (target, done, rememberUrl);
                                                                     else if (done)
                                                                         done (false);
                                                                 });
                                 });
}

void ProjectController::saveAsTo (const juce::File& file, const Continuation& done, bool rememberUrl)
{
    const juce::URL target (file);
    const bool saved = saveToUrl (target);

    if (saved && rememberUrl)
        assignUrl (currentProjectUrl, target);

    if (done)
        done (saved);
}

void ProjectController::newProject()
{
    JUCE_ASSERT_MESSAGE_THREAD
    askToSaveChanges ([self = juce::WeakReference<ProjectController> (this)] (bool proceed)
                      {
                          if (self == nullptr || ! proceed)
                              return;

                          auto& c = *self;
                          c.cancelOpen();
                          assignUrl (c.currentProjectUrl, juce::URL());
                          assignUrl (c.pendingProjectUrl, juce::URL());
                          c.player.pausePlayback();
                          c.manager.reset();
                          c.player.setFreshLayout (true);

                          // Without any audio universe nothing becomes current; the project keeps
                          // naming none.
                          if (auto* packages = c.library.getPackages(); packages != nullptr && ! packages->empty())
                          {
                              c.library.setCurrentPackage (&packages->front());
                              c.manager.setPackageId (packages->front().id);
                          }

                          c.player.showCurrentPackageName();
                          c.player.loadVideo (false, true);
                      });
}

void ProjectController::undo()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! manager.undo())
        return;

    player.pausePlayback();
    player.showCurrentPackageName();
    player.loadVideo (true, false);
}

void ProjectController::redo()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! manager.redo())
        return;

    player.pausePlayback();
    player.showCurrentPackageName();
    player.loadVideo (true, false);
}

void ProjectController::checkUnsavedChanges (Continuation done)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! player.isPlayerShowing() || ! player.isVideoLoaded())
    {
        cancelOpen();

        if (done)
            done (true);

        return;
    }

    askToSaveChanges ([self = juce::WeakReference<ProjectController> (this), done = std::move (done)] (bool proceed)
                      {
                          // One message later, so that a quit runs once the box has gone.
                          postToMessageThread (self, [done, proceed] (ProjectController& controller)
                                               {
                                                   if (proceed)
                                                       controller.cancelOpen();

                                                   if (done)
                                                       done (proceed);
                                               });
                      });
}

void ProjectController::askToSaveChanges (Continuation done)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // One question at a time: asked again while it shows (the window's close button pressed
    // twice, say), the later action is cancelled and the box that shows decides.
    if (questionShowing)
    {
        if (done)
            done (false);

        return;
    }

    questionShowing = true;
    dialogs.askToSaveChanges ([self = juce::WeakReference<ProjectController> (this), done = std::move (done)] (int answer)
                              {
                                  if (self == nullptr)
                                      return;

                                  self->questionShowing = false;

                                  if (! done)
                                      return;

                                  switch (answer)
                                  {
                                      case ShellDialogs::saveAnswer:
                                          // Only a completed save lets the action go on; a
                                          // cancelled chooser or a failed write cancels it.
                                          self->saveOrSaveAs (done, false);
                                          break;
                                      case ShellDialogs::dontSaveAnswer:
                                          done (true);
                                          break;
                                      default:
                                          done (false);
                                          break;
                                  }
                              });
}

} // namespace orlavo
