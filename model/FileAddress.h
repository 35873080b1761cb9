#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orlavo
{

// Addresses read from files and replies, taken apart without the framework's URL parsing: building
// a juce::URL from text parses its parameters, and reading its scheme, domain or local file walks
// the text again, at a cost that grows with the square of the text's length for some shapes (a
// "?" followed by many "&", many escapes, a long scheme). These read each text once. Any thread.

// The text with every "%" and two hex digits read as that byte; with plusIsSpace, a "+" reads as a
// space first (as the framework's unescaping has it). Nothing when the bytes are not UTF-8.
std::optional<juce::String> unescapeAddressText (const juce::String& text, bool plusIsSpace);

// The address up to its first "#" or "?".
juce::String addressWithoutQuery (const juce::String& address);

// The address up to its first "#" or "?", as a URL built without parsing. For every address the
// app writes (a file's, which escapes those characters) it equals juce::URL (address).
juce::URL urlWithoutQuery (const juce::String& address);

// The local file that a "file://" address names, as juce::URL (juce::File) writes it: the path
// after the scheme and its slashes, unescaped, under the root. The query and fragment are not part
// of it, a "+" stays a "+" (the writer escapes every "+" of a name). An empty file when the address
// is not of the "file" scheme or does not unescape to text.
juce::File localFileOfAddress (const juce::String& address);

// localFileOfAddress of the URL's text without its parameters.
juce::File localFileOf (const juce::URL& url);

// Whether the address (up to its first "#" or "?") is an http or https address with a host, the
// scheme in any case.
bool isHttpAddress (const juce::String& address);

} // namespace orlavo
