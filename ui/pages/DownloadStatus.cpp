#include "ui/pages/DownloadStatus.h"

#include <cmath>
#include <utility>

namespace orlavo
{

void DownloadStatus::report (const std::string& message, double newFraction)
{
    // Converted before the lock is taken, so the lock is held only for the exchange.
    auto newText = message.empty() ? juce::String (checkingServerMessage)
                                   : juce::String (juce::CharPointer_UTF8 (message.c_str()));

    {
        const std::lock_guard<std::mutex> lock (textMutex);
        std::swap (text, newText);
    }

    fraction.store (newFraction);
}

juce::String DownloadStatus::getText() const
{
    const std::lock_guard<std::mutex> lock (textMutex);
    return text;
}

double DownloadStatus::getProgress() const noexcept
{
    const auto value = fraction.load();

    if (! std::isfinite (value))
        return 0.0;

    return juce::jlimit (0.0, 1.0, value);
}

} // namespace orlavo
