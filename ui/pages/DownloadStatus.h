#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <string>

namespace orlavo
{

// The asset store's latest report as the onboarding page shows it: a status text and the fraction
// done. The store's threads write it; the page's timer reads it on the message thread.
//
// Thread contract: every operation may be called on any thread. The text is guarded by a lock held
// only while it is copied, so a reader never sees half of a text; the fraction is one atomic value.
// A text and a fraction read one after the other may come from two different reports.
class DownloadStatus final
{
public:
    // What the page shows until the store says something, and in place of an empty message.
    static constexpr const char* checkingServerMessage = "Checking server ... ";

    DownloadStatus() = default;

    void report (const std::string& message, double fraction);

    juce::String getText() const;

    // The latest fraction as reported.
    double getFraction() const noexcept { return fraction.load(); }

    // The latest fraction as a progress bar may show it: clamped to 0 to 1, and 0 for a value
    // that is not finite.
    double getProgress() const noexcept;

private:
    mutable std::mutex textMutex; // guards text
    juce::String text { checkingServerMessage };
    std::atomic<double> fraction { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadStatus)
};

} // namespace orlavo
