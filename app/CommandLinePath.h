#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// The project path one command-line argument names, or an empty text when it names none. The
// argument is taken as the system gave it, nothing trimmed (a file name may begin or end with a
// tab, a line feed or a space): a pair of enclosing double quotes is dropped (a lone quote leaves
// nothing), trailing slashes and backslashes are dropped, and the rest counts only when it ends in
// ".olz" or ".olvp", in any case. The path is returned as written: a relative one is still
// relative. Any thread.
juce::String projectPathFromArgument (const juce::String& argument);

// The project file that the first argument naming one names, a relative path taken against the
// given folder; a non-existent juce::File when no argument names one. The arguments are the
// program's own, one by one (JUCEApplicationBase::getCommandLineParameterArray), never the
// framework's joined and trimmed line. Any thread.
juce::File projectFileFromArguments (const juce::StringArray& arguments, const juce::File& workingFolder);

} // namespace orlavo
