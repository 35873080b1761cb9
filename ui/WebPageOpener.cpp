#include "ui/WebPageOpener.h"

#include "backend/BackendWire.h"
#include "platform/ProcessRunner.h"

#include <cstring>
#include <thread>

namespace orlavo
{

namespace
{
bool isHexDigit (juce::juce_wchar c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isPlainAddressCharacter (juce::juce_wchar c) noexcept
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;

    return c != 0 && juce::CharPointer_ASCII ("-._~:/?#[]@&+,;=").indexOf (c) >= 0;
}

bool hasOnlyPlainCharactersAndEscapes (const juce::String& address)
{
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '%')
        {
            // Two hex digits must follow; the string ends at the first character that is not one.
            for (int digit = 0; digit < 2; ++digit)
            {
                ++p;

                if (p.isEmpty() || ! isHexDigit (*p))
                    return false;
            }
        }
        else if (! isPlainAddressCharacter (c))
        {
            return false;
        }
    }

    return true;
}

// The length of "http://" or "https://" at the start, compared without regard to case; 0 for
// any other beginning.
int schemeLength (const juce::String& address)
{
    for (const auto* scheme : { "http://", "https://" })
        if (address.startsWithIgnoreCase (scheme))
            return static_cast<int> (std::strlen (scheme));

    return 0;
}
} // namespace

bool isOpenableWebAddress (const juce::String& address)
{
    const auto start = schemeLength (address);

    if (start == 0)
        return false;

    // A host must follow the scheme.
    const auto rest = address.substring (start);

    if (rest.isEmpty() || rest.startsWithChar ('/') || rest.startsWithChar ('?') || rest.startsWithChar ('#'))
        return false;

    return hasOnlyPlainCharactersAndEscapes (address);
}

bool openWebPageWith (const std::string& program, const juce::String& address)
{
    if (! isOpenableWebAddress (address))
    {
        writeDiagnostic ("Refused to open a web page whose address is not a plain http(s) address\r\n");
        return false;
    }

    // The opener may wait for the browser to close, so it is waited for away from the caller.
    // The thread holds only its own copies and may outlive everything else. What the opener
    // starts is the user's: it runs detached, and nothing that ends this app ends it.
    std::thread ([arguments = std::vector<std::string> { program, address.toStdString() }]
                 {
                     const auto result = runDetachedProcess (arguments);

                     if (! result.succeeded())
                         writeDiagnostic ("Could not open a web page: " + arguments.front() + ": " + result.describe() + "\r\n");
                 })
        .detach();

    return true;
}

bool openInBrowser (const juce::String& address)
{
    return openWebPageWith ("xdg-open", address);
}

} // namespace orlavo
