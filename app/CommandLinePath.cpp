/*
 * Picks the first command-line argument that names a project file and resolves it against the
 * working folder.
 */
#include "app/CommandLinePath.h"

namespace orlavo
{

juce::String projectPathFromArgument (const juce::String& argument)
{
    auto text = argument;

    if (text.startsWithChar ('"') && text.endsWithChar ('"'))
        text = text.length() < 2 ? juce::String() : text.substring (1, text.length() - 1);

    // Example: "dir/x.olz/" gives "dir/x.olz".
    while (text.endsWithChar ('\\') || text.endsWithChar ('/'))
        text = text.dropLastCharacters (1);

    for (const auto* extension : { ".olz", ".olvp" })
        if (text.endsWithIgnoreCase (extension))
            return text;

    return {};
}

juce::File projectFileFromArguments (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    for (const auto& argument : arguments)
        if (const auto path = projectPathFromArgument (argument); path.isNotEmpty())
            return workingFolder.getChildFile (path);

    return {};
}

} // namespace orlavo
