#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace orlavo
{

class BackendClient;

// The application's plain-text log file, whose main use is to carry a crash's backtrace to the
// next run. Starting the log sends what earlier runs left (when it holds a report: the backtraces
// of every crash since the last sign-in) through the given sender and resets the file to its
// header line.
class AppLogger final
{
public:
    // Sends the previous log's text to the backend; set up by whoever starts the log.
    using CrashLogSender = std::function<void (const juce::String& logText)>;

    // The one process-wide logger, created with the first caller's sender (later senders are
    // ignored). Any thread; the first creation is serialised.
    static AppLogger& getInstance (CrashLogSender sender = {});

    // What a successful sign-in does: starts the process-wide log with the client's crash-log
    // upload as its sender. Message thread; the client must live until the process ends.
    static void startWithClient (BackendClient& client);

    // True once getInstance has created the process-wide logger. Async-signal-safe.
    static bool processLogStarted() noexcept;

    // "Log.txt" in the folder "Logs" of the application-data folder.
    static juce::File defaultLogFile();

    // The file's first line.
    static constexpr const char* headerLine = "ORLAVO - Log File";

    // A log longer than this many characters holds a report worth sending.
    static constexpr int reportThreshold = 32;

    // The crash handler keeps the file within this many bytes, so that even percent-encoded it fits
    // in one crash-log request (the backend takes bodies of up to 1 MiB).
    static constexpr size_t maxLogBytes = 256 * 1024;

    // Starts a log on the given file: sends an old report, then rewrites the file with the header.
    AppLogger (const juce::File& logFile, CrashLogSender sender);

    // Appends the text and a line feed to the buffer. Any thread.
    void log (const juce::String& text);

    // Appends the buffer to the file with CR LF line ends; the buffer keeps its content. Any thread.
    void flush();

    const juce::File& getLogFile() const noexcept { return logFile; }

private:
    const juce::File logFile;
    std::mutex bufferLock;
    juce::String buffer;

    static std::atomic<bool> processInstanceCreated;

    JUCE_DECLARE_NON_COPYABLE (AppLogger)
};

// Writes each lone line feed as CR LF and leaves existing CR LF pairs alone.
juce::String withCrLfLineEnds (const juce::String& text);

} // namespace orlavo
