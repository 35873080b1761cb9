#pragma once

#include <functional>
#include <string>

namespace orlavo
{

// Diagnostic text goes to standard output, written whole and flushed, unless a test has
// replaced the sink. The sink is called under a lock, so lines from workers never interleave.
// All three may be called on any thread.
using DiagnosticSink = std::function<void (const std::string& text)>;
void writeDiagnostic (const std::string& text);
void setDiagnosticSink (DiagnosticSink sink);
void resetDiagnosticSink();

} // namespace orlavo
