/*
 * Derives project file names and recent-menu titles from paths and URL text, and words the message
 * for a project too large to save. Each function computes its result from its arguments alone,
 * with no shared state.
 */
#include "app/ProjectNames.h"

#include "model/FileAddress.h"

namespace orlavo
{

juce::String saveAsFileName (const juce::String& videoPath)
{
    // When the path has no separator, lastIndexOfChar gives -1, so nameStart is 0 and the whole
    // text is the name.
    const int nameStart = videoPath.lastIndexOfChar (juce::File::getSeparatorChar()) + 1;
    const int lastDot = videoPath.lastIndexOfChar ('.');
    // "/v/clip.mp4" gives nameStart 3 and lastDot 7, so the base is "clip". In "/v/.mp4" lastDot
    // equals nameStart, so the base keeps ".mp4".
    const auto base = lastDot > nameStart ? videoPath.substring (nameStart, lastDot) : videoPath.substring (nameStart);

    return base + "." + projectExtension;
}

juce::File withProjectExtension (const juce::File& chosen)
{
    const auto name = chosen.getFileName();

    // A dot at index 0 is not an extension, so ".spot" goes on to become ".spot.olvp".
    if (name.isEmpty() || name.lastIndexOfChar ('.') > 0)
        return chosen;

    return chosen.getSiblingFile (name + "." + projectExtension);
}

juce::String recentProjectTitle (const juce::String& urlText)
{
    // A query or fragment is no part of the file's name (the app writes neither).
    const auto name = addressWithoutQuery (urlText).fromLastOccurrenceOf ("/", false, false);
    auto title = unescapeAddressText (name, true).value_or (name);

    // Only the first matching extension is removed: "a.olvp.olz" loses ".olz" alone.
    for (const auto* extension : { olderProjectExtension, projectExtension })
    {
        const auto withDot = juce::String (".") + extension;

        if (title.endsWithIgnoreCase (withDot))
            return title.dropLastCharacters (withDot.length());
    }

    return title;
}

juce::String tooLargeToSaveMessage (const juce::File& target, const juce::String& reason)
{
    const auto where = target == juce::File() ? juce::String ("The file") : target.getFullPathName();
    return "The project holds more than a project file can carry and still open again (" + reason + "), so it was not saved. " + where
           + " was left as it was. Remove some sections and save again.";
}

} // namespace orlavo
