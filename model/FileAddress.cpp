/*
 * Reads address text on its UTF-8 bytes, cutting the query and fragment at the first "#" or "?"
 * before anything else is looked at. localFileOfAddress and isHttpAddress both start from
 * addressWithoutQuery and then schemeLength, which measures the scheme once. unescapeAddressText
 * decodes in one pass and refuses a result that is not UTF-8; localFileOfAddress turns that
 * refusal into an empty file.
 */
#include "model/FileAddress.h"

#include <string>

namespace orlavo
{

namespace
{
int hexValue (char c)
{
    // The byte goes through uint8 so that 0x80 and above become positive characters; the result is
    // negative for anything that is not a hex digit.
    return juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<juce::uint8> (c)));
}

bool isSchemeCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The length of the scheme at the start of the bytes when "://" follows it, else 0.
size_t schemeLength (const std::string& bytes)
{
    size_t i = 0;

    while (i < bytes.size() && isSchemeCharacter (bytes[i]))
        ++i;

    return bytes.compare (i, 3, "://") == 0 ? i : 0;
}

std::string utf8Of (const juce::String& text)
{
    return std::string (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

std::optional<juce::String> unescapeAddressText (const juce::String& text, bool plusIsSpace)
{
    const auto bytes = utf8Of (text);
    std::string decoded;
    decoded.reserve (bytes.size());

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // The two bytes after "%" must exist; a trailing "%4" is copied as it stands.
        if (bytes[i] == '%' && i + 2 < bytes.size())
        {
            const auto high = hexValue (bytes[i + 1]);
            const auto low = hexValue (bytes[i + 2]);

            if (high >= 0 && low >= 0)
            {
                // For "%2F", high is 2 and low is 15, giving 0x2F, a slash. A decoded byte is not
                // read again, so "%252F" gives "%2F".
                decoded.push_back (static_cast<char> ((high << 4) + low));
                i += 2;
                continue;
            }
        }

        decoded.push_back (plusIsSpace && bytes[i] == '+' ? ' ' : bytes[i]);
    }

    if (decoded.empty())
        return juce::String();

    if (! juce::CharPointer_UTF8::isValidString (decoded.data(), static_cast<int> (decoded.size())))
        return std::nullopt;

    return juce::String::fromUTF8 (decoded.data(), static_cast<int> (decoded.size()));
}

juce::String addressWithoutQuery (const juce::String& address)
{
    const auto end = address.indexOfAnyOf ("#?");
    return end < 0 ? address : address.substring (0, end);
}

juce::URL urlWithoutQuery (const juce::String& address)
{
    return juce::URL::createWithoutParsing (addressWithoutQuery (address));
}

juce::File localFileOfAddress (const juce::String& address)
{
    const auto bytes = utf8Of (addressWithoutQuery (address));
    const auto scheme = schemeLength (bytes);

    // Only the lowercase "file" scheme is taken here, whereas isHttpAddress accepts its schemes in
    // any case.
    if (scheme != 4 || bytes.compare (0, 4, "file") != 0)
        return {};

    auto pathStart = scheme + 3;

    while (pathStart < bytes.size() && bytes[pathStart] == '/')
        ++pathStart;

    const auto path = unescapeAddressText (juce::String::fromUTF8 (bytes.data() + pathStart, static_cast<int> (bytes.size() - pathStart)), false);

    if (! path.has_value())
        return {};

    return juce::File ("/" + *path);
}

juce::File localFileOf (const juce::URL& url)
{
    return localFileOfAddress (url.toString (false));
}

bool isHttpAddress (const juce::String& address)
{
    const auto bytes = utf8Of (addressWithoutQuery (address));
    const auto length = schemeLength (bytes);

    if (length == 0)
        return false;

    const auto scheme = juce::String::fromUTF8 (bytes.data(), static_cast<int> (length)).toLowerCase();

    if (scheme != "http" && scheme != "https")
        return false;

    auto hostStart = length + 3;

    while (hostStart < bytes.size() && bytes[hostStart] == '/')
        ++hostStart;

    return hostStart < bytes.size() && bytes[hostStart] != ':';
}

} // namespace orlavo
