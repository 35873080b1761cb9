#pragma once

#include "backend/BackendRequest.h"
#include "platform/Diagnostics.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <string>

namespace orlavo
{

// Text forms of the backend protocol, kept as free functions so tests can call them directly.
// All of them may be called on any thread.

// application/x-www-form-urlencoded escaping of one key or value: UTF-8 bytes other than
// A–Z a–z 0–9 - . _ ~ become %XX (upper-case hex), so "+", "&", "=" and line breaks reach the
// server intact.
juce::String percentEncodeFormText (const juce::String& text);

// The form body: each pair as encoded key "=" encoded value, in key order, joined by "&".
// An empty map gives an empty text (the request is then sent without a body).
juce::String formBody (const RequestParameters& parameters);

// The sign-in body: a JSON object of string members in key order, written by the framework's
// JSON writer in its default (multi-line) layout, with its one non-JSON escape ("\a") mended.
juce::String jsonBody (const RequestParameters& parameters);

// True for response headers whose values the diagnostics never print: Set-Cookie,
// Authorization, WWW-Authenticate and any name containing "token", "cookie" or "key"
// (all compared without regard to case).
bool isSecretHeader (const juce::String& name);

// The framework's one-line description of the response headers ("name = value, " per header)
// with "<hidden>" in place of every secret header's value.
juce::String describeResponseHeaders (const juce::StringPairArray& headers);

// The deepest a reply of the backend nests: the asset list's object, its "packages" and
// "samples" lists, and their records of plain values. A reply nested deeper is refused before any
// tree of it is built.
constexpr size_t deepestReplyNesting = 3;

// A usable bearer token holds no control character (below 0x20, or 0x7F): CR or LF in a token
// would let the reply inject request headers.
bool isUsableToken (const std::string& token);

} // namespace orlavo
