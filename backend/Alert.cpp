#include "backend/Alert.h"

#include "platform/Diagnostics.h"
#include "platform/PostToMessageThread.h"

namespace orlavo
{

namespace
{
// Characters of one refusal a summary box shows: a name may be as long as the catalogue likes.
constexpr int summaryLineLength = 160;

std::string shortened (const std::string& message)
{
    const auto text = juce::String::fromUTF8 (message.data(), static_cast<int> (message.size()));

    if (text.length() <= summaryLineLength)
        return message;

    return (text.substring (0, summaryLineLength) + "...").toStdString();
}
} // namespace

std::string refusalSummary (const std::vector<std::string>& firstMessages, size_t count)
{
    if (count == 1 && firstMessages.size() == 1)
        return firstMessages.front();

    auto text = std::to_string (count) + " sample files were refused:";

    for (const auto& message : firstMessages)
        text += "\n" + shortened (message);

    if (count > firstMessages.size())
        text += "\n... and " + std::to_string (count - firstMessages.size()) + " more.";

    return text;
}

void Alert::show (AlertType kind, const std::string& message)
{
    if (kind == unreferencedAudioFileAlert)
    {
        const std::lock_guard<std::mutex> lock (gatherMutex);

        if (gathering)
        {
            writeDiagnosticLine (alertTitle (kind) + ": " + message);

            if (firstRefusals.size() < refusalsNamed)
                firstRefusals.push_back (message);

            ++refusalCount;
            return;
        }
    }

    present (kind, message);
}

void Alert::present (AlertType kind, const std::string& message)
{
    auto title = juce::String::fromUTF8 (alertTitle (kind).c_str());
    auto text = juce::String::fromUTF8 (message.data(), static_cast<int> (message.size()));

    if (const auto presenterToUse = getPresenter())
    {
        postToMessageThread (std::weak_ptr<AlertPresenter> (presenterToUse),
                             [title, text] (AlertPresenter& p)
                             {
                                 p.presentWarning (title, text);
                             });
        return;
    }

    juce::MessageManager::callAsync ([title, text]
                                     {
                                         juce::Logger::writeToLog ("Warning: " + title + ": " + text);
                                     });
}

void Alert::writeDiagnosticLine (const std::string& line)
{
    writeDiagnostic (line + "\n");
}

void Alert::setPresenter (std::shared_ptr<AlertPresenter> presenterToUse)
{
    const std::lock_guard<std::mutex> lock (presenterMutex);
    presenter = std::move (presenterToUse);
}

std::shared_ptr<AlertPresenter> Alert::getPresenter() const
{
    const std::lock_guard<std::mutex> lock (presenterMutex);
    return presenter;
}

void Alert::startGatheringRefusals()
{
    const std::lock_guard<std::mutex> lock (gatherMutex);
    gathering = true;
    firstRefusals.clear();
    refusalCount = 0;
}

void Alert::showGatheredRefusals()
{
    std::vector<std::string> first;
    size_t count = 0;
    {
        const std::lock_guard<std::mutex> lock (gatherMutex);
        gathering = false;
        first.swap (firstRefusals);
        count = std::exchange (refusalCount, 0);
    }

    if (count > 0)
        present (unreferencedAudioFileAlert, refusalSummary (first, count));
}

} // namespace orlavo
