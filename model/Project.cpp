/*
 * Builds, copies, saves and loads the project and edits its section markers. Every edit of the
 * marker list ends in sortTimeMarkers, and the copy paths go through copyMarkers, so the list
 * stays sorted either way. Loading reads into a separate empty project and checks list lengths on
 * the raw JSON before the score looks up any sample. It then gives unset samples the current
 * package's sonic logo, checks the limits on the finished project, and only then moves it over
 * this one. Any exception on the way becomes a failed result and puts the library's previous
 * package back.
 */
#include "model/Project.h"

#include "model/AssetLibrary.h"
#include "model/AssignUrl.h"
#include "model/FileAddress.h"
#include "model/JsonReadError.h"
#include "model/JsonValues.h"
#include "model/ProjectLimits.h"

namespace orlavo
{

namespace
{
// Makes a new marker object from the value of each source marker, then sorts, so the result does
// not depend on the source's order.
TimeMarkerList copyMarkers (const TimeMarkerList& source)
{
    TimeMarkerList copies;
    copies.reserve (source.size());

    for (const auto& marker : source)
        copies.push_back (std::make_unique<TimeMarker> (*marker));

    sortTimeMarkers (copies);
    return copies;
}

// Events and event-list entries whose sample the package lacks play its sonic logo.
void fillMissingSamples (Score& score, const Package& package)
{
    // A sample that is already set is left alone; an unset one takes the sonic logo, and with no
    // logo the whole load fails through the exception.
    const auto fill = [&] (Sample*& sample)
    {
        if (sample != nullptr)
            return;

        if (package.sonicLogo == nullptr)
            throw JsonReadError ("the audio universe has no sonic logo for a missing sample");

        sample = package.sonicLogo;
    };

    for (auto& event : score.events)
        fill (event.sample);

    for (auto& part : score.parts)
        for (auto& sample : part.eventList)
            fill (sample);
}

// Anything but an array, null included, counts as no elements, so a missing or mistyped list
// passes this check.
size_t elementCount (const nlohmann::json& value)
{
    return value.is_array() ? value.size() : 0;
}

// The list lengths the limits bound, taken before any sample is looked up, so that a file listing
// a sample a million times is refused at once rather than after a million look-ups.
void checkListLengths (const nlohmann::json& score, size_t sections, const ProjectLimits& limits)
{
    // The events bound scales with the section count already read: with 4 sections and a bound of
    // 10 per section, a list of 41 events is refused.
    if (elementCount (memberOrNull (score, "events")) > sections * limits.maxEventsPerSection)
        throw JsonReadError ("more events than its sections hold");

    const auto& parts = memberOrNull (score, "parts");

    if (! parts.is_array())
        return;

    // Elements that are not objects are skipped here.
    for (const auto& part : parts)
        if (part.is_object()
            && (elementCount (memberOrNull (part, "loopList")) > limits.maxLoopsPerPart
                || elementCount (memberOrNull (part, "eventList")) > limits.maxEventsPerPart))
            throw JsonReadError ("a part lists more samples than a section takes");
}
} // namespace

Project::Project()
{
    const ScorePartType defaultTypes[] = { startType, buildUpType, climaxType, buildDownType, sonicLogoType };

    for (const auto type : defaultTypes)
        addSection (makeTimeMarker (type, sectionTypeName (type)));
}

Project::Project (const Project& other)
    : sections (copyMarkers (other.sections)),
      score (other.score),
      videoUrl (other.videoUrl),
      packageId (other.packageId)
{
}

Project& Project::operator= (const Project& other)
{
    // Without this early return, assigning a project to itself would replace every marker with a
    // new object and leave views pointing at freed ones.
    if (this == &other)
        return *this;

    // The copies are made before anything is assigned, so an exception while copying leaves this
    // project as it was.
    auto copies = copyMarkers (other.sections);
    score = other.score;
    assignUrl (videoUrl, other.videoUrl);
    packageId = other.packageId;
    sections = std::move (copies); // the old markers go only now
    return *this;
}

nlohmann::json Project::toJson() const
{
    // Starts as null: the first push_back turns it into an array, and a project with no sections
    // writes null for sections.
    nlohmann::json sectionsJson = nullptr;

    for (const auto& marker : sections)
        sectionsJson.push_back (nlohmann::json { { "timeMarker", marker->toJson() } });

    return nlohmann::json {
        { "packageId", packageId },
        { "score", score.toJson() },
        { "sections", sectionsJson },
        { "videoUrl", videoUrl.toString (true).toStdString() },
    };
}

juce::Result Project::loadFromJson (const nlohmann::json& value, AssetLibrary& library, const ProjectLimits* limits)
{
    // Kept so that a failed load can restore it, because a successful package look-up below
    // changes the library's current package before the rest of the read is known to succeed.
    auto* const previousPackage = library.getCurrentPackage();

    try
    {
        // The tag constructor skips the default markers, so the sections are only those in the
        // file.
        Project fresh { EmptyTag {} };
        const auto& top = readObject (value, "the project");

        forEachElement (memberOrNull (top, "sections"), [&] (const nlohmann::json& element)
                        {
                            const auto& section = readObject (element, "a section");
                            const auto& marker = readObject (memberOrNull (section, "timeMarker"), "a section's \"timeMarker\"");
                            fresh.sections.push_back (std::make_unique<TimeMarker> (TimeMarker::fromJson (marker)));
                        });

        // Sorted before the limit check and before the score is read against these markers.
        sortTimeMarkers (fresh.sections);

        // The section count is checked before checkListLengths, which multiplies by it.
        if (limits != nullptr && fresh.sections.size() > limits->maxSections)
            throw JsonReadError ("more sections than the editor makes");

        const auto url = readString (memberOrNull (top, "videoUrl"), "\"videoUrl\"");
        // Without the framework's parameter parsing, whose cost grows with the square of a long
        // query: the app writes a file's address, which has neither query nor fragment.
        fresh.videoUrl = urlWithoutQuery (juce::String::fromUTF8 (url.data(), static_cast<int> (url.size())));
        fresh.packageId = readInt32 (memberOrNull (top, "packageId"), "\"packageId\"");

        // An id the library does not know leaves whichever package is already current in use.
        if (auto* package = library.findPackageById (fresh.packageId))
            library.setCurrentPackage (package);

        const auto* current = library.getCurrentPackage();

        if (current == nullptr)
            throw JsonReadError ("no audio universe is current");

        const auto& scoreValue = readObject (memberOrNull (top, "score"), "\"score\"");

        // Runs on the raw JSON before Score::fromJson, so oversized lists are refused before their
        // samples are looked up.
        if (limits != nullptr)
            checkListLengths (scoreValue, fresh.sections.size(), *limits);

        // The score is read against copies of the markers, in their sorted order.
        fresh.score = Score::fromJson (scoreValue, library, fresh.getTimeMarkerValues());
        fillMissingSamples (fresh.score, *current);

        // The full check runs last, on the project with every sample filled in, as
        // checkProjectLimits requires.
        if (limits != nullptr)
            if (const auto within = checkProjectLimits (fresh, *limits); within.failed())
                throw JsonReadError (within.getErrorMessage().toStdString());

        *this = std::move (fresh);
        return juce::Result::ok();
    }
    catch (const std::exception& e)
    {
        // Catches JsonReadError and any other std::exception; this project is untouched because
        // fresh was never moved in.
        library.setCurrentPackage (previousPackage);
        return juce::Result::fail (juce::String::fromUTF8 (e.what()));
    }
}

std::vector<TimeMarker> Project::getTimeMarkerValues() const
{
    std::vector<TimeMarker> values;
    values.reserve (sections.size());

    for (const auto& marker : sections)
        values.push_back (*marker);

    return values;
}

void Project::clearSections()
{
    sections.clear();
}

void Project::addSection (std::unique_ptr<TimeMarker> marker)
{
    // A null marker is ignored rather than stored.
    if (marker == nullptr)
        return;

    sections.push_back (std::move (marker));
    sortTimeMarkers (sections);
}

bool Project::splitSection (int32_t index, double tempo, double duration)
{
    // This also turns away every index when the list is empty.
    if (index < 0 || index >= sectionCount())
        return false;

    // A project of the most sections the limits allow takes no more: past them it would save
    // nothing. The editor's own splits stop there anyway, unless layouts over shorter videos have
    // moved starts closer together than splits place them.
    if (sections.size() >= projectLimits().maxSections)
        return false;

    const auto i = static_cast<size_t> (index);
    const auto start = sections[i]->scoreTime;
    // The last section reaches to the end of the video, converted from seconds at the tempo.
    const auto end = i + 1 < sections.size() ? sections[i + 1]->scoreTime : scoreTimeFromSeconds (tempo, duration);
    const auto length = end - start;
    const auto half = length * 0.5;
    const auto middle = start + half;
    const auto rest = end - middle;

    // Example: a section of 8 beats leaves 4 after the middle and is split; one of 3 beats leaves
    // under 2 and stays whole.
    if (totalBeats (rest) < 2.0)
        return false;

    auto marker = std::make_unique<TimeMarker>();
    marker->type = buildUpType;
    marker->scoreTime = middle;
    marker->id = takeNextTimeMarkerId();
    // Inserted right after the split section; the sort that follows keeps the list's order
    // invariant.
    sections.insert (sections.begin() + index + 1, std::move (marker));
    sortTimeMarkers (sections);
    return true;
}

bool Project::addSectionAt (double seconds, double tempo, double duration)
{
    // Sorted first so that scanning from the end finds the last section starting at or before the
    // time.
    sortTimeMarkers (sections);

    // With no sections the loop starts at −1 and never runs.
    for (auto index = sectionCount() - 1; index >= 0; --index)
        if (toSeconds (sections[static_cast<size_t> (index)]->scoreTime, tempo) <= seconds)
            return splitSection (index, tempo, duration);

    return false;
}

void Project::removeSectionAt (int32_t position)
{
    if (position >= 0 && position < sectionCount())
        sections.erase (sections.begin() + position);

    // The list is sorted even when the position was outside it.
    sortTimeMarkers (sections);
}

int32_t Project::sectionCount() const noexcept
{
    return static_cast<int32_t> (sections.size());
}

} // namespace orlavo
