#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <utility>

namespace orlavo
{

// How each kind of weak handle gives its receiver: null once it is gone.
namespace PostToMessageThreadDetail
{
template <typename Type>
Type* lock (const juce::WeakReference<Type>& receiver)
{
    return receiver.get();
}

template <typename Type>
std::shared_ptr<Type> lock (const std::weak_ptr<Type>& receiver)
{
    return receiver.lock();
}

// juce::Component::SafePointer, named by its interface: backend/ includes no GUI module.
template <typename SafePointer>
auto lock (const SafePointer& receiver) -> decltype (receiver.getComponent())
{
    return receiver.getComponent();
}
} // namespace PostToMessageThreadDetail

// Runs work on the message thread later, with a receiver that may be gone by then:
//
//     postToMessageThread (juce::WeakReference<UserProfile> (&profile),
//                          [name] (UserProfile& p) { p.firstName = name; });
//     postToMessageThread (juce::Component::SafePointer<VideoView> (this),
//                          [load] (VideoView& view) { view.loadFinished (load); });
//
// The receiver is held weakly: a juce::WeakReference, a juce::Component::SafePointer or a
// std::weak_ptr. When the message arrives the receiver is looked up once; if it is gone the work
// is dropped, else it runs with the receiver. The work never runs inside this call, even on
// the message thread.
//
// This is the one way the code posts to the message thread on behalf of an object. Every
// deferred callback (a worker's result, a backend reply, a playback notification) needs exactly
// this check, and a lambda that captures `this` or forgets the check is a use-after-free waiting
// for a window to close; one spelling keeps the check in one reviewed place and lets a reader
// see at the call site what the work is for. It stays in juce_events, so backend/ can use it.
//
// Thread contract: may be called on any thread. The work runs on the message thread. Receivers
// held by WeakReference or SafePointer must be destroyed on the message thread (so none can go
// while its work runs); one held by std::weak_ptr is kept alive for the work's duration.
template <typename WeakReceiver, typename Work>
void postToMessageThread (WeakReceiver receiver, Work work)
{
    juce::MessageManager::callAsync ([receiver = std::move (receiver), work = std::move (work)]() mutable
                                     {
                                         if (auto target = PostToMessageThreadDetail::lock (receiver))
                                             work (*target);
                                     });
}

} // namespace orlavo
