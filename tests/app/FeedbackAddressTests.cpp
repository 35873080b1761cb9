/*
 * Checks the feedback link. encodeQueryValue percent-encodes every UTF-8 byte except ASCII
 * letters, digits and - _ . ~, and feedbackAddress appends firstname, email, computer and version
 * in that order, each value encoded.
 */
#include "app/FeedbackAddress.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
TEST (FeedbackAddress, EncodesEveryByteButLettersDigitsAndUnreservedMarks)
{
    struct Case
    {
        const char* value;
        const char* encoded;
    };

    // Worked examples: 'ë' is the two UTF-8 bytes C3 AB and becomes %C3%AB, '+' and '@' become %2B
    // and %40, while '_', '-', '.' and '~' pass unchanged and an empty value stays empty.
    const Case cases[] = {
        { "Ann Marie", "Ann%20Marie" },
        { "ann+test@example.com", "ann%2Btest%40example.com" },
        { "a_b-c.d~e", "a_b-c.d~e" },
        { "", "" },
        { "Zoë", "Zo%C3%AB" },
        { "&=?#/%", "%26%3D%3F%23%2F%25" },
        { "\"'<>", "%22%27%3C%3E" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (encodeQueryValue (juce::CharPointer_UTF8 (c.value)), juce::String (c.encoded));
    }
}

TEST (FeedbackAddress, PutsTheFourValuesInOrder)
{
    EXPECT_EQ (feedbackAddress ("https://example.org/feedback", "Ann Marie", "ann+test@example.com", "Linux", "1.1.11"),
               "https://example.org/feedback?firstname=Ann%20Marie&email=ann%2Btest%40example.com&computer=Linux&version=1.1.11");

    // An empty first name still yields "firstname=" with nothing after it, and the space in
    // "Unknown OS" becomes %20.
    EXPECT_EQ (feedbackAddress ("https://example.org/feedback", "", "ann@example.com", "Unknown OS", "1.1.11"),
               "https://example.org/feedback?firstname=&email=ann%40example.com&computer=Unknown%20OS&version=1.1.11");
}
} // namespace
} // namespace orlavo
