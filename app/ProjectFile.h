#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <string>

namespace orlavo
{

struct ProjectLimits;

// A project file as opening finds it.
struct ProjectFileRead
{
    enum Outcome
    {
        loaded, // a JSON object whose "videoUrl" names an existing local file
        unreadable, // missing, not a regular file, too large, listing more than the limits, not JSON, not an object, or no text "videoUrl"
        missingVideo // readable, but its video is not there (or it names none)
    };

    Outcome outcome = unreadable;

    // The parsed document, for loaded and missingVideo.
    nlohmann::json document;

    // Why an unreadable file was refused, for the diagnostic line.
    juce::String reason;
};

// The largest project file that is read: the longest text the writer gives for a project within
// the limits (largestProjectTextBytes), so that whatever the editor saves opens again. Over ten
// minutes of video the default layout weighs 3 KB and 49 sections 33 KB; a larger file than this
// is refused unread.
int64_t maxProjectFileBytes (const ProjectLimits& limits);

// Reads and checks a project file; nothing else is touched. Only a regular file is opened (a
// symbolic link to one is followed), so a pipe, a device or a folder is refused at once without
// waiting for data, and so is a file larger than maxProjectFileBytes; at most that many bytes are
// ever read, also from a file that grows meanwhile. Before the text is parsed into a document
// its lists and its nesting are counted against the limits in one pass that builds nothing
// (countProjectText), so a file listing more than the editor makes, as arrays or as objects, or
// nesting deeper than it writes, is refused at that cost: the tree is built only for a text that
// passed.
//
// A read given a stop flag looks at it between its steps and while it reads the file, counts the
// text and builds the document, and once it is set gives up as soon as it sees it: unreadable,
// reason "stopped", no document. The flag may be set on any thread. Any thread.
ProjectFileRead readProjectFile (const juce::File& file, const ProjectLimits& limits, const std::atomic<bool>* stop = nullptr);

// Whether readProjectFile would take this text: within maxProjectFileBytes and the counts of
// countProjectText. The failure says which. Any thread.
juce::Result checkProjectTextReads (const std::string& text, const ProjectLimits& limits);

// The video a project document names: the local file of its "videoUrl" text, or a default
// juce::File when the text is empty or names no local file. Any thread.
juce::File projectVideoFile (const nlohmann::json& document);

// The journal of project-save temporaries: "save-temporaries" in the application's data folder.
// Any thread.
juce::File defaultSaveJournal();

// Writes the document as compact JSON for the project file: the whole text goes to a hidden
// temporary file of its own beside the target (a JournalledTemporary recorded in journal, named by
// projectSaveTemporaryName, locked while it is written), which is flushed to disk and then
// replaces the target, so that a failed or interrupted write leaves the old file as it was; the
// folder is flushed after the rename. Through a symbolic link the file it names is written and
// the link stays. A replaced file keeps its permission bits. Missing parent folders are created.
//
// True only when the target holds this save's text whole once the save is done. When another save
// of the same file (in this process or another) put its own text there in between, false, and the
// file holds that save's text whole. Fails, writing nothing, when the target exists but may not be
// written (a read-only file), when the folder cannot be written or the disk is full. A target
// whose permissions allow nobody to write it counts as read-only even for a user who may write
// anywhere.
//
// Before it writes, the save removes what saves that were killed left behind
// (removeStaleSaveTemporaries); no other file, whatever its name. Any thread.
bool writeProjectFile (const juce::File& file, const nlohmann::json& document, const juce::File& journal = defaultSaveJournal());

// The same for a document already written as text.
bool writeProjectText (const juce::File& file, const std::string& text, const juce::File& journal = defaultSaveJournal());

// The name of a save's temporary for a random number: ".orlavo-save-" + 8 hexadecimal digits +
// ".tmp". Any thread.
juce::String projectSaveTemporaryName (uint32_t number);

// Whether a name has the form projectSaveTemporaryName gives. Any thread.
bool isProjectSaveTemporaryName (const juce::String& name);

// Removes the temporaries of saves that were killed, as removeStaleTemporaries does: only
// recorded files, still the very file recorded, free, with no other name and a save temporary's
// name. With a stop flag, ends early once it is set. Any thread.
void removeStaleSaveTemporaries (const juce::File& journal = defaultSaveJournal(), const std::atomic<bool>* stop = nullptr);

} // namespace orlavo
