#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace orlavo
{

// One request's view of a client connection, for the server's own connection loop. On top of
// what the library's socket stream does, it bounds what a client can make the server hold:
//   - the request's head (request line and headers) may be at most maxHeadBytes long: the
//     library keeps reading a line until it ends, however long it grows;
//   - reading the request may take at most readDeadline in all: the library's time-out applies
//     to each read on its own, so a client sending one byte every few seconds would keep its
//     worker for ever.
// Reads past either bound fail, which ends the request and the connection.
//
// Thread contract: used by the one worker that serves the connection.
class RequestStream final : public httplib::Stream
{
public:
    RequestStream (int socket, std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout,
                   std::chrono::milliseconds readDeadline, size_t maxHeadBytes);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read (char* data, size_t size) override;
    ssize_t write (const char* data, size_t size) override;
    void get_remote_ip_and_port (std::string& ip, int& port) const override;
    void get_local_ip_and_port (std::string& ip, int& port) const override;
    int socket() const override { return fd; }

    // True once a read failed for either bound (or the client's silence): the connection is
    // then out of step and must not serve another request.
    bool gaveUp() const { return failed; }

    // Waits up to the time-out for the first byte of a next request on the connection; false
    // when none came or the client closed it.
    static bool waitForRequest (int socket, std::chrono::milliseconds timeout);

private:
    // Notes the bytes handed out while the head is still being read.
    void passHead (const char* data, size_t size);

    const int fd;
    const std::chrono::milliseconds readTimeout, writeTimeout;
    const std::chrono::steady_clock::time_point deadline;
    const size_t maxHeadBytes;

    size_t headBytes = 0;
    int headEndMatched = 0; // how much of "\r\n\r\n" the last bytes matched
    bool headDone = false;
    bool failed = false;

    char buffer[4096];
    size_t bufferStart = 0, bufferEnd = 0;
};

} // namespace orlavo
