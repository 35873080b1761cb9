/*
 * Turns request parameters into the two body encodings the backend accepts, form-encoded text and
 * a JSON object, and guards what reaches the wire and the logs: secret header values are masked
 * when headers are described, and bearer tokens are checked for control characters. The functions
 * keep no state and call only each other and the framework.
 */
#include "backend/BackendWire.h"

namespace orlavo
{

namespace
{
bool isUnreserved (unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
           || c == '-' || c == '.' || c == '_' || c == '~';
}

} // namespace

juce::String percentEncodeFormText (const juce::String& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;

    // Walks the UTF-8 bytes, not the characters, so "é" (bytes C3 A9) becomes "%C3%A9" and a space
    // becomes "%20", never "+".
    for (const char* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = static_cast<unsigned char> (*p);

        if (isUnreserved (c))
        {
            out += static_cast<char> (c);
        }
        else
        {
            out += '%';
            // High nibble, then low nibble: "&" (0x26) gives "%26".
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }

    return juce::String (out); // pure ASCII
}

juce::String formBody (const RequestParameters& parameters)
{
    juce::StringArray pairs;

    // The map iterates in key order, so {"b":"2", "a":"x y"} always gives "a=x%20y&b=2".
    for (const auto& [key, value] : parameters)
        pairs.add (percentEncodeFormText (key) + "=" + percentEncodeFormText (value));

    return pairs.joinIntoString ("&");
}

juce::String jsonBody (const RequestParameters& parameters)
{
    auto object = std::make_unique<juce::DynamicObject>();

    for (const auto& [key, value] : parameters)
        object->setProperty (juce::Identifier (key), value);

    // The framework's writer escapes the bell as "\a", which JSON does not have: it becomes
    // "\u0007". Escapes are read in pairs, so an escaped backslash before an "a" stays as it is.
    const auto written = juce::JSON::toString (juce::var (object.release())).toStdString();
    std::string body;
    body.reserve (written.size());

    // Copies each escape as a whole pair: in the written text \\a the two backslashes are taken
    // together, and the a after them is copied unchanged; a backslash that ends the text is copied
    // alone.
    for (size_t i = 0; i < written.size(); ++i)
    {
        if (written[i] == '\\' && i + 1 < written.size())
        {
            body += written[i + 1] == 'a' ? std::string ("\\u0007") : written.substr (i, 2);
            ++i;
            continue;
        }

        body += written[i];
    }

    return juce::String::fromUTF8 (body.data(), (int) body.size());
}

bool isSecretHeader (const juce::String& name)
{
    // Trimmed and lower-cased first, so " X-Api-Key" is caught by the "key" rule, as is any name
    // that merely contains one of the three words.
    const auto lower = name.trim().toLowerCase();

    return lower == "set-cookie" || lower == "authorization" || lower == "www-authenticate"
           || lower.contains ("token") || lower.contains ("cookie") || lower.contains ("key");
}

juce::String describeResponseHeaders (const juce::StringPairArray& headers)
{
    juce::StringPairArray shown;
    const auto& keys = headers.getAllKeys();
    const auto& values = headers.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
        shown.set (keys[i], isSecretHeader (keys[i]) ? juce::String ("<hidden>") : values[i]);

    return shown.getDescription();
}

bool isUsableToken (const std::string& token)
{
    // Bytes at or above 0x80 pass, and an empty token is accepted.
    for (const auto c : token)
        if (static_cast<unsigned char> (c) < 0x20 || c == 0x7f)
            return false;

    return true;
}

} // namespace orlavo
