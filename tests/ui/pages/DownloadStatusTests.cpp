/*
 * Checks DownloadStatus as its callers see it: it starts with a server-check text and zero
 * progress, and each report replaces both values. An empty text brings the starting text back
 * while the progress is still taken, and progress is shown only within 0..1, with non-finite or
 * negative values shown as 0. Reports racing from several threads must never let a reader see a
 * text or progress that nobody reported.
 */
#include "ui/pages/DownloadStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace orlavo
{
namespace
{

TEST (DownloadStatus, StartsAtCheckingTheServerAndTakesTheLatestReport)
{
    DownloadStatus status;
    EXPECT_EQ (status.getText(), "Checking server ... ");
    EXPECT_EQ (status.getProgress(), 0.0);

    status.report ("Downloading assets ...", 0.25);
    status.report ("Downloading assets ...", 0.5);
    status.report ("Missing packages", 0.0);
    EXPECT_EQ (status.getText(), "Missing packages");
    EXPECT_EQ (status.getProgress(), 0.0);

    // An empty text brings the starting text back, yet the progress of 0.75 is still taken.
    status.report ("", 0.75);
    EXPECT_EQ (status.getText(), "Checking server ... ");
    EXPECT_EQ (status.getProgress(), 0.75);

    // A text given as UTF-8 bytes must come back as those bytes read as UTF-8, not as single-byte
    // characters.
    status.report ("T\xc3\xa9l\xc3\xa9"
                   "chargement",
                   0.5);
    EXPECT_EQ (status.getText(), juce::String::fromUTF8 ("T\xc3\xa9l\xc3\xa9"
                                                         "chargement"));
}

TEST (DownloadStatus, ShowsOnlyFractionsAProgressBarCanDraw)
{
    const struct
    {
        double reported, shown;
    } rows[] = {
        { 0.0, 0.0 },
        { 0.4, 0.4 },
        { 1.0, 1.0 },
        { 1.5, 1.0 },
        { -0.1, 0.0 },
        { -1.0, 0.0 }, // the framework's bar would spin for a negative value
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { std::numeric_limits<double>::infinity(), 0.0 },
        { -std::numeric_limits<double>::infinity(), 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.reported);
        DownloadStatus status;
        status.report ("Downloading assets ...", row.reported);
        EXPECT_EQ (status.getProgress(), row.shown);
    }
}

TEST (DownloadStatus, ReportsFromSeveralThreadsNeverShowAHalfWrittenText)
{
    // Long texts, so that a torn copy would show as a text nobody reported.
    auto textOf = [] (int thread, int report)
    {
        return std::string (200, static_cast<char> ('a' + thread)) + " " + std::to_string (report);
    };

    constexpr int threadCount = 3;
    constexpr int reportsPerThread = 2000;
    // The set holds every text a reader may legally see, including the starting one.
    std::set<juce::String> reported { "Checking server ... " };

    for (int t = 0; t < threadCount; ++t)
        for (int r = 0; r < reportsPerThread; ++r)
            reported.insert (juce::String (textOf (t, r)));

    DownloadStatus status;
    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&, t]
                              {
                                  for (int r = 0; r < reportsPerThread; ++r)
                                      status.report (textOf (t, r), r / double (reportsPerThread));

                                  ++finished;
                              });

    int reads = 0;
    bool allKnown = true;

    // The reader keeps reading until all threads finish, and at least 100 times even if they
    // finish first.
    while (finished.load() < threadCount || reads < 100)
    {
        allKnown = allKnown && reported.count (status.getText()) == 1;
        const auto progress = status.getProgress();
        allKnown = allKnown && progress >= 0.0 && progress < 1.0;
        ++reads;
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_TRUE (allKnown);

    // Once every thread is done, the text is the last report of one of them.
    std::set<juce::String> lastReports;

    for (int t = 0; t < threadCount; ++t)
        lastReports.insert (juce::String (textOf (t, reportsPerThread - 1)));

    // After the joins, the text must be the final report of one of the threads.
    EXPECT_EQ (lastReports.count (status.getText()), 1u);
}

} // namespace
} // namespace orlavo
