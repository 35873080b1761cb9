#pragma once

#include "backend/Endpoint.h"
#include "backend/ReplyHandler.h"

#include <juce_core/juce_core.h>

#include <map>

namespace orlavo
{

class BackendClient;

// A request body as a key/value map, ordered by key in code-point order.
using RequestParameters = std::map<juce::String, juce::String>;

// Everything one request carries from the caller to the thread that performs it. An
// asynchronous request copies it whole into its task.
struct BackendRequest
{
    BackendClient* client = nullptr; // not owned; the process-wide client outlives its requests
    bool retryOn401 = false; // on 401, sign in again with the stored credentials and resend once
    juce::URL url; // the endpoint's address with the body as its POST data
    Endpoint endpoint = Endpoint::login;
    RequestParameters parameters;
    ReplyHandler handler;
};

} // namespace orlavo
