#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// How failed expectations print JUCE values; GoogleTest finds these next to the types.
namespace juce
{
inline void PrintTo (const Result& result, std::ostream* stream)
{
    *stream << (result.wasOk() ? "ok" : "failed: \"" + result.getErrorMessage().toStdString() + "\"");
}
} // namespace juce
