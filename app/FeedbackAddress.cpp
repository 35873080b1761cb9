/*
 * Builds the feedback form's address by percent-encoding each query value byte by byte from its
 * UTF-8 form, so that "Zoë" travels as "Zo%C3%AB" and a space as "%20".
 */
#include "app/FeedbackAddress.h"

namespace orlavo
{

namespace
{
bool isUnreserved (unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
           || byte == '_' || byte == '-' || byte == '.' || byte == '~';
}
} // namespace

juce::String encodeQueryValue (const juce::String& value)
{
    static constexpr const char* hexDigits = "0123456789ABCDEF";
    const auto utf8 = value.toStdString();
    std::string encoded;
    // Each byte grows to at most three characters ("%" and two digits), so this reserve covers the
    // worst case and the string never reallocates.
    encoded.reserve (utf8.size() * 3);

    for (const char c : utf8)
    {
        const auto byte = static_cast<unsigned char> (c);

        if (isUnreserved (byte))
        {
            encoded += c;
        }
        else
        {
            encoded += '%';
            // High four bits first, then low four: byte 0xAB gives 'A' then 'B'.
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0f];
        }
    }

    return juce::String (encoded);
}

juce::String feedbackAddress (const juce::String& formAddress, const juce::String& firstName, const juce::String& email,
                              const juce::String& computer, const juce::String& version)
{
    return formAddress
           + "?firstname=" + encodeQueryValue (firstName)
           + "&email=" + encodeQueryValue (email)
           + "&computer=" + encodeQueryValue (computer)
           + "&version=" + encodeQueryValue (version);
}

} // namespace orlavo
