#pragma once

#include "app/PlayerControls.h"
#include "app/ShellDialogs.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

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
// Everything runs on the message thread. Answers of boxes and choosers arrive later; none reaches
// a controller that has gone. None of the objects given is owned; all must outlive the controller.
class ProjectController final
{
public:
    using Continuation = std::function<void (bool)>;

    ProjectController (SectionSettingsManager& manager, AssetLibrary& library, Settings& settings,
                       PlayerControls& player, ShellDialogs& dialogs);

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
    // are the project's own: the next video keeps their shares of the saved piece.
    void openProject (const juce::URL& project);

    // Open Project, a recent project and a later instance's path: the question first when a
    // video is loaded.
    void openUrl (const juce::URL& project);

    // Writes the current project to that file; on failure shows the save box and returns false.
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
    // question, one message later than its answer, so that the box has gone.
    void checkUnsavedChanges (Continuation done);

    // "Save changes before closing?": Save passes on only a completed save, Don't Save passes on
    // true, Cancel false. While the question shows, asking again passes on false at once and
    // shows no second box.
    void askToSaveChanges (Continuation done);

private:
    // The parsed document is shared, never copied: a copy recurses once per level of nesting, and
    // a file may nest a member it carries along deeper than the call stack allows.
    using SharedDocument = std::shared_ptr<nlohmann::json>;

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

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectController)
};

// The folder the project choosers open in: the desktop when there is one, else the home folder.
juce::File projectChooserFolder();

} // namespace orlavo
