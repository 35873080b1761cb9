#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// Gives target the value of source. JUCE 7's URL copy assignment memcpys from a null pointer
// when the URL has no POST data (undefined behaviour that UBSan stops on), so every URL
// assignment from an lvalue goes through a copy construction and a move instead.
inline void assignUrl (juce::URL& target, const juce::URL& source)
{
    target = juce::URL (source);
}

} // namespace orlavo
