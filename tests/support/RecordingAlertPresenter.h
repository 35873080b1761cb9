#pragma once

#include "backend/AlertPresenter.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace orlavo::test
{

// A presenter that keeps every box it is asked to show, and whether it was asked on the message
// thread (the only thread a presenter is called on).
class RecordingAlertPresenter final : public AlertPresenter
{
public:
    struct Box
    {
        juce::String title;
        juce::String message;
        bool onMessageThread;
    };

    void presentWarning (const juce::String& title, const juce::String& message) override
    {
        boxes.push_back ({ title, message, juce::MessageManager::existsAndIsCurrentThread() });
    }

    // Every box as a "title: message" line, for failure messages and text searches.
    juce::String text() const
    {
        juce::StringArray lines;

        for (const auto& box : boxes)
            lines.add (box.title + ": " + box.message);

        return lines.joinIntoString ("\n");
    }

    std::vector<Box> boxes;
};

} // namespace orlavo::test
