#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

namespace orlavo
{

// Opens a web page in the user's browser. Pages and menus take one of these, so that tests can
// record the addresses instead of starting a browser. Returns false when the address is refused.
using WebPageOpener = std::function<bool (const juce::String& address)>;

// True for an absolute http or https address with a host, made only of letters, digits,
// - . _ ~ : / ? # [ ] @ & + , ; = and %XX escapes. Everything else (spaces, quotes, $, brackets,
// control characters, text beyond ASCII) must arrive percent-encoded: the address is handed to a
// launcher script, and nothing in it may mean anything but an address there. Any thread.
bool isOpenableWebAddress (const juce::String& address);

// Runs program with the address as its one argument, without a shell, and returns at once: the
// program is waited for on a thread of its own, and a program that cannot start or ends with an
// error is reported as a diagnostic line. A refused address starts nothing and is reported too.
// The program, and the browser it may run in the foreground, are the user's (runDetachedProcess):
// a quit, SIGTERM, SIGHUP or a crash of this app never ends them. Any thread.
bool openWebPageWith (const std::string& program, const juce::String& address);

// The system's opener: openWebPageWith ("xdg-open", address). The framework's own launcher
// passes the address through a shell, so it is not used.
bool openInBrowser (const juce::String& address);

} // namespace orlavo
