#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace orlavo
{

// Keeps the application to one running instance per user and hands a later instance's project
// path to the running one.
//
// The instance that holds an exclusive lock on "orlavo.lock" in the channel's folder is the
// running one; it listens on the Unix socket "orlavo.socket" beside it. The operating system
// drops the lock when a process ends however it ends, so a socket left behind by a crashed
// instance is simply replaced. A later instance finds the lock taken, connects, checks that the
// listener runs as the same user, sends its message as one frame (frameInstanceMessage: a tag and
// the path's length ahead of its bytes, so that any byte a file name may hold, a line feed
// included, travels as part of the path) and waits for the listener's one-byte answer. On
// replyTaken, while it is still waiting, it sends the one byte confirmTaken and ends; only that
// confirmation makes the listener use the message. When the listener refuses the message, closes
// without an answer or cannot be reached within a few seconds (handOverTime), the later instance
// says so on standard error and runs alone instead, so a start never hangs and never vanishes
// without a word; a "taken" that comes too late is not confirmed, so a listener that was stopped
// meanwhile never opens the path a second time.
//
// The listener accepts only connections from its own user (SO_PEERCRED), reads a frame of at most
// maxMessageBytes of path, and takes a message only as acceptInstanceMessage does; it answers its
// own user's peers replyTaken or replyRefused and drops other users' connections unread and
// unanswered. It reads all its peers at once as their bytes come, gives each peerTime in all for
// its frame, and keeps at most maxPeers (a new one drops the oldest), so a slow or silent peer
// holds back no other. After replyTaken it waits for the confirmation up to confirmTime from the
// peer's arrival, longer than any later instance waits for the answer: a confirmation sent in
// time is never missed. A peer that closes, sends anything else or nothing in that time has its
// message dropped.
//
// The folder is the user's runtime folder ($XDG_RUNTIME_DIR), which only the user can enter.
// Without a usable one there is no channel and every instance runs alone.
//
// Threads. start and the destructor run on the message thread. Connections are served on a thread
// of the channel's own; each accepted message reaches the handler on the message thread, and none
// arrives once the channel is destroyed.
class InstanceChannel final
{
public:
    using MessageHandler = std::function<void (const juce::String& message)>;

    enum class Role
    {
        running, // this instance holds the lock and listens
        forwarded, // the message went to the running instance; this one should end
        alone // no channel could be used, or the running one did not take the message: this one runs without one
    };

    // The most path bytes a message holds; a frame adds its header (instanceFrameHeaderBytes).
    static constexpr size_t maxMessageBytes = 4096;
    static constexpr std::chrono::milliseconds peerTime { 2000 };
    static constexpr size_t maxPeers = 16;
    static constexpr std::chrono::milliseconds handOverTime { 3000 };
    static constexpr std::chrono::milliseconds confirmTime { 5000 };

    // The listener's answer to a peer of its own user, one byte: the message was taken (and will
    // reach the handler), or not.
    static constexpr char replyTaken = 0x06;
    static constexpr char replyRefused = 0x15;

    // The later instance's one byte after replyTaken: it is still there, and ends now.
    static constexpr char confirmTaken = 0x06;

    // The user's runtime folder when it is a folder owned by the user that nobody else may
    // write to; otherwise a default juce::File (no channel).
    static juce::File defaultFolder();

    explicit InstanceChannel (const juce::File& folder = defaultFolder());

    // Stops listening and removes the socket this instance made.
    ~InstanceChannel();

    // Becomes the running instance and hands every later instance's message to onMessage, or,
    // when another instance runs, sends it this instance's message (at most maxMessageBytes of
    // UTF-8; a longer one is sent empty) and returns forwarded once it is taken and confirmed. When it is not
    // taken, writes a line saying why on standard error and returns alone. Called once.
    Role start (const juce::String& message, MessageHandler onMessage);

    juce::File getSocketFile() const { return folder.getChildFile ("orlavo.socket"); }
    juce::File getLockFile() const { return folder.getChildFile ("orlavo.lock"); }

private:
    struct Receiver
    {
        MessageHandler handler;
    };

    bool listen();
    void serve (const std::weak_ptr<Receiver>& target);

    juce::File folder;
    int lockDescriptor = -1;
    int listenDescriptor = -1;
    int wakeDescriptors[2] { -1, -1 };
    std::shared_ptr<Receiver> receiver;
    std::thread server;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceChannel)
};

// A message as it travels on the channel: the tag "OLVO", the number of path bytes as four bytes
// (most significant first), then the path's bytes. Nothing in a path can end the frame early, and
// a peer that speaks anything else is refused at its first bytes. Any thread.
inline constexpr size_t instanceFrameHeaderBytes = 8;
std::string frameInstanceMessage (const std::string& path);

enum class InstanceFrame
{
    partial, // a frame so far; more bytes may complete it
    whole, // exactly one frame
    broken // no frame, whatever follows: a wrong tag, a length over the cap, bytes past the end
};

// How far the bytes a peer has sent so far make up a frame. Any thread.
InstanceFrame instanceFrameState (const std::string& bytes);

// Whether a frame from a peer is taken, and as what text: only from the listener's own user, a
// whole frame whose path is either empty (a start without a path) or absolute (the sender resolves
// a relative one against its own working folder). The path may hold any byte a file name may
// (tabs, line feeds, other control characters) except NUL, provided a juce::String carries the
// bytes exactly: the application names files by UTF-8 text, so a path whose bytes are not UTF-8
// could be opened by neither instance and is refused. Any thread.
std::optional<juce::String> acceptInstanceMessage (uid_t peer, uid_t own, const std::string& frame);

} // namespace orlavo
