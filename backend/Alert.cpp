#include "backend/Alert.h"

#include "platform/PostToMessageThread.h"

namespace orlavo
{

void Alert::show (AlertType kind, const std::string& message)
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

} // namespace orlavo
