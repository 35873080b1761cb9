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

// Turns each catalogue report into a warning box on the message thread, titled after the kind
// of report, without blocking the thread that reports. Every report gives its own box, in the
// order reported, with one exception: while refusals are gathered (one refresh of the asset
// store), each refused file gets a diagnostic line at once and all of them share one box at the
// end, so that a catalogue full of unusable names cannot bury the window under boxes.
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

    // Any thread. From now on, refusals ("Unreferenced Audio File" reports) are gathered.
    void startGatheringRefusals();

    // Any thread. Ends the gathering and shows the refusals gathered since it started in one
    // box (refusalSummary); nothing when there were none.
    void showGatheredRefusals();

    // How many refused files one box names; the rest are counted.
    static constexpr size_t refusalsNamed = 5;

private:
    std::shared_ptr<AlertPresenter> getPresenter() const;
    void present (AlertType kind, const std::string& message);

    mutable std::mutex presenterMutex;
    std::shared_ptr<AlertPresenter> presenter;

    // Guarded by gatherMutex: whether refusals are gathered, the first few and how many.
    std::mutex gatherMutex;
    bool gathering = false;
    std::vector<std::string> firstRefusals;
    size_t refusalCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Alert)
};

// Gathers the alert's refusals for its own life, then shows them in one box.
class ScopedRefusalGathering final
{
public:
    explicit ScopedRefusalGathering (Alert& alertToUse)
        : alert (alertToUse)
    {
        alert.startGatheringRefusals();
    }
    ~ScopedRefusalGathering() { alert.showGatheredRefusals(); }

private:
    Alert& alert;

    JUCE_DECLARE_NON_COPYABLE (ScopedRefusalGathering)
};

// The text of the one box for the refusals of a refresh: a single refusal's message as it is;
// for more, the count, the first messages (each cut to a line of reasonable length) and how many
// more there were.
std::string refusalSummary (const std::vector<std::string>& firstMessages, size_t count);

} // namespace orlavo
