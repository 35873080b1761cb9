#pragma once

#include "backend/AlertPresenter.h"
#include "model/AlertBase.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

namespace orlavo
{

// Turns each catalogue report into a warning box on the message thread, titled after the kind
// of report, without blocking the thread that reports. Every report gives its own box, in the
// order reported; nothing is merged or limited.
class Alert final : public AlertBase
{
public:
    Alert() = default;

    // Any thread; returns at once. The report (with its own copy of the message) is posted to
    // the message thread for the presenter set now, so it does not depend on this Alert still
    // existing when it arrives; a presenter its owner has let go of by then shows nothing.
    // With no presenter set, the report goes to the log instead.
    void show (AlertType kind, const std::string& message) override;

    // Any thread. Reports posted before the change go to the presenter they were posted for.
    void setPresenter (std::shared_ptr<AlertPresenter> presenterToUse);

private:
    std::shared_ptr<AlertPresenter> getPresenter() const;

    mutable std::mutex presenterMutex;
    std::shared_ptr<AlertPresenter> presenter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Alert)
};

} // namespace orlavo
