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

    std::vector<Report> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (reports, {});
    }

private:
    std::mutex mutex;
    std::vector<Report> reports;
};

} // namespace orlavo
