/*
 * Compares dotted version texts numerically. versionParts splits at each full stop,
 * versionPartValue reads each part like atol but saturates, and isNewerVersion walks both lists to
 * the longer length, padding with zeros.
 */
#include "ui/pages/VersionCompare.h"

#include <limits>

namespace orlavo
{

namespace
{
bool isBlank (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

juce::StringArray versionParts (const juce::String& text)
{
    juce::StringArray parts;

    // An empty text would otherwise give one empty part; both compare the same, since a missing
    // part and an empty part both read as 0.
    if (text.isEmpty())
        return parts;

    int start = 0;

    for (;;)
    {
        // "1..2" yields "1", "", "2"; a trailing stop gives a final empty part.
        const auto stop = text.indexOfChar (start, '.');

        if (stop < 0)
        {
            parts.add (text.substring (start));
            return parts;
        }

        parts.add (text.substring (start, stop));
        start = stop + 1;
    }
}

int64_t partAt (const juce::StringArray& parts, int index) noexcept
{
    return index < parts.size() ? versionPartValue (parts[index]) : 0;
}
} // namespace

int64_t versionPartValue (const juce::String& part) noexcept
{
    auto p = part.getCharPointer();

    while (isBlank (*p))
        ++p;

    bool negative = false;

    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }

    // Accumulated as a negative number, whose range reaches the lowest value too.
    constexpr auto lowest = std::numeric_limits<int64_t>::min();
    int64_t value = 0;

    // Digits are subtracted, so "123" goes 0, -1, -12, -123.
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = static_cast<int64_t> (*p - '0');

        // True exactly when value * 10 - digit would fall below lowest; the value is then pinned
        // there, and every later digit fails the test again, so it stays pinned.
        if (value < (lowest + digit) / 10)
            value = lowest;
        else
            value = value * 10 - digit;
    }

    if (negative)
        return value;

    // A pinned value has no positive counterpart, so it maps to max; "-9223372036854775808"
    // returns lowest above and is exact.
    return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
}

bool isNewerVersion (const juce::String& current, const juce::String& latest)
{
    const auto currentParts = versionParts (current);
    const auto latestParts = versionParts (latest);
    const auto count = juce::jmax (currentParts.size(), latestParts.size());

    for (int i = 0; i < count; ++i)
    {
        const auto a = partAt (currentParts, i);
        const auto b = partAt (latestParts, i);

        // The first differing part decides; equal parts all the way through mean not newer.
        if (a < b)
            return true;

        if (a > b)
            return false;
    }

    return false;
}

} // namespace orlavo
