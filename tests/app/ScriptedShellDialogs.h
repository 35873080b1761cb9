#pragma once

#include "app/ShellDialogs.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orlavo::test
{

// Boxes and choosers that answer from a script instead of a window, each answer delivered through
// the message loop as the real ones are, and none once the dialogs are gone. Every request is
// recorded ("could not load", "save failed <path>", "too large <path>", "missing video", "question", "replace <path>",
// "save chooser <proposed path>", "open chooser", "video chooser"). A request without a scripted
// answer stays unanswered until answerAll is told otherwise (then: Cancel, or no file).
class ScriptedShellDialogs final : public ShellDialogs
{
public:
    void showCouldNotLoad() override { shown.push_back ("could not load"); }

    void showSaveFailed (const juce::File& target) override
    {
        shown.push_back ("save failed " + target.getFullPathName().toStdString());
    }

    void showTooLargeToSave (const juce::File& target, const juce::String& reason) override
    {
        shown.push_back ("too large " + target.getFullPathName().toStdString());
        tooLargeReasons.push_back (reason.toStdString());
    }

    void showMissingVideo (std::function<void (bool)> answer) override
    {
        shown.push_back ("missing video");
        deliver (missingVideoAnswers, std::move (answer), false);
    }

    void askToSaveChanges (std::function<void (int)> answer) override
    {
        shown.push_back ("question");
        deliver (questionAnswers, std::move (answer), static_cast<int> (cancelAnswer));
    }

    void askToReplace (const juce::File& existing, std::function<void (bool)> answer) override
    {
        shown.push_back ("replace " + existing.getFullPathName().toStdString());
        deliver (replaceAnswers, std::move (answer), false);
    }

    void chooseProjectToOpen (FileAnswer answer) override
    {
        shown.push_back ("open chooser");
        deliver (openAnswers, std::move (answer), juce::File());
    }

    void chooseProjectToSave (const juce::File& proposed, FileAnswer answer) override
    {
        shown.push_back ("save chooser " + proposed.getFullPathName().toStdString());
        deliver (saveAnswers, std::move (answer), juce::File());
    }

    void chooseVideo (FileAnswer answer) override
    {
        shown.push_back ("video chooser");
        deliver (videoAnswers, std::move (answer), juce::File());
    }

    std::deque<bool> missingVideoAnswers;
    std::deque<int> questionAnswers;
    std::deque<bool> replaceAnswers;
    std::deque<juce::File> openAnswers;
    std::deque<juce::File> saveAnswers;
    std::deque<juce::File> videoAnswers;
    std::vector<std::string> shown;
    std::vector<std::string> tooLargeReasons; // the reason of each "too large" box, in order

private:
    template <typename Value, typename Answer>
    void deliver (std::deque<Value>& script, Answer answer, Value whenEmpty)
    {
        auto value = whenEmpty;

        if (! script.empty())
        {
            value = script.front();
            script.pop_front();
        }

        juce::MessageManager::callAsync ([alive = std::weak_ptr<int> (token), answer = std::move (answer), value]
                                         {
                                             if (alive.lock() != nullptr)
                                                 answer (value);
                                         });
    }

    std::shared_ptr<int> token = std::make_shared<int> (0);
};

} // namespace orlavo::test
