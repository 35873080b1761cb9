#pragma once

#include "platform/Diagnostics.h"

#include <mutex>
#include <string>

namespace orlavo::test
{

// Collects the client's diagnostic text for one test and restores standard output after it.
class DiagnosticCapture final
{
public:
    DiagnosticCapture()
    {
        setDiagnosticSink ([this] (const std::string& text)
                           {
                               const std::lock_guard<std::mutex> lock (mutex);
                               captured += text;
                           });
    }

    ~DiagnosticCapture() { resetDiagnosticSink(); }

    std::string text() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return captured;
    }

private:
    mutable std::mutex mutex;
    std::string captured;
};

} // namespace orlavo::test
