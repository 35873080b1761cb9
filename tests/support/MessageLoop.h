#pragma once

#include <functional>

namespace orlavo::test
{

// Runs the message loop until the condition holds, checking it between messages. The upper bound
// only ends a hung test: a test waits for the event it needs, never for a fixed time, so it passes
// on a loaded machine and under sanitizers. Returns whether the condition held.
// Message thread only.
bool pumpUntil (const std::function<bool()>& condition, int upperBoundMs = 120000);

// Delivers every message posted to the message thread before this call (messages are delivered
// in order, so once a marker posted now arrives, the earlier ones have run). For checks that
// something posted does NOT arrive, without waiting a fixed time. Message thread only.
bool deliverPostedMessages (int upperBoundMs = 120000);

} // namespace orlavo::test
