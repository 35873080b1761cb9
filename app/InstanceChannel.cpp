#include "app/InstanceChannel.h"

#include "platform/PostToMessageThread.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orlavo
{

namespace
{
// A peer that connects but sends nothing is given this long before it is dropped.
constexpr int peerTimeoutMs = 5000;

// How long a new instance keeps trying to reach one that holds the lock but is still starting.
constexpr int connectAttempts = 100;
constexpr int connectRetryMs = 20;

bool socketAddress (const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;

    if (path.size() >= sizeof (address.sun_path))
        return false;

    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void closeDescriptor (int& descriptor)
{
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
}

std::optional<uid_t> peerUid (int connection)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);

    if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof (credentials))
        return std::nullopt;

    return credentials.uid;
}

bool writeAll (int descriptor, const std::string& bytes)
{
    size_t written = 0;

    while (written < bytes.size())
    {
        const auto n = ::send (descriptor, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return false;

        written += static_cast<size_t> (n);
    }

    return true;
}
} // namespace

std::optional<juce::String> acceptInstanceMessage (uid_t peer, uid_t own, const std::string& bytes)
{
    if (peer != own || bytes.size() > InstanceChannel::maxMessageBytes)
        return std::nullopt;

    if (! juce::CharPointer_UTF8::isValidString (bytes.data(), static_cast<int> (bytes.size())))
        return std::nullopt;

    for (const char c : bytes)
        if (static_cast<unsigned char> (c) < 0x20 || c == 0x7f)
            return std::nullopt;

    const auto text = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));

    if (text.isNotEmpty() && ! text.startsWithChar ('/'))
        return std::nullopt;

    return text;
}

juce::File InstanceChannel::defaultFolder()
{
    const auto* runtime = std::getenv ("XDG_RUNTIME_DIR");

    if (runtime == nullptr || runtime[0] != '/')
        return {};

    struct stat info
    {};

    if (::stat (runtime, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};

    return juce::File (runtime);
}

InstanceChannel::InstanceChannel (const juce::File& folderToUse)
    : folder (folderToUse)
{
}

InstanceChannel::~InstanceChannel()
{
    receiver = nullptr; // nothing posted from here on reaches the handler

    if (server.joinable())
    {
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write (wakeDescriptors[1], &wake, 1);
        server.join();
    }

    if (listenDescriptor >= 0)
    {
        closeDescriptor (listenDescriptor);
        ::unlink (getSocketFile().getFullPathName().toRawUTF8());
    }

    closeDescriptor (wakeDescriptors[0]);
    closeDescriptor (wakeDescriptors[1]);
    closeDescriptor (lockDescriptor); // releases the lock
}

InstanceChannel::Role InstanceChannel::start (const juce::String& message, MessageHandler onMessage)
{
    jassert (lockDescriptor < 0);

    if (folder == juce::File())
        return Role::alone;

    lockDescriptor = ::open (getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (lockDescriptor < 0)
        return Role::alone;

    if (::flock (lockDescriptor, LOCK_EX | LOCK_NB) != 0)
    {
        closeDescriptor (lockDescriptor);
        auto bytes = message.toStdString();

        // No path is that long; the running instance still hears of the start.
        if (bytes.size() > maxMessageBytes)
            bytes.clear();

        if (sendToRunningInstance (bytes))
            return Role::forwarded;

        return Role::alone;
    }

    receiver = std::make_shared<Receiver>();
    receiver->handler = std::move (onMessage);

    if (! listen())
    {
        receiver = nullptr;
        closeDescriptor (lockDescriptor);
        return Role::alone;
    }

    return Role::running;
}

bool InstanceChannel::listen()
{
    sockaddr_un address {};

    if (! socketAddress (getSocketFile(), address))
        return false;

    // Whatever is there was left by an instance that no longer holds the lock.
    ::unlink (address.sun_path);

    listenDescriptor = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (listenDescriptor < 0)
        return false;

    if (::bind (listenDescriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (address.sun_path, 0600) != 0
        || ::listen (listenDescriptor, 8) != 0
        || ::pipe2 (wakeDescriptors, O_CLOEXEC) != 0)
    {
        closeDescriptor (listenDescriptor);
        ::unlink (address.sun_path);
        return false;
    }

    server = std::thread ([this, target = std::weak_ptr<Receiver> (receiver)]
                          {
                              serve (target);
                          });
    return true;
}

bool InstanceChannel::sendToRunningInstance (const std::string& bytes) const
{
    sockaddr_un address {};

    if (! socketAddress (getSocketFile(), address))
        return false;

    for (int attempt = 0; attempt < connectAttempts; ++attempt)
    {
        int connection = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (connection < 0)
            return false;

        if (::connect (connection, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
        {
            // Only a listener of our own user is told anything.
            const auto listener = peerUid (connection);
            const bool sent = listener.has_value() && *listener == ::getuid() && writeAll (connection, bytes)
                              && ::shutdown (connection, SHUT_WR) == 0;
            closeDescriptor (connection);
            return sent;
        }

        closeDescriptor (connection);

        // The running instance holds the lock but may not be listening yet.
        if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (connectRetryMs));
    }

    return false;
}

void InstanceChannel::serve (const std::weak_ptr<Receiver>& target)
{
    for (;;)
    {
        pollfd watched[2] { { listenDescriptor, POLLIN, 0 }, { wakeDescriptors[0], POLLIN, 0 } };

        if (::poll (watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        if (watched[1].revents != 0)
            return;

        if ((watched[0].revents & POLLIN) == 0)
            continue;

        const int connection = ::accept4 (listenDescriptor, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection >= 0)
        {
            serveConnection (connection, target);
            ::close (connection);
        }
    }
}

void InstanceChannel::serveConnection (int connection, const std::weak_ptr<Receiver>& target)
{
    const auto peer = peerUid (connection);

    if (! peer.has_value() || *peer != ::getuid())
        return; // not read at all

    std::string bytes;
    char block[1024];

    while (bytes.size() <= maxMessageBytes)
    {
        pollfd watched[2] { { connection, POLLIN, 0 }, { wakeDescriptors[0], POLLIN, 0 } };

        if (::poll (watched, 2, peerTimeoutMs) <= 0 || watched[1].revents != 0)
            return;

        const auto n = ::recv (connection, block, sizeof (block), 0);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            return;

        if (n == 0)
            break;

        bytes.append (block, static_cast<size_t> (n));
    }

    const auto message = acceptInstanceMessage (*peer, ::getuid(), bytes);

    if (! message.has_value())
        return;

    postToMessageThread (target, [text = *message] (Receiver& r)
                         {
                             if (r.handler)
                                 r.handler (text);
                         });
}

} // namespace orlavo
