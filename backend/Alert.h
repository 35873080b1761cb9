#pragma once

#include "backend/AlertPresenter.h"
#include "model/AlertBase.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orlavo
{

// The reports of one kind gathered during a refresh: how many, and the first few messages.
struct GatheredReports
{
    AlertType kind = 0;
    size_t count = 0;
    std::vector<std::string> first;
};

// The one box for the reports of a refresh, by kind in the order each kind first came. A single
// report keeps its own title and message. Otherwise the title is the kinds' titles and the text
// gives, for each kind, how many there were, the first messages (each cut to a line of reasonable
// length) and how many more.
struct ReportBox
{
    std::string title;
    std::string message;
};

ReportBox reportSummary (const std::vector<GatheredReports>& kinds);

// Turns each catalogue report into a warning box on the message thread, titled after the kind
// of report, without blocking the thread that reports. Outside a gathering every report gives its
// own box, in the order reported. While reports are gathered (one refresh of the asset store),
// each report of any kind gets a diagnostic line at once and all of them share one box at the end
// (reportSummary), so that a catalogue full of faults cannot bury the window under boxes.
class Alert final : public AlertBase
{
public:
    Alert() = default;

    // Any thread; returns at once. The report (with its own copy of the message) is posted to
    // the message thread for the presenter set now, so it does not depend on this Alert still
    // existing when it arrives; a presenter its owner has let go of by then shows nothing.
    // With no presenter set, the report goes to the log instead.
    void show (AlertType kind, const std::string& message) override;

    // Any thread: the line, with a newline, to the diagnostic output.
    void writeDiagnosticLine (const std::string& line) override;

    // Any thread. Reports posted before the change go to the presenter they were posted for.
    void setPresenter (std::shared_ptr<AlertPresenter> presenterToUse);

    // Any thread. From now on, reports are gathered.
    void startGathering();

    // Any thread. Ends the gathering and shows the reports gathered since it started in one box;
    // nothing when there were none.
    void showGathered();

    // How many reports of each kind one box names; the rest are counted.
    static constexpr size_t reportsNamed = 5;

private:
    std::shared_ptr<AlertPresenter> getPresenter() const;
    void present (const std::string& title, const std::string& message);

    mutable std::mutex presenterMutex;
    std::shared_ptr<AlertPresenter> presenter;

    // Guarded by gatherMutex: whether reports are gathered, and those gathered, by kind.
    std::mutex gatherMutex;
    bool gathering = false;
    std::vector<GatheredReports> gathered;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Alert)
};

// Gathers the alert's reports for its own life, then shows them in one box.
class ScopedAlertGathering final
{
public:
    explicit ScopedAlertGathering (Alert& alertToUse)
        : alert (alertToUse)
    {
        alert.startGathering();
    }
    ~ScopedAlertGathering() { alert.showGathered(); }

private:
    Alert& alert;

    JUCE_DECLARE_NON_COPYABLE (ScopedAlertGathering)
};

} // namespace orlavo
