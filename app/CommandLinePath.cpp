#include "app/CommandLinePath.h"

namespace orlavo
{

juce::String projectPathFromCommandLine (const juce::String& commandLine)
{
    auto text = commandLine.trim();

    if (text.startsWithChar ('"') && text.endsWithChar ('"'))
        text = text.length() < 2 ? juce::String() : text.substring (1, text.length() - 1);

    while (text.endsWithChar ('\\') || text.endsWithChar ('/'))
        text = text.dropLastCharacters (1);

    for (const auto* extension : { ".olz", ".olvp" })
        if (text.endsWithIgnoreCase (extension))
            return text;

    return {};
}

juce::File projectFileFromCommandLine (const juce::String& commandLine, const juce::File& workingFolder)
{
    const auto path = projectPathFromCommandLine (commandLine);

    if (path.isEmpty())
        return {};

    return workingFolder.getChildFile (path);
}

} // namespace orlavo
