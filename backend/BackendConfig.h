#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// The one place that holds the addresses the application talks to or opens.
//
// The backend's base address (always ending in "/") comes from the build setting
// ORLAVO_BACKEND_URL; the environment variable of the same name overrides it at run time, so
// the local backend can run on any port. Plain http is meant for the local backend on
// loopback; https keeps libcurl's certificate checks.
//
// Thread contract: every function here may be called on any thread.
juce::String backendBaseAddress();

// Appends "/" when the address does not end in one; an empty text stays empty.
juce::String withTrailingSlash (const juce::String& address);

// Web pages opened in the browser. The feedback page is the bare form address; its query keys
// are added by the caller.
juce::String helpPageUrl();
juce::String termsPageUrl();
juce::String feedbackPageUrl();
juce::String addUserPageUrl();
juce::String passwordResetPageUrl();
juce::String downloadPageUrl();
juce::String codecsPageUrl();

} // namespace orlavo
