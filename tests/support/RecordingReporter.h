#pragma once

#include "model/AlertBase.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orlavo
{

// A reporter that keeps every report, for tests that check what a reader complained about.
class RecordingReporter final : public AlertBase
{
public:
    using Report = std::pair<AlertType, std::string>;

    void show (AlertType kind, const std::string& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        reports.emplace_back (kind, message);
    }

    void writeDiagnosticLine (const std::string& line) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lines.push_back (line);
    }

    std::vector<Report> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (reports, {});
    }

    // The diagnostic lines written so far, which are then forgotten.
    std::vector<std::string> takeLines()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (lines, {});
    }

private:
    std::mutex mutex;
    std::vector<Report> reports;
    std::vector<std::string> lines;
};

} // namespace orlavo
