#pragma once

#include "model/AssetLibrary.h"
#include "model/AssignUrl.h"
#include "model/Project.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace orlavo
{

// Holds the current project for the whole run, gives bounds-checked access to its sections, and
// keeps the undo history as whole-project copies. It does not render, play or redraw: callers do
// that around each operation.
//
// Every operation runs on the message thread; nothing is locked.
class SectionSettingsManager final
{
public:
    // The library supplies the packages and the current package; it must outlive the manager.
    explicit SectionSettingsManager (AssetLibrary* library);

    // The current project; the player page edits markers, types and the score directly.
    Project& getProject() noexcept { return project; }
    const Project& getProject() const noexcept { return project; }

    // Throws std::out_of_range ("Index out of bounds in SectionSettingsManager") outside
    // 0 to count − 1; nothing changes.
    TimeMarker* getSection (int32_t index) const;
    int32_t getSectionCount() const noexcept;

    // Position of that marker object in the current list, −1 when it is not there (also for a
    // pointer kept from before an undo, redo, load or reset).
    int32_t indexOfSection (const TimeMarker* marker) const noexcept;

    // Splits the section under the time (seconds) at its middle, with the manager's tempo and
    // duration. False when no section was added (nothing changed).
    bool addSectionAt (double seconds);

    // Refused (false, nothing changes) below 3 sections. Otherwise deletes the marker when the
    // index is inside the list, sorts, moves the first marker to position 0, and returns true.
    bool removeSection (int32_t index);

    std::vector<TimeMarker> getTimeMarkerValues() const;
    Score* getScore() noexcept { return &project.score; }

    int32_t getPackageId() const noexcept { return project.packageId; }
    void setPackageId (int32_t id) noexcept { project.packageId = id; }
    juce::URL getVideoUrl() const { return project.videoUrl; }
    void setVideoUrl (const juce::URL& url) { assignUrl (project.videoUrl, url); }

    // Length of the video in seconds and tempo in beats per minute; 0 until the player page
    // lays the sections out.
    double getDuration() const noexcept { return duration; }
    void setDuration (double seconds) noexcept { duration = seconds; }
    double getTempo() const noexcept { return tempo; }
    void setTempo (double beatsPerMinute) noexcept { tempo = beatsPerMinute; }

    nlohmann::json toJson() const { return project.toJson(); }

    // Reads a project file into the current project; on failure nothing changes (the project,
    // the history and the library's current package stay as they were). With limits, a project
    // that holds more than they allow is refused (checkProjectLimits).
    juce::Result loadFromJson (const nlohmann::json& value, const ProjectLimits* limits = nullptr);

    // Records the current project after a completed change, dropping any redo entries.
    void snapshot();

    // Step back or forward in the history, restoring a copy and selecting its audio universe
    // again; false when there is nothing to undo or redo. Markers are replaced, so pointers to
    // the old ones are no longer valid.
    bool undo();
    bool redo();

    void clearHistory();

    // Clears the history; the current project becomes the default project.
    void reset();

    size_t getHistorySize() const noexcept { return history.size(); }
    uint32_t getHistoryPosition() const noexcept { return historyPosition; }

private:
    void selectPackageOfProject();

    AssetLibrary* library = nullptr;
    Project project;
    std::vector<Project> history; // destroyed before the current project
    double duration = 0.0;
    double tempo = 0.0;
    uint32_t historyPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionSettingsManager)
};

} // namespace orlavo
