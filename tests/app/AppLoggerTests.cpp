/*
 * Tests how AppLogger starts, writes and is shared across the process, each against a log file on
 * disk. At start it sends the old file as a report only when it is longer than reportThreshold and
 * a sender was given, and in every case it resets the file to the header. A flush appends the
 * whole buffer with CRLF line ends and keeps the buffer. A folder that cannot be created leaves a
 * logger that still accepts log and flush, and the process logger is made only once, by the first
 * sender.
 */
#include "app/AppLogger.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
// A freshly reset log file holds exactly this: headerLine followed by CRLF.
const juce::String header = juce::String (AppLogger::headerLine) + "\r\n";

// Reads raw bytes rather than text, so that CRLF and LF are compared as they stand in the file.
juce::String bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

TEST (AppLogger, StartingSendsOnlyAnOldReportAndResetsTheFile)
{
    struct Case
    {
        const char* name;
        std::optional<juce::String> oldText; // nothing: no file yet
        bool withSender;
        bool expectSent;
    };

    // Longer than the header alone, so it is over the threshold, as the case one character over
    // shows for plain text.
    const juce::String report = header + "crash backtrace line one\r\nline two\r\n";
    const std::vector<Case> cases {
        { "fresh installation", std::nullopt, true, false },
        { "header only", header, true, false },
        { "exactly the threshold", juce::String::repeatedString ("x", AppLogger::reportThreshold), true, false },
        { "one character over", juce::String::repeatedString ("x", AppLogger::reportThreshold + 1), true, true },
        { "a crash report", report, true, true },
        { "a crash report without a sender", report, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The temporary file's path serves as a folder that does not exist yet, so in the fresh
        // case the logger itself must create Logs.
        const juce::TemporaryFile folder;
        const auto logFile = folder.getFile().getChildFile ("Logs/Log.txt");

        if (c.oldText)
        {
            ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (logFile.replaceWithText (*c.oldText, false, false, nullptr));
        }

        juce::StringArray sent;
        AppLogger::CrashLogSender sender;

        if (c.withSender)
            sender = [&sent] (const juce::String& text)
            {
                sent.add (text);
            };

        AppLogger logger (logFile, sender);

        // Whatever was there, and whether or not it was sent, construction leaves only the header.
        EXPECT_EQ (bytesOf (logFile), header);

        if (c.expectSent)
            EXPECT_EQ (sent, juce::StringArray (*c.oldText));
        else
            EXPECT_TRUE (sent.isEmpty());
    }
}

TEST (AppLogger, FlushAppendsTheBufferWithCrLfAndKeepsIt)
{
    const juce::TemporaryFile folder;
    const auto logFile = folder.getFile().getChildFile ("Logs/Log.txt");
    AppLogger logger (logFile, {});

    logger.log ("first\nsecond\r\nthird");
    logger.flush();
    EXPECT_EQ (bytesOf (logFile), header + "first\r\nsecond\r\nthird\r\n");

    // The buffer is not emptied by a flush: a second one writes it again.
    logger.flush();
    EXPECT_EQ (bytesOf (logFile), header + "first\r\nsecond\r\nthird\r\n" + "first\r\nsecond\r\nthird\r\n");

    // A missing file is created again.
    logFile.deleteFile();
    logger.flush();
    // The recreated file has no header: a flush writes only the buffer.
    EXPECT_EQ (bytesOf (logFile), "first\r\nsecond\r\nthird\r\n");
}

TEST (AppLogger, UnwritableFolderLeavesAWorkingLogger)
{
    // A plain file stands where the parent folder should be, so Logs cannot be created beneath it.
    const juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().replaceWithText ("a file where the folder should be"));
    const auto logFile = blocker.getFile().getChildFile ("Logs/Log.txt");

    AppLogger logger (logFile, [] (const juce::String&)
                      {
                          // With no old file there is nothing to send, so any call to the sender
                          // fails the test.
                          FAIL() << "nothing to send";
                      });
    logger.log ("text");
    logger.flush();
    EXPECT_FALSE (logFile.exists());
}

TEST (AppLogger, LineEndsBecomeCrLf)
{
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "", "" },
        { "\n", "\r\n" },
        { "a\r\nb", "a\r\nb" },
        { "a\n\nb\n", "a\r\n\r\nb\r\n" },
        { "\r", "\r" },
        { "\xc3\xa4\n\xe2\x9c\x93", "\xc3\xa4\r\n\xe2\x9c\x93" },
    };

    // Both sides go through fromUTF8, so the multi-byte cases compare as UTF-8 text. A lone CR
    // stays as it is, and an existing CRLF is not doubled.
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (withCrLfLineEnds (juce::String::fromUTF8 (input.toRawUTF8())),
                   juce::String::fromUTF8 (expected.toRawUTF8()));
}

TEST (AppLogger, ProcessLoggerIsCreatedOnceWithTheFirstSender)
{
    // This is the real default path, which falls inside the temporary HOME and XDG_CONFIG_HOME
    // that the shared test main sets up.
    const auto logFile = AppLogger::defaultLogFile();
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (logFile, appData.getChildFile ("Orlavo/Logs/Log.txt"));

    const auto report = header + "an earlier crash with a backtrace\r\n";
    ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (logFile.replaceWithText (report, false, false, nullptr));

    // Holds only if no earlier test in this executable has started the process logger.
    EXPECT_FALSE (AppLogger::processLogStarted());
    int firstCalls = 0;
    auto& first = AppLogger::getInstance ([&firstCalls] (const juce::String&)
                                          {
                                              ++firstCalls;
                                          });
    EXPECT_TRUE (AppLogger::processLogStarted());

    // A second start in the same run neither re-reads nor resets the file.
    ASSERT_TRUE (logFile.replaceWithText (report, false, false, nullptr));
    auto& second = AppLogger::getInstance ([] (const juce::String&)
                                           {
                                               FAIL() << "a later sender is ignored";
                                           });

    EXPECT_EQ (&first, &second);
    // The first start sent the earlier report exactly once.
    EXPECT_EQ (firstCalls, 1);
    // The file was written again just before the second call and is still untouched, so no reset
    // happened.
    EXPECT_EQ (bytesOf (logFile), report);
}
} // namespace
} // namespace orlavo
