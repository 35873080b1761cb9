#pragma once

#include "platform/PostToMessageThread.h"
#include "ui/pages/VideoFileChooser.h"

#include <deque>
#include <memory>

namespace orlavo::test
{

// A video chooser that answers from a script instead of a dialog: each request takes the next
// answer (juce::File() when the script has run out, as a cancelled dialog gives) and delivers it
// through the message loop, as the real chooser does. Nothing arrives once the chooser is gone.
class ScriptedVideoFileChooser final : public VideoFileChooser
{
public:
    explicit ScriptedVideoFileChooser (std::deque<juce::File> answersToGive = {})
        : answers (std::move (answersToGive))
    {
    }

    void chooseVideo (Completion done) override
    {
        ++requests;
        juce::File answer;

        if (! answers.empty())
        {
            answer = answers.front();
            answers.pop_front();
        }

        postToMessageThread (std::weak_ptr<Token> (token), [answer, done = std::move (done)] (Token&)
                             {
                                 if (done)
                                     done (answer);
                             });
    }

    std::deque<juce::File> answers;
    int requests = 0;

private:
    // Gone with the chooser, so that no answer arrives after it.
    struct Token
    {
    };

    std::shared_ptr<Token> token = std::make_shared<Token>();
};

} // namespace orlavo::test
