/*
 * Wraps one Project for the whole run and passes section queries and edits through to it. Undo
 * keeps whole Project copies in history, where historyPosition counts the entries up to and
 * including the current state, so the current project equals history[historyPosition - 1].
 * snapshot must follow each completed change; undo and redo copy a stored project back and select
 * its package again. With snapshots A, B, C the position is 3; undo gives B at position 2, and
 * redo gives C at position 3.
 */
#include "model/SectionSettingsManager.h"

#include <algorithm>
#include <stdexcept>

namespace orlavo
{

SectionSettingsManager::SectionSettingsManager (AssetLibrary* libraryToUse)
    : library (libraryToUse)
{
}

TimeMarker* SectionSettingsManager::getSection (int32_t index) const
{
    if (index < 0 || index >= getSectionCount())
        throw std::out_of_range ("Index out of bounds in SectionSettingsManager");

    return project.sections[static_cast<size_t> (index)].get();
}

int32_t SectionSettingsManager::getSectionCount() const noexcept
{
    return project.sectionCount();
}

// Matches by address, so a copy of a marker, or a marker replaced by undo, redo, load or reset, is
// not found.
int32_t SectionSettingsManager::indexOfSection (const TimeMarker* marker) const noexcept
{
    for (size_t i = 0; i < project.sections.size(); ++i)
        if (project.sections[i].get() == marker)
            return static_cast<int32_t> (i);

    return -1;
}

bool SectionSettingsManager::addSectionAt (double seconds)
{
    return project.addSectionAt (seconds, tempo, duration);
}

bool SectionSettingsManager::removeSection (int32_t index)
{
    // With the three-section minimum, at least two sections always remain after a removal.
    if (getSectionCount() < 3)
        return false;

    project.removeSectionAt (index);

    // The first section always starts at the beginning of the video.
    if (! project.sections.empty())
        project.sections.front()->scoreTime = {};

    return true;
}

std::vector<TimeMarker> SectionSettingsManager::getTimeMarkerValues() const
{
    return project.getTimeMarkerValues();
}

juce::Result SectionSettingsManager::loadFromJson (const nlohmann::json& value, const ProjectLimits* limits)
{
    // Fails before the project is touched, so the current state survives a missing library.
    if (library == nullptr)
        return juce::Result::fail ("no asset library");

    return project.loadFromJson (value, *library, limits);
}

void SectionSettingsManager::snapshot()
{
    // Drops the redo entries beyond the position; after an undo from size 3 to position 2, C is
    // erased, D is appended and the position becomes 3.
    const auto kept = std::min (history.size(), static_cast<size_t> (historyPosition));
    history.erase (history.begin() + static_cast<std::ptrdiff_t> (kept), history.end());
    history.push_back (project);
    historyPosition = static_cast<uint32_t> (history.size());
}

bool SectionSettingsManager::undo()
{
    // The position must be at least 2, since the entry before it becomes the current project.
    if (historyPosition < 2)
        return false;

    --historyPosition;
    project = history[historyPosition - 1];
    selectPackageOfProject();
    return true;
}

bool SectionSettingsManager::redo()
{
    if (historyPosition >= history.size())
        return false;

    project = history[historyPosition];
    ++historyPosition;
    selectPackageOfProject();
    return true;
}

void SectionSettingsManager::clearHistory()
{
    history.clear();
    // Undo now stays refused until two more snapshots have been taken.
    historyPosition = 0;
}

void SectionSettingsManager::reset()
{
    clearHistory();
    // The manager's own duration and tempo are left as they were.
    project = Project();
}

void SectionSettingsManager::selectPackageOfProject()
{
    if (library == nullptr)
        return;

    // When no package has the project's id, the library's current package stays as it is.
    if (auto* package = library->findPackageById (project.packageId))
        library->setCurrentPackage (package);
}

} // namespace orlavo
