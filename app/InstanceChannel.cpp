#include "app/InstanceChannel.h"

#include "platform/PostToMessageThread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>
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
using Clock = std::chrono::steady_clock;

// How often a new instance tries to connect to one that holds the lock but does not listen yet.
constexpr auto connectRetry = std::chrono::milliseconds (20);

// Milliseconds left until the deadline, for poll: 0 once it has passed.
int millisecondsUntil (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    return static_cast<int> (std::clamp<decltype (left)> (left, 0, 60 * 1000));
}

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

// Sends every byte before the deadline on a non-blocking socket.
bool writeAll (int descriptor, const std::string& bytes, Clock::time_point deadline)
{
    size_t written = 0;

    while (written < bytes.size())
    {
        const auto n = ::send (descriptor, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);

        if (n > 0)
        {
            written += static_cast<size_t> (n);
            continue;
        }

        if (n < 0 && errno == EINTR)
            continue;

        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;

        if (Clock::now() >= deadline)
            return false;

        pollfd watched { descriptor, POLLOUT, 0 };
        ::poll (&watched, 1, millisecondsUntil (deadline));
    }

    return true;
}

constexpr char frameTag[4] = { 'O', 'L', 'V', 'O' };

// The number of path bytes a frame's header announces.
size_t announcedLength (const std::string& bytes)
{
    size_t length = 0;

    for (size_t i = sizeof (frameTag); i < instanceFrameHeaderBytes; ++i)
        length = (length << 8) | static_cast<unsigned char> (bytes[i]);

    return length;
}

enum class PeerReading
{
    waiting, // a partial frame; the peer may send more
    whole, // a whole frame has come
    refused, // no frame can come: a broken one, or the peer ended its side before the end
    failed // the connection failed
};

// Reads what the peer has sent so far without waiting, and no further than the frame's bytes
// show it can never be taken.
PeerReading readPeer (int connection, std::string& bytes)
{
    char block[1024];

    for (;;)
    {
        const auto n = ::recv (connection, block, sizeof (block), MSG_DONTWAIT);

        if (n > 0)
        {
            bytes.append (block, static_cast<size_t> (n));
            const auto state = instanceFrameState (bytes);

            if (state == InstanceFrame::whole)
                return PeerReading::whole;

            if (state == InstanceFrame::broken)
                return PeerReading::refused;

            continue;
        }

        if (n == 0)
            return PeerReading::refused;

        if (errno == EINTR)
            continue;

        return errno == EAGAIN || errno == EWOULDBLOCK ? PeerReading::waiting : PeerReading::failed;
    }
}

// Tells a peer of the listener's own user whether its message was taken, without waiting: the
// answer is the only byte the listener ever sends it, so it always fits.
void answer (int connection, char reply)
{
    [[maybe_unused]] const auto sent = ::send (connection, &reply, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

enum class Confirmation
{
    waiting, // nothing yet; the peer is still there
    confirmed, // the peer still waited for the answer, and has heard it
    withdrawn // the peer closed, failed or sent something else: it runs alone
};

// Reads a peer's confirmation of replyTaken without waiting.
Confirmation readConfirmation (int connection)
{
    for (;;)
    {
        char byte = 0;
        const auto n = ::recv (connection, &byte, 1, MSG_DONTWAIT);

        if (n == 1)
            return byte == InstanceChannel::confirmTaken ? Confirmation::confirmed : Confirmation::withdrawn;

        if (n < 0 && errno == EINTR)
            continue;

        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Confirmation::waiting : Confirmation::withdrawn;
    }
}

enum class HandOver
{
    taken,
    refused, // the listener answered no, or closed without an answer
    noAnswer, // nothing was settled within the time
    unreachable // no connection, or the listener runs as another user
};

// Waits until the deadline for the listener's answer to a message sent whole.
HandOver awaitAnswer (int connection, Clock::time_point deadline)
{
    for (;;)
    {
        char reply = 0;
        const auto n = ::recv (connection, &reply, 1, MSG_DONTWAIT);

        if (n == 1)
            return reply == InstanceChannel::replyTaken ? HandOver::taken : HandOver::refused;

        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (Clock::now() >= deadline)
                return HandOver::noAnswer;

            pollfd watched { connection, POLLIN, 0 };
            ::poll (&watched, 1, millisecondsUntil (deadline));
            continue;
        }

        return HandOver::refused; // closed, or reset, without an answer
    }
}

// Sends a frame to the instance listening on the socket, if it runs as this user, and waits
// for its answer, all before the deadline.
HandOver handOver (const juce::File& socketFile, const std::string& frame, Clock::time_point deadline)
{
    sockaddr_un address {};

    if (! socketAddress (socketFile, address))
        return HandOver::unreachable;

    for (;;)
    {
        int connection = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

        if (connection < 0)
            return HandOver::unreachable;

        // A local stream connects at once or not at all; EAGAIN means the listener's queue is full.
        if (::connect (connection, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
        {
            // Only a listener of our own user is told anything.
            const auto listener = peerUid (connection);
            auto outcome = HandOver::unreachable;

            if (listener.has_value() && *listener == ::getuid())
            {
                if (writeAll (connection, frame, deadline))
                {
                    outcome = awaitAnswer (connection, deadline);

                    // The listener uses the message only once told that this instance still
                    // waits; an answer that came after the deadline is left unconfirmed, as this
                    // instance runs alone now.
                    if (outcome == HandOver::taken)
                    {
                        if (Clock::now() >= deadline)
                            outcome = HandOver::noAnswer;
                        else if (::send (connection, &InstanceChannel::confirmTaken, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1)
                            outcome = HandOver::refused;
                    }
                }
                else
                {
                    outcome = Clock::now() >= deadline ? HandOver::noAnswer : HandOver::refused;
                }
            }

            closeDescriptor (connection);
            return outcome;
        }

        const auto failure = errno;
        closeDescriptor (connection);

        // The running instance holds the lock but may not be listening yet, or not accepting.
        if (failure != ENOENT && failure != ECONNREFUSED && failure != EAGAIN && failure != EINTR)
            return HandOver::unreachable;

        if (Clock::now() + connectRetry >= deadline)
            return HandOver::noAnswer;

        std::this_thread::sleep_for (connectRetry);
    }
}

// Says on standard error why a later instance runs alone after all.
void reportHandOverFailure (HandOver outcome)
{
    const char* reason = outcome == HandOver::refused    ? "did not take this start's project path"
                         : outcome == HandOver::noAnswer ? "did not answer within 3 s"
                                                         : "cannot be reached";
    std::fprintf (stderr, "Orlavo: the running instance %s; this instance runs alone.\n", reason);
    std::fflush (stderr);
}
} // namespace

std::string frameInstanceMessage (const std::string& path)
{
    std::string frame (frameTag, sizeof (frameTag));

    for (int shift = 24; shift >= 0; shift -= 8)
        frame += static_cast<char> ((path.size() >> shift) & 0xff);

    return frame + path;
}

InstanceFrame instanceFrameState (const std::string& bytes)
{
    if (! std::equal (bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t> (std::min (bytes.size(), sizeof (frameTag))), frameTag))
        return InstanceFrame::broken;

    if (bytes.size() < instanceFrameHeaderBytes)
        return InstanceFrame::partial;

    const auto length = announcedLength (bytes);

    if (length > InstanceChannel::maxMessageBytes || bytes.size() > instanceFrameHeaderBytes + length)
        return InstanceFrame::broken;

    return bytes.size() == instanceFrameHeaderBytes + length ? InstanceFrame::whole : InstanceFrame::partial;
}

std::optional<juce::String> acceptInstanceMessage (uid_t peer, uid_t own, const std::string& frame)
{
    if (peer != own || instanceFrameState (frame) != InstanceFrame::whole)
        return std::nullopt;

    const auto path = frame.substr (instanceFrameHeaderBytes);

    // JUCE keeps the bytes of a UTF-8 text as they came but reads it character by character, and
    // its check lets a NUL end the text and takes overlong forms (one of them a NUL). Taken are
    // only the very bytes the text's characters make again.
    if (path.find ('\0') != std::string::npos
        || ! juce::CharPointer_UTF8::isValidString (path.data(), static_cast<int> (path.size())))
        return std::nullopt;

    const auto text = juce::String::fromUTF8 (path.data(), static_cast<int> (path.size()));

    if (juce::String (text.toUTF32()).toStdString() != path || (text.isNotEmpty() && ! text.startsWithChar ('/')))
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

        const auto outcome = handOver (getSocketFile(), frameInstanceMessage (bytes), Clock::now() + handOverTime);

        if (outcome == HandOver::taken)
            return Role::forwarded;

        reportHandOverFailure (outcome);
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

    listenDescriptor = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (listenDescriptor < 0)
        return false;

    if (::bind (listenDescriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (address.sun_path, 0600) != 0
        || ::listen (listenDescriptor, 64) != 0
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

void InstanceChannel::serve (const std::weak_ptr<Receiver>& target)
{
    // Every peer is read as its bytes come, so that a slow one holds back no other; each has
    // peerTime in all for its frame, however it trickles, and confirmTime from its arrival for
    // the confirmation of a message taken.
    struct Peer
    {
        int descriptor;
        uid_t user;
        Clock::time_point arrived;
        std::string bytes;
        std::optional<juce::String> taken; // answered replyTaken; waits for the confirmation

        Clock::time_point deadline() const
        {
            return arrived + (taken.has_value() ? InstanceChannel::confirmTime : InstanceChannel::peerTime);
        }
    };

    std::deque<Peer> peers;
    std::vector<pollfd> watched;

    const auto deliver = [&target] (const juce::String& text)
    {
        postToMessageThread (target, [text] (Receiver& r)
                             {
                                 if (r.handler)
                                     r.handler (text);
                             });
    };

    // A message is used once its peer confirms; whether it has, is decided here. True once the
    // peer is done with.
    const auto settle = [&deliver] (Peer& peer, Confirmation confirmation)
    {
        if (confirmation == Confirmation::confirmed)
            deliver (*peer.taken);

        return confirmation != Confirmation::waiting;
    };

    // A peer ended before it was done with: a message taken is used only when its confirmation is
    // there by now; a frame not read to its end hears that it was not taken.
    const auto drop = [&settle] (Peer& peer)
    {
        if (peer.taken.has_value())
            settle (peer, readConfirmation (peer.descriptor));
        else
            answer (peer.descriptor, InstanceChannel::replyRefused);

        closeDescriptor (peer.descriptor);
    };

    for (;;)
    {
        watched.clear();
        watched.push_back ({ wakeDescriptors[0], POLLIN, 0 });
        watched.push_back ({ listenDescriptor, POLLIN, 0 });

        auto nextDeadline = Clock::time_point::max();

        for (const auto& peer : peers)
        {
            watched.push_back ({ peer.descriptor, POLLIN, 0 });
            nextDeadline = std::min (nextDeadline, peer.deadline());
        }

        const int timeout = peers.empty() ? -1 : millisecondsUntil (nextDeadline);

        if (::poll (watched.data(), watched.size(), timeout) < 0 && errno != EINTR)
            break;

        if (watched[0].revents != 0)
            break;

        // Readable peers in the order they came, so that messages are handed on in that order.
        for (size_t i = 0; i < peers.size(); ++i)
        {
            auto& peer = peers[i];

            if (watched[i + 2].revents == 0)
                continue;

            if (peer.taken.has_value())
            {
                if (settle (peer, readConfirmation (peer.descriptor)))
                    closeDescriptor (peer.descriptor);

                continue;
            }

            const auto reading = readPeer (peer.descriptor, peer.bytes);

            if (reading == PeerReading::waiting)
                continue;

            if (reading != PeerReading::failed)
            {
                peer.taken = reading == PeerReading::whole ? acceptInstanceMessage (peer.user, ::getuid(), peer.bytes)
                                                           : std::nullopt;
                answer (peer.descriptor, peer.taken.has_value() ? InstanceChannel::replyTaken : InstanceChannel::replyRefused);

                // A peer that gave up waiting before the answer has closed by now, and is done
                // with at once.
                if (peer.taken.has_value() && ! settle (peer, readConfirmation (peer.descriptor)))
                    continue;
            }

            closeDescriptor (peer.descriptor);
        }

        // Peers whose time has run out.
        const auto now = Clock::now();

        for (auto& peer : peers)
            if (peer.descriptor >= 0 && peer.deadline() <= now)
                drop (peer);

        peers.erase (std::remove_if (peers.begin(), peers.end(), [] (const Peer& peer)
                                     {
                                         return peer.descriptor < 0;
                                     }),
                     peers.end());

        if ((watched[1].revents & POLLIN) == 0)
            continue;

        for (;;)
        {
            const int connection = ::accept4 (listenDescriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);

            if (connection < 0)
                break;

            const auto peer = peerUid (connection);

            if (! peer.has_value() || *peer != ::getuid())
            {
                ::close (connection); // not read at all
                continue;
            }

            if (peers.size() >= InstanceChannel::maxPeers)
            {
                drop (peers.front());
                peers.pop_front();
            }

            peers.push_back ({ connection, *peer, Clock::now(), {}, std::nullopt });
        }
    }

    for (auto& peer : peers)
        ::close (peer.descriptor);
}

} // namespace orlavo
