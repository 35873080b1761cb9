#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace orlavo
{

class AssetLibrary;
class SectionSettingsManager;

// Project files opened and saved through ProjectController as the application does, with a
// player and boxes that only record: how long an open or a save takes, and whether it succeeded.
// Message thread.
struct ProjectFileTrial
{
    bool succeeded = false;
    double milliseconds = 0.0;
    int64_t bytes = 0; // of the file
};

ProjectFileTrial openThroughController (AssetLibrary& library, SectionSettingsManager& manager, const juce::File& file);
ProjectFileTrial saveThroughController (AssetLibrary& library, SectionSettingsManager& manager, const juce::File& file);

// Crafted projects whose lists are written as arrays and as objects, three sections over a
// clip: prints the time each open takes to refuse (or open) beside a plain project's open.
int runCraftedFiles (const juce::File& folder, int runs);

// Video addresses of up to a megabyte that the framework's URL parsing takes apart at a cost of
// the square of their length: prints the time each open takes beside a plain address's open, and
// the framework's parsing of the same address as the open used it (up to 80,000 characters).
int runAddresses (const juce::File& folder, int runs);
// Files of nesting alone ("[" repeated, up to the size cap too, nested arrays, nested objects),
// each opened in a forked child: prints the time to the refusal, the child's processor time, its
// peak memory and how far that rose above the child's start, beside a plain project's open and
// beside text that is not JSON at its first byte (what reading the file alone costs); then how
// long a read runs on when it is stopped as soon as it has read the file.
int runNestingFiles (const juce::File& folder);

} // namespace orlavo
