/*
 * Sends diagnostic text to one replaceable sink, or to standard output when none is set, and uses
 * one mutex for both writing and replacing.
 */
#include "platform/Diagnostics.h"

#include <iostream>
#include <mutex>

namespace orlavo
{

namespace
{
std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

DiagnosticSink& currentSink()
{
    static DiagnosticSink sink;
    return sink;
}
} // namespace

void writeDiagnostic (const std::string& text)
{
    const std::lock_guard<std::mutex> lock (sinkMutex());

    // An empty std::function tests false, which is what resetDiagnosticSink sets by passing {}.
    if (auto& sink = currentSink())
    {
        sink (text);
        return;
    }

    std::cout << text << std::flush;
}

void setDiagnosticSink (DiagnosticSink sink)
{
    const std::lock_guard<std::mutex> lock (sinkMutex());
    currentSink() = std::move (sink);
}

void resetDiagnosticSink()
{
    setDiagnosticSink ({});
}

} // namespace orlavo
