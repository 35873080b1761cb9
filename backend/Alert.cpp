/*
 * Turns catalogue reports into warning boxes. Outside a gathering, show presents each report at
 * once. Between startGathering and showGathered, show files each report under its kind, with a
 * count and up to reportsNamed messages. showGathered then folds the gathered kinds into one box
 * through reportSummary. present posts the box to the current presenter on the message thread, or
 * to the log when no presenter is set. Separate mutexes guard the gathering state and the
 * presenter.
 */
#include "backend/Alert.h"

#include "platform/Diagnostics.h"
#include "platform/PostToMessageThread.h"

#include <algorithm>

namespace orlavo
{

namespace
{
// Characters of one report a summary box shows: a name may be as long as the catalogue likes.
constexpr int summaryLineLength = 160;

std::string shortened (const std::string& message)
{
    const auto text = juce::String::fromUTF8 (message.data(), static_cast<int> (message.size()));

    // The length is measured in characters of the decoded text, not bytes, so a multibyte name is
    // never cut inside a character; text of 160 characters or fewer returns the original string
    // unchanged.
    if (text.length() <= summaryLineLength)
        return message;

    return (text.substring (0, summaryLineLength) + "...").toStdString();
}

// The first line of a kind's part of a summary box.
std::string countLine (AlertType kind, size_t count)
{
    const auto one = count == 1;
    const auto number = std::to_string (count);

    // Three kinds have their own wording; any other kind uses its title, or "other reports" when
    // the title is empty. For example, count 2 with title "X" gives "2 reports of X:".
    switch (kind)
    {
        case unreferencedAudioFileAlert:
            return number + (one ? " sample file was refused:" : " sample files were refused:");
        case jsonErrorAlert:
            return number + (one ? " key was missing from the catalogue:" : " keys were missing from the catalogue:");
        case unknownSampleTypeAlert:
            return number + (one ? " sample type was not known:" : " sample types were not known:");
        default:
            break;
    }

    const auto title = alertTitle (kind);

    if (title.empty())
        return number + (one ? " other report:" : " other reports:");

    return number + (one ? " report of " : " reports of ") + title + ":";
}

std::string kindSummary (const GatheredReports& reports)
{
    auto text = countLine (reports.kind, reports.count);

    for (const auto& message : reports.first)
        text += "\n" + shortened (message);

    // Example: a count of 8 with five named messages adds "... and 3 more."; when nothing was
    // dropped the count equals the number named and no line is added.
    if (reports.count > reports.first.size())
        text += "\n... and " + std::to_string (reports.count - reports.first.size()) + " more.";

    return text;
}
} // namespace

ReportBox reportSummary (const std::vector<GatheredReports>& kinds)
{
    // Only a lone report of a lone kind keeps its own title and its full, unshortened message.
    if (kinds.size() == 1 && kinds.front().count == 1 && kinds.front().first.size() == 1)
        return { alertTitle (kinds.front().kind), kinds.front().first.front() };

    ReportBox box;

    for (const auto& reports : kinds)
    {
        // Kinds with an empty title add nothing to the title; the other titles are joined with " /
        // " in the order the kinds first came.
        if (const auto title = alertTitle (reports.kind); ! title.empty())
            box.title += (box.title.empty() ? "" : " / ") + title;

        box.message += (box.message.empty() ? "" : "\n\n") + kindSummary (reports);
    }

    return box;
}

void Alert::show (AlertType kind, const std::string& message)
{
    {
        const std::lock_guard<std::mutex> lock (gatherMutex);

        if (gathering)
        {
            // The diagnostic line is written for every report, whether it is named in the box or
            // only counted.
            writeDiagnosticLine (alertTitle (kind) + ": " + message);

            auto reports = std::find_if (gathered.begin(), gathered.end(), [kind] (const GatheredReports& r)
                                         {
                                             return r.kind == kind;
                                         });

            if (reports == gathered.end())
                reports = gathered.insert (gathered.end(), GatheredReports { kind, 0, {} });

            if (reports->first.size() < reportsNamed)
                reports->first.push_back (message);

            ++reports->count;
            return;
        }
    }

    // Reached after the lock is released, so presenting never holds gatherMutex.
    present (alertTitle (kind), message);
}

void Alert::present (const std::string& title, const std::string& message)
{
    auto titleText = juce::String::fromUTF8 (title.data(), static_cast<int> (title.size()));
    auto text = juce::String::fromUTF8 (message.data(), static_cast<int> (message.size()));

    if (const auto presenterToUse = getPresenter())
    {
        // Only a weak pointer travels with the message, so this post does not keep the presenter
        // alive.
        postToMessageThread (std::weak_ptr<AlertPresenter> (presenterToUse),
                             [titleText, text] (AlertPresenter& p)
                             {
                                 p.presentWarning (titleText, text);
                             });
        return;
    }

    juce::MessageManager::callAsync ([titleText, text]
                                     {
                                         juce::Logger::writeToLog ("Warning: " + titleText + ": " + text);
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

void Alert::startGathering()
{
    const std::lock_guard<std::mutex> lock (gatherMutex);
    gathering = true;
    gathered.clear();
}

void Alert::showGathered()
{
    std::vector<GatheredReports> reports;
    {
        const std::lock_guard<std::mutex> lock (gatherMutex);
        gathering = false;
        // Swapping under the lock leaves the list empty for the next gathering and lets the box be
        // built and posted without holding the mutex.
        reports.swap (gathered);
    }

    if (! reports.empty())
    {
        const auto box = reportSummary (reports);
        present (box.title, box.message);
    }
}

} // namespace orlavo
