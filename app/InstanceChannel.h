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
// listener runs as the same user, sends its message and ends; when it cannot hand the message over
// within a few seconds (handOverTime) it runs alone instead, so a start never hangs. The listener
// accepts only connections from its own user (SO_PEERCRED), reads at most maxMessageBytes, and
// takes a message only as acceptInstanceMessage does; everything else is dropped unread. It reads
// all its peers at once as their bytes come, gives each peerTime in all, and keeps at most
// maxPeers (a new one drops the oldest), so a slow or silent peer holds back no other.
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
        alone // no channel could be used; this instance runs without one
    };

    static constexpr size_t maxMessageBytes = 4096;
    static constexpr std::chrono::milliseconds peerTime { 2000 };
    static constexpr size_t maxPeers = 16;
    static constexpr std::chrono::milliseconds handOverTime { 3000 };

    // The user's runtime folder when it is a folder owned by the user that nobody else may
    // write to; otherwise a default juce::File (no channel).
    static juce::File defaultFolder();

    explicit InstanceChannel (const juce::File& folder = defaultFolder());

    // Stops listening and removes the socket this instance made.
    ~InstanceChannel();

    // Becomes the running instance and hands every later instance's message to onMessage, or,
    // when another instance runs, sends it this instance's message (at most maxMessageBytes of
    // UTF-8) and returns forwarded. Called once.
    Role start (const juce::String& message, MessageHandler onMessage);

    juce::File getSocketFile() const { return folder.getChildFile ("orlavo.socket"); }
    juce::File getLockFile() const { return folder.getChildFile ("orlavo.lock"); }

private:
    struct Receiver
    {
        MessageHandler handler;
    };

    bool listen();
    bool sendToRunningInstance (const std::string& bytes) const;
    void serve (const std::weak_ptr<Receiver>& target);

    juce::File folder;
    int lockDescriptor = -1;
    int listenDescriptor = -1;
    int wakeDescriptors[2] { -1, -1 };
    std::shared_ptr<Receiver> receiver;
    std::thread server;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceChannel)
};

// Whether a message from a peer is taken, and as what text: only from the listener's own user,
// at most InstanceChannel::maxMessageBytes, valid UTF-8 without control characters, and either
// empty (a start without a path) or an absolute path (the sender resolves a relative one against
// its own working folder). Any thread.
std::optional<juce::String> acceptInstanceMessage (uid_t peer, uid_t own, const std::string& bytes);

} // namespace orlavo
