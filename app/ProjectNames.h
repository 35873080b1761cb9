#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// The extension of project files, without its full stop, and the older one that is still opened.
inline constexpr const char* projectExtension = "olvp";
inline constexpr const char* olderProjectExtension = "olz";

// The file name Save As proposes for a project over the video at videoPath: the video's name up
// to its last full stop, then ".olvp". A name whose only full stop is its first character keeps
// it (".mp4" gives ".mp4.olvp"). Any thread.
juce::String saveAsFileName (const juce::String& videoPath);

// The file Save As writes for the file the user chose: as chosen when its name has an extension,
// else with ".olvp" appended, so that the open chooser and a command line find it again. A name
// whose only full stop is its first character has no extension (".spot" gives ".spot.olvp").
// Any thread.
juce::File withProjectExtension (const juce::File& chosen);

// How the recent-projects menu lists a stored project URL text: the part after the last "/" of
// the text before any "?" or "#", with its URL escapes decoded and a ".olz" or ".olvp" extension (any case) removed. Any thread.
juce::String recentProjectTitle (const juce::String& urlText);

// The message of the "Couldn't save the file!" box for a project that would not open again: the
// bound it passes (as the limits' check names it), that the target was left as it was (an
// unnamed target reads "The file"), and what saves it: removing sections, which also arranges
// every section anew. Any thread.
juce::String tooLargeToSaveMessage (const juce::File& target, const juce::String& reason);

} // namespace orlavo
