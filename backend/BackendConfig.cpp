/*
 * Supplies the backend's base address and the addresses of the web pages the application opens.
 * backendBaseAddress prefers a non-blank, trimmed ORLAVO_BACKEND_URL from the environment over the
 * compiled-in default. Either one passes through withTrailingSlash, so endpoint paths can be
 * appended directly.
 */
#include "backend/BackendConfig.h"

#include <cstdlib>

#ifndef ORLAVO_BACKEND_URL_DEFAULT
#define ORLAVO_BACKEND_URL_DEFAULT "http://127.0.0.1:8642/"
#endif

namespace orlavo
{

namespace
{
// Our own placeholder domain for the web pages.
const char* const webRoot = "https://orlavo.example/";
} // namespace

juce::String withTrailingSlash (const juce::String& address)
{
    // Example: "host/api" becomes "host/api/", while "host/api/" and "" come back unchanged.
    if (address.isEmpty() || address.endsWithChar ('/'))
        return address;

    return address + "/";
}

juce::String backendBaseAddress()
{
    // std::getenv returns null when the variable is unset; a variable holding only whitespace
    // trims to empty and falls through to the default.
    if (const char* fromEnvironment = std::getenv ("ORLAVO_BACKEND_URL"))
    {
        const auto address = juce::String::fromUTF8 (fromEnvironment).trim();

        if (address.isNotEmpty())
            return withTrailingSlash (address);
    }

    return withTrailingSlash (ORLAVO_BACKEND_URL_DEFAULT);
}

juce::String helpPageUrl() { return juce::String (webRoot) + "help"; }
juce::String termsPageUrl() { return juce::String (webRoot) + "terms"; }
juce::String feedbackPageUrl() { return juce::String (webRoot) + "feedback"; }
juce::String addUserPageUrl() { return juce::String (webRoot) + "account/new"; }
juce::String passwordResetPageUrl() { return juce::String (webRoot) + "reset-password"; }
juce::String downloadPageUrl() { return juce::String (webRoot) + "download"; }
juce::String codecsPageUrl() { return juce::String (webRoot) + "help/codecs"; }

} // namespace orlavo
