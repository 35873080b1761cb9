#pragma once

#include <chrono>
#include <string>

namespace orlavo::test
{

// The moment a file that was opened for reading is closed again, as the kernel reports it
// (inotify): for a test that acts when code under test has read a file whole and moved on.
// Watching starts at construction, so a close before waitForClose is not missed.
class FileCloseWatch final
{
public:
    explicit FileCloseWatch (const std::string& path);
    ~FileCloseWatch();

    FileCloseWatch (const FileCloseWatch&) = delete;
    FileCloseWatch& operator= (const FileCloseWatch&) = delete;

    // Waits until a reader of the file has closed it, at most the time-out; false when none did
    // (or the watch could not be set up).
    bool waitForClose (std::chrono::milliseconds timeout);

private:
    int descriptor = -1;
};

} // namespace orlavo::test
