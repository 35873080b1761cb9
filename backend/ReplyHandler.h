#pragma once

#include <nlohmann/json.hpp>

#include <functional>

namespace orlavo
{

// Receives the outcome of one backend request: a success flag and the parsed JSON reply.
// The reply is null on every failure, except a reply object whose "errCode" is null, which
// arrives parsed with ok false. Every request has exactly one handler, called exactly once.
using ReplyHandler = std::function<void (bool ok, const nlohmann::json& reply)>;

} // namespace orlavo
