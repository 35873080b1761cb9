/*
 * Text helpers for catalogue reading. They split delimited lists, check that a catalogue name can
 * stand as a single file name, and turn type names into numbers. A missed type name is reported
 * through the document's reporter.
 */
#include "model/CatalogueText.h"

#include <juce_core/juce_core.h>

namespace orlavo
{

std::vector<std::string> splitString (const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::string current;

    for (const auto c : text)
    {
        if (c != delimiter)
        {
            current += c;
            continue;
        }

        // A delimiter closes the current piece, and an empty piece is skipped; this covers a
        // leading delimiter and two delimiters in a row, so "A;;B" gives two pieces.
        if (! current.empty())
            pieces.push_back (current);

        current.clear();
    }

    // The text after the last delimiter is a piece of its own; without this step, "A;B" would give
    // only A.
    if (! current.empty())
        pieces.push_back (current);

    return pieces;
}

bool isPlainFileName (const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;

    for (const auto c : name)
    {
        const auto byte = static_cast<unsigned char> (c);

        // Bytes at or above 0x80 pass this test, because multi-byte UTF-8 is checked as a whole
        // below.
        if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    }

    if (! juce::CharPointer_UTF8::isValidString (name.data(), static_cast<int> (name.size())))
        return false;

    const auto text = juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()));

    // U+0080 to U+009F take two bytes in UTF-8, and both bytes pass the byte test above, so they
    // can only be caught after decoding.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p >= 0x80 && *p <= 0x9f)
            return false;

    // Any other character the platform's file naming refuses makes createLegalFileName change the
    // text, so this comparison refuses it.
    return juce::File::createLegalFileName (text) == text;
}

int32_t lookUpReportedType (const NameTable& table, const std::string& text, const JsonDocument& document,
                            const std::string& sampleName)
{
    const auto value = lookUpType (table, text);

    // 0 is never a table value, so it marks a miss.
    if (value == 0)
        document.report (unknownSampleTypeAlert, "File : " + sampleName + " / type : " + text);

    return value;
}

void reportUnsafeFileName (const JsonDocument& document, const std::string& name)
{
    document.report (unreferencedAudioFileAlert, "File : " + name + " / not a plain file name");
}

} // namespace orlavo
