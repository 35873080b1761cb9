#include "app/ProjectNames.h"

namespace orlavo
{

juce::String saveAsFileName (const juce::String& videoPath)
{
    const int nameStart = videoPath.lastIndexOfChar (juce::File::getSeparatorChar()) + 1;
    const int lastDot = videoPath.lastIndexOfChar ('.');
    const auto base = lastDot > nameStart ? videoPath.substring (nameStart, lastDot) : videoPath.substring (nameStart);

    return base + "." + projectExtension;
}

juce::File withProjectExtension (const juce::File& chosen)
{
    const auto name = chosen.getFileName();

    if (name.isEmpty() || name.lastIndexOfChar ('.') > 0)
        return chosen;

    return chosen.getSiblingFile (name + "." + projectExtension);
}

juce::String recentProjectTitle (const juce::String& urlText)
{
    auto title = juce::URL::removeEscapeChars (urlText.fromLastOccurrenceOf ("/", false, false));

    for (const auto* extension : { olderProjectExtension, projectExtension })
    {
        const auto withDot = juce::String (".") + extension;

        if (title.endsWithIgnoreCase (withDot))
            return title.dropLastCharacters (withDot.length());
    }

    return title;
}

} // namespace orlavo
