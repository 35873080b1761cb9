/*
 * Implements an httplib::Stream over a raw socket, waiting with poll. Reads go through a 4096-byte
 * buffer; while the head is unfinished, passHead counts the bytes handed out and watches for
 * "\r\n\r\n", and read caps each chunk so the head never passes maxHeadBytes. is_readable shortens
 * every wait to what is left of one deadline fixed at construction, so a slow client runs out of
 * time in total, not per read. A read refused for either bound sets failed, which gaveUp reports.
 * The static waitForRequest serves between requests, before the next stream exists.
 */
#include "RequestStream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace orlavo
{

namespace
{
// Waits for the socket to become ready for the events, up to the time-out; retried when a
// signal interrupts it.
bool waitFor (int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd entry { fd, events, 0 };
    // A fixed end time means a retry after EINTR waits only for what is left, not the whole
    // time-out again.
    const auto end = std::chrono::steady_clock::now() + timeout;

    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now());
        // A remainder already below zero is clamped to 0, so poll returns at once.
        const auto result = ::poll (&entry, 1, static_cast<int> (std::max<long long> (0, left.count())));

        if (result > 0)
            return true;

        // Zero is the time-out; any error other than EINTR also ends the wait.
        if (result == 0 || errno != EINTR)
            return false;
    }
}

void describeAddress (const sockaddr_storage& address, socklen_t length, std::string& ip, int& port)
{
    // Only IPv4 and IPv6 addresses are described; for any other family ip and port are left as
    // they were.
    if (address.ss_family == AF_INET)
        port = ntohs (reinterpret_cast<const sockaddr_in*> (&address)->sin_port);
    else if (address.ss_family == AF_INET6)
        port = ntohs (reinterpret_cast<const sockaddr_in6*> (&address)->sin6_port);
    else
        return;

    char text[NI_MAXHOST] = {};

    if (::getnameinfo (reinterpret_cast<const sockaddr*> (&address), length, text, sizeof (text), nullptr, 0, NI_NUMERICHOST) == 0)
        ip = text;
}
} // namespace

RequestStream::RequestStream (int socket, std::chrono::milliseconds readTimeoutIn, std::chrono::milliseconds writeTimeoutIn,
                              std::chrono::milliseconds readDeadline, size_t maxHead)
    : fd (socket),
      readTimeout (readTimeoutIn),
      writeTimeout (writeTimeoutIn),
      deadline (std::chrono::steady_clock::now() + readDeadline),
      maxHeadBytes (maxHead)
{
}

bool RequestStream::waitForRequest (int socket, std::chrono::milliseconds timeout)
{
    if (! waitFor (socket, POLLIN, timeout))
        return false;

    // MSG_PEEK leaves the byte in the socket for the next stream to read; recv returns 0 when the
    // client has closed.
    char byte = 0;
    return ::recv (socket, &byte, 1, MSG_PEEK) > 0;
}

bool RequestStream::is_readable() const
{
    // Once the deadline has passed, this answers false without polling at all.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
    return left.count() > 0 && waitFor (fd, POLLIN, std::min (readTimeout, left));
}

bool RequestStream::is_writable() const
{
    return waitFor (fd, POLLOUT, writeTimeout);
}

ssize_t RequestStream::read (char* data, size_t size)
{
    // The head filled its whole allowance without its blank line, so the request is given up.
    if (! headDone && headBytes >= maxHeadBytes)
    {
        failed = true;
        return -1;
    }

    if (bufferStart == bufferEnd)
    {
        if (! is_readable())
        {
            failed = true;
            return -1;
        }

        ssize_t received;

        do
            received = ::recv (fd, buffer, sizeof (buffer), 0);
        while (received < 0 && errno == EINTR);

        // End of stream (0) or a receive error is passed back as it is, without marking the stream
        // failed.
        if (received <= 0)
            return received;

        bufferStart = 0;
        bufferEnd = static_cast<size_t> (received);
    }

    // Bytes already buffered are handed out without another recv; what is left, such as the body
    // after the head, waits for the next call.
    auto count = std::min (size, bufferEnd - bufferStart);

    if (! headDone)
        count = std::min (count, maxHeadBytes - headBytes);

    std::memcpy (data, buffer + bufferStart, count);
    bufferStart += count;

    if (! headDone)
        passHead (data, count);

    return static_cast<ssize_t> (count);
}

void RequestStream::passHead (const char* data, size_t size)
{
    static const char headEnd[] = "\r\n\r\n";

    // Counting stops at the end of the head, so body bytes in the same chunk are not counted.
    for (size_t i = 0; i < size && ! headDone; ++i)
    {
        ++headBytes;

        if (data[i] == headEnd[headEndMatched])
            headEndMatched += 1;
        else
            headEndMatched = data[i] == '\r' ? 1 : 0;

        headDone = headEndMatched == 4;
    }
}

ssize_t RequestStream::write (const char* data, size_t size)
{
    if (! is_writable())
        return -1;

    ssize_t sent;

    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; the count returned may be
    // less than size.
    do
        sent = ::send (fd, data, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);

    return sent;
}

void RequestStream::get_remote_ip_and_port (std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof (address);

    // When getpeername fails, ip and port are left unchanged.
    if (::getpeername (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0)
        describeAddress (address, length, ip, port);
}

void RequestStream::get_local_ip_and_port (std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof (address);

    if (::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0)
        describeAddress (address, length, ip, port);
}

} // namespace orlavo
