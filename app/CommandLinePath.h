#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// The project path a command line names, or an empty text when it names none. The text is
// trimmed, a pair of enclosing double quotes is dropped (a lone quote leaves nothing), trailing
// slashes and backslashes are dropped, and the rest counts only when it ends in ".olz" or ".olvp",
// in any case. The path is returned as written: a relative one is still relative. Any thread.
juce::String projectPathFromCommandLine (const juce::String& commandLine);

// The project file a command line names, a relative path taken against the given folder; a
// non-existent juce::File when it names none. Any thread.
juce::File projectFileFromCommandLine (const juce::String& commandLine, const juce::File& workingFolder);

} // namespace orlavo
