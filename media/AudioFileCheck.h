#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// True when an audio file says it is longer than it is, the mark of a download cut short that a
// reader would still open: a RIFF (WAV) or FORM (AIFF) file whose container size reaches past the
// file's end, or an MP3 file whose Info/Xing header counts more bytes than follow it. Files
// that declare no size pass. Any thread.
bool audioFileIsTruncated (juce::InputStream& stream);
bool audioFileIsTruncated (const juce::File& file);

} // namespace orlavo
