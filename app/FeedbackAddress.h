#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// A query value as the feedback form expects it: every UTF-8 byte other than an ASCII letter or
// digit or one of _ - . ~ becomes "%" and two upper-case hexadecimal digits. Any thread.
juce::String encodeQueryValue (const juce::String& value);

// The feedback form's address with the user's first name, e-mail address, computer and the
// application's version as the query keys firstname, email, computer and version. Any thread.
juce::String feedbackAddress (const juce::String& formAddress, const juce::String& firstName, const juce::String& email,
                              const juce::String& computer, const juce::String& version);

} // namespace orlavo
