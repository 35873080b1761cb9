/*
 * Keeps one process-wide log whose construction first sends any earlier report through the sender,
 * then resets the file to its header line. getInstance creates that logger as a function-local
 * static and raises an atomic flag that the crash handler reads. log collects lines in a buffer
 * under a mutex, and flush writes the buffer out with CR LF line ends.
 */
#include "app/AppLogger.h"

#include "backend/BackendClient.h"
#include "platform/AppDataFolder.h"

namespace orlavo
{

std::atomic<bool> AppLogger::processInstanceCreated { false };

static_assert (std::atomic<bool>::is_always_lock_free, "the crash handler reads the flag inside a signal handler");

AppLogger& AppLogger::getInstance (CrashLogSender sender)
{
    static AppLogger instance (defaultLogFile(), std::move (sender));
    // Set after the static's constructor has returned, so the flag turns true only once the file
    // has been reset.
    processInstanceCreated.store (true);
    return instance;
}

void AppLogger::startWithClient (BackendClient& client)
{
    // The sender runs only inside the constructor, so the captured client is used only if this
    // call creates the logger.
    getInstance ([&client] (const juce::String& text)
                 {
                     client.pushCrashLog (text);
                 });
}

bool AppLogger::processLogStarted() noexcept
{
    return processInstanceCreated.load();
}

juce::File AppLogger::defaultLogFile()
{
    return getAppDataFolder().getChildFile ("Logs").getChildFile ("Log.txt");
}

AppLogger::AppLogger (const juce::File& file, CrashLogSender sender)
    : logFile (file)
{
    // Every failure here is silent: the log is a convenience and the application goes on without it.
    logFile.getParentDirectory().createDirectory();

    if (! logFile.existsAsFile())
    {
        if (! logFile.create())
            return;
    }
    else
    {
        const auto oldText = logFile.loadFileAsString();

        // The header alone is 19 characters ("ORLAVO - Log File" plus CR LF), which is not above
        // 32, so a file holding only the header is never sent.
        if (oldText.length() > reportThreshold && sender != nullptr)
            sender (oldText);
    }

    // The header goes to a hidden file that then replaces the log whole; if that write fails, the
    // old text stays.
    juce::TemporaryFile temporary (logFile, juce::TemporaryFile::useHiddenFile);

    if (temporary.getFile().replaceWithText (juce::String (headerLine) + "\r\n", false, false, nullptr))
        temporary.overwriteTargetFileWithTemporary();
}

void AppLogger::log (const juce::String& text)
{
    const std::lock_guard<std::mutex> lock (bufferLock);
    buffer << text << "\n";
}

void AppLogger::flush()
{
    juce::String text;
    {
        const std::lock_guard<std::mutex> lock (bufferLock);
        // Copying under the lock keeps the file write outside it, so callers of log never wait on
        // the disk.
        text = buffer;
    }

    juce::FileOutputStream stream (logFile);

    if (stream.failedToOpen())
        return;

    stream.writeText (withCrLfLineEnds (text), false, false, nullptr);
}

juce::String withCrLfLineEnds (const juce::String& text)
{
    // Line feeds and carriage returns are single bytes in UTF-8, never part of another character.
    const auto utf8 = text.toStdString();
    std::string result;
    result.reserve (utf8.size() + 16);

    for (size_t i = 0; i < utf8.size(); ++i)
    {
        // The i == 0 test keeps the look-back inside the string; for example, "a\r\nb\n" becomes
        // "a\r\nb\r\n".
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r'))
            result += '\r';

        result += utf8[i];
    }

    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

} // namespace orlavo
