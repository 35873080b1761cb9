/*
 * Runs a small HTTP server on the loopback address that answers sign-in, report, user-info,
 * catalogue and file requests, plus test-mode control routes that shape later answers. The
 * constructor configures the server and installs every route; bind() must precede run(), which
 * blocks until stop() is called from another thread. loadCatalogue() sets the catalogue without
 * taking stateMutex, so it belongs before run(). Each API route passes through route(): journal
 * entry, token check for private paths, bounded body reading, then an override or the handler.
 * Tokens, overrides, file faults, the catalogue mode, the journal and the reports are shared
 * between worker threads under stateMutex.
 */
#include "LocalBackend.h"

#include "GrowingThreadPool.h"
#include "RequestStream.h"
#include "model/JsonNesting.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orlavo
{

namespace fs = std::filesystem;

namespace
{
// Only the loopback address is bound, and absoluteUrl() builds its addresses from the same host,
// so the addresses it serves point back at this server.
const char* const host = "127.0.0.1";

void sendJson (httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    response.set_content (body.dump(), "application/json");
}

// Gives every error the same body, e.g. a 404 becomes {"code":404,"message":"not found"}.
void sendError (httplib::Response& response, int status, const std::string& message)
{
    sendJson (response, status, { { "code", status }, { "message", message } });
}

// The message of an error reply that the library answers by itself.
std::string errorMessage (int status)
{
    // Unlisted codes fall back by class, e.g. 503 gives "server error" and 403 gives "request
    // refused".
    switch (status)
    {
        case 400: return "bad request";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 411: return "a body needs a Content-Length";
        case 413: return "the body is too large";
        case 414: return "the address is too long";
        case 415: return "unsupported content encoding";
        case 416: return "unsatisfiable range";
        default: return status >= 500 ? "server error" : "request refused";
    }
}

bool hasBody (const httplib::Request& request)
{
    // Either header counts as an announced body; the pre-routing handler answers 411 to a POST,
    // PUT or PATCH that has neither.
    return request.has_header ("Content-Length") || request.has_header ("Transfer-Encoding");
}

// Reads and drops a body the server refuses, so that the connection stays in step for the
// next request; bodies over the server's limit are skipped by the library without keeping them.
// The answer already given stands, even when the body turns out too large.
void discardBody (const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader)
{
    // The reader may change the status (to 413 when the body passes the server's limit), so the
    // status chosen before reading is kept and put back below.
    const auto status = response.status;

    if (hasBody (request))
        reader ([] (const char*, size_t)
                {
                    return true;
                });

    response.status = status;
}

// Reads the body into text, refusing one over the limit (413) or cut short (400).
bool readBody (const httplib::Request& request, const httplib::ContentReader& reader, size_t limit,
               std::string& text, httplib::Response& response)
{
    if (! hasBody (request))
        return true;

    // strtoull yields 0 for a missing or unparsable Content-Length (chunked bodies), which leaves
    // those to the running count below. With a limit of 4096, an announced 5000 is refused at
    // once. The body is drained first, because discardBody() restores the earlier status, and the
    // 413 is set after it.
    if (std::strtoull (request.get_header_value ("Content-Length").c_str(), nullptr, 10) > limit)
    {
        discardBody (request, response, reader);
        sendError (response, 413, errorMessage (413));
        return false;
    }

    bool tooLarge = false;
    // Returning false stops the reader, so text keeps only the chunks that fit: with a limit of 10
    // and two chunks of 6, the first is kept and the second makes 12 > 10, ending the read.
    const bool complete = reader ([&] (const char* data, size_t size)
                                  {
                                      tooLarge = text.size() + size > limit;

                                      if (! tooLarge)
                                          text.append (data, size);

                                      return ! tooLarge;
                                  });

    if (complete)
        return true;

    // A read that stops without our own refusal is a 413 when the library marked it so, and
    // otherwise a body that ended early.
    const int status = tooLarge || response.status == 413 ? 413 : 400;
    sendError (response, status, status == 413 ? errorMessage (413) : "the body ended early");
    return false;
}

// Eight 32-bit draws, each printed as 8 zero-padded hex digits, give a 64-character token. The
// mutex serialises use of the one shared device across worker threads.
std::string newToken()
{
    static std::mutex mutex;
    static std::random_device device;
    const std::lock_guard<std::mutex> lock (mutex);

    std::ostringstream out;
    out << std::hex << std::setfill ('0');

    for (int i = 0; i < 8; ++i)
        out << std::setw (8) << static_cast<uint32_t> (device());

    return out.str();
}

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a character that is not a hex digit in either case.
    return -1;
}

// Decodes form encoding: "+" becomes a space and "%XX" a byte, e.g. "a+b%41" gives "a bA". A "%"
// not followed by two hex digits stays as it is, so "%zz" and "%4" pass through unchanged.
std::string formDecode (const std::string& text)
{
    std::string out;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];

        if (c == '+')
        {
            out += ' ';
        }
        else if (c == '%' && i + 2 < text.size() && hexValue (text[i + 1]) >= 0 && hexValue (text[i + 2]) >= 0)
        {
            out += static_cast<char> (hexValue (text[i + 1]) * 16 + hexValue (text[i + 2]));
            i += 2;
        }
        else
        {
            out += c;
        }
    }

    return out;
}

// A relative path under the files folder with no empty, "." or ".." segment.
bool isSafeRelativePath (const std::string& path)
{
    // Rejects absolute paths, backslashes and NUL bytes. The segment loop then rejects "a//b",
    // "./a" and "a/../b".
    if (path.empty() || path.front() == '/' || path.find ('\\') != std::string::npos
        || path.find ('\0') != std::string::npos)
        return false;

    std::istringstream segments (path);
    std::string segment;

    while (std::getline (segments, segment, '/'))
        if (segment.empty() || segment == "." || segment == "..")
            return false;

    // getline yields no empty last segment for "a/", so a trailing slash is caught here instead.
    return path.back() != '/';
}

std::string contentTypeOf (const std::string& path)
{
    // The extension test is case-sensitive, so "x.WAV" is served as application/octet-stream.
    const auto extension = fs::path (path).extension().string();

    if (extension == ".wav")
        return "audio/wav";
    if (extension == ".mp3")
        return "audio/mpeg";
    return "application/octet-stream";
}
} // namespace

// Splits at "&" before decoding, so an encoded "%26" stays inside its field. The key ends at the
// first "="; a pair with no "=" gets an empty value; empty pairs are skipped; and a repeated key
// keeps its last value. E.g. "a=1&&b&a=2" gives a="2" and b="".
std::map<std::string, std::string> parseFormBody (const std::string& body)
{
    std::map<std::string, std::string> fields;
    std::istringstream pairs (body);
    std::string pair;

    while (std::getline (pairs, pair, '&'))
    {
        if (pair.empty())
            continue;

        const auto equals = pair.find ('=');
        const auto key = formDecode (pair.substr (0, equals));
        const auto value = equals == std::string::npos ? std::string() : formDecode (pair.substr (equals + 1));
        fields[key] = value;
    }

    return fields;
}

// Appends, then drops the oldest entries until both the count and the byte total are within their
// limits. At least one entry always stays, so an entry larger than maxKeptBytes on its own is kept
// alone. The sizes are the callers' estimates, not measured JSON sizes.
void LocalBackend::KeptEntries::add (nlohmann::json entry, size_t size)
{
    entries.emplace_back (std::move (entry), size);
    bytes += size;

    while (entries.size() > maxKeptEntries || (bytes > maxKeptBytes && entries.size() > 1))
    {
        bytes -= entries.front().second;
        entries.pop_front();
    }
}

nlohmann::json LocalBackend::KeptEntries::toArray() const
{
    auto list = nlohmann::json::array();

    // Oldest entry first.
    for (const auto& entry : entries)
        list.push_back (entry.first);

    return list;
}

void LocalBackend::KeptEntries::clear()
{
    entries.clear();
    // Resets the byte total too, so later adds count from zero.
    bytes = 0;
}

// Fails while no socket is bound, which is why bind() calls it only after a successful bind.
bool LocalBackend::Server::setListenBacklog (int backlog)
{
    // Listening again on a listening socket only changes the length of its queue.
    return svr_sock_ != INVALID_SOCKET && ::listen (svr_sock_, backlog) == 0;
}

bool LocalBackend::Server::process_and_close_socket (socket_t socket)
{
    // The library's own loop, but each request read through a stream that bounds its head and
    // its reading time.
    using std::chrono::seconds;
    bool ok = false;

    // Serves at most keep_alive_max_count_ requests on one connection, and stops early once stop()
    // has invalidated the listening socket.
    for (auto left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left)
    {
        // A new connection gets the read time-out to send its first request (a client on a
        // loaded machine may be slow to start); after a reply, an idle connection is closed soon.
        const auto first = left == keep_alive_max_count_;

        if (! RequestStream::waitForRequest (socket, seconds (first ? read_timeout_sec_ : keep_alive_timeout_sec_)))
            break;

        RequestStream stream (socket, seconds (read_timeout_sec_), seconds (write_timeout_sec_), seconds (requestReadSeconds), maxHeadBytes);
        bool closed = false;
        // Passing left == 1 marks the last allowed request, so the reply closes the connection.
        ok = process_request (stream, left == 1, closed, nullptr);

        // A failed request, a requested close or a stream that gave up ends the connection rather
        // than reading another request from it.
        if (! ok || closed || stream.gaveUp())
            break;
    }

    ::shutdown (socket, SHUT_RDWR);
    ::close (socket);
    return ok;
}

namespace
{
// The cost of the dearest stored password, so that checking the dummy takes as long as a
// real check.
PasswordHash dummyPasswordFor (const std::vector<UserAccount>& users)
{
    // Takes the highest iteration count among the stored users, at least 1: users with 1000 and
    // 200000 give 200000, and no users gives 1.
    PasswordHash dummy;
    dummy.iterations = 1;

    for (const auto& user : users)
        dummy.iterations = std::max (dummy.iterations, user.password.iterations);

    dummy.salt.assign (16, 'x');
    dummy.hash.assign (32, '\0');
    return dummy;
}

// Every processor but one, which stays free for the cheap requests.
int hashingPlaces()
{
    // hardware_concurrency() may report 0; max() then still gives one place. Eight processors give
    // seven places.
    const auto processors = static_cast<int> (std::thread::hardware_concurrency());
    return std::max (1, processors - 1);
}
} // namespace

LocalBackend::LocalBackend (LocalBackendOptions o)
    : options (std::move (o)),
      dummyPassword (dummyPasswordFor (options.users)),
      hashing (hashingPlaces())
{
    // Everything is configured and routed here, so starting the server needs only bind() then
    // run().
    configureServer();
    installRoutes();
}

void LocalBackend::configureServer()
{
    // Replaces the library's fixed pool with one that starts threads on demand up to maxWorkers.
    server.new_task_queue = []
    {
        return new GrowingThreadPool (maxWorkers);
    };
    // The library skips bodies over maxBodyBytes; each route may set a smaller limit of its own
    // through readBody().
    server.set_payload_max_length (maxBodyBytes);
    server.set_keep_alive_timeout (keepAliveSeconds);

    // A reply goes out as two writes (head, then body); with Nagle's algorithm the second waits
    // for the client's delayed acknowledgement of the first, some 40 ms per reply.
    server.set_tcp_nodelay (true);

    // A body must announce its length: without Content-Length (or chunks) there is none, and the
    // library would otherwise wait for the connection to close to read it.
    server.set_pre_routing_handler ([] (const httplib::Request& request, httplib::Response& response)
                                    {
                                        const bool sendsBody = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";

                                        // Methods that carry no body pass on whether or not they
                                        // announce one.
                                        if (! sendsBody || hasBody (request))
                                            return httplib::Server::HandlerResponse::Unhandled;

                                        sendError (response, 411, errorMessage (411));
                                        return httplib::Server::HandlerResponse::Handled;
                                    });

    // Every error the library answers by itself gets the same short JSON as ours.
    server.set_error_handler (httplib::Server::HandlerWithResponse ([] (const httplib::Request&, httplib::Response& response)
                                                                    {
                                                                        // The library calls this for error statuses. A reply
                                                                        // that already has a body (every sendError() of
                                                                        // ours) is left alone, so only the library's bare
                                                                        // errors are filled in.
                                                                        if (! response.body.empty())
                                                                            return httplib::Server::HandlerResponse::Unhandled;

                                                                        sendError (response, response.status, errorMessage (response.status));
                                                                        return httplib::Server::HandlerResponse::Handled;
                                                                    }));

    // A handler's exception answers 500 without putting its text into a header, as the library would.
    server.set_exception_handler ([] (const httplib::Request&, httplib::Response& response, std::exception_ptr)
                                  {
                                      sendError (response, 500, errorMessage (500));
                                  });
}

bool LocalBackend::loadCatalogue (std::string& error)
{
    // With no data folder there is no catalogue to read, and that is not an error.
    if (options.dataDir.empty())
        return true;

    const auto path = fs::path (options.dataDir) / "catalogue.json";
    std::ifstream in (path);

    if (! in)
    {
        error = "cannot read " + path.string();
        return false;
    }

    try
    {
        auto parsed = nlohmann::json::parse (in);

        // Requires an object holding both arrays, e.g. {"packages":[]} is refused for lacking
        // "samples". catalogue is replaced only when the whole check passes.
        if (! parsed.is_object() || ! parsed.value ("packages", nlohmann::json()).is_array()
            || ! parsed.value ("samples", nlohmann::json()).is_array())
        {
            error = path.string() + " needs the arrays \"packages\" and \"samples\"";
            return false;
        }

        catalogue = std::move (parsed);
    }
    catch (const std::exception& e)
    {
        error = path.string() + ": " + e.what();
        return false;
    }

    return true;
}

int LocalBackend::bind()
{
    // Port 0 lets the system pick a free port, which bind_to_any_port() returns. Otherwise the
    // requested port is used, or -1 on failure. absoluteUrl() relies on boundPort, so replies
    // built before bind() would carry -1.
    boundPort = options.port == 0 ? server.bind_to_any_port (host) : (server.bind_to_port (host, options.port) ? options.port : -1);

    // The library listens with a queue of 5: a burst of connections would be reset or retried
    // for seconds.
    if (boundPort >= 0 && ! server.setListenBacklog (listenBacklog))
        boundPort = -1;

    return boundPort;
}

bool LocalBackend::run()
{
    // Blocks serving connections until stop() is called.
    return server.listen_after_bind();
}

void LocalBackend::stop()
{
    server.stop();
}

void LocalBackend::route (const std::string& method, const std::string& pattern, Handler handler, size_t bodyLimit)
{
    if (method == "GET")
    {
        server.Get (pattern, [this, handler] (const httplib::Request& request, httplib::Response& response)
                    {
                        journal (request, {});

                        // The leading "/" is removed so that overrides are keyed like "api/assets"
                        // rather than "/api/assets".
                        if (! applyOverride (request.path.substr (1), response))
                            handler (request, {}, {}, response);
                    });
        refuseOtherMethods (pattern, "GET, HEAD");
        return;
    }

    // rfind from position 0 is a prefix test.
    const bool needsToken = pattern.rfind ("/api/private/", 0) == 0;

    // The body is read through a content reader of our own: the library's built-in reading
    // refuses form bodies over 8 KiB, which a crash log easily passes.
    server.Post (pattern, [this, handler, needsToken, bodyLimit] (const httplib::Request& request, httplib::Response& response,
                                                                  const httplib::ContentReader& reader)
                 {
                     std::string user, body;

                     if (needsToken)
                     {
                         // On refusal, authorise() has already set the 401. The body is drained so
                         // the connection stays in step, and discardBody() keeps that 401.
                         user = authorise (request, response);

                         if (user.empty())
                         {
                             discardBody (request, response, reader);
                             journal (request, {});
                             return;
                         }
                     }

                     if (! readBody (request, reader, bodyLimit, body, response))
                     {
                         journal (request, {});
                         return;
                     }

                     journal (request, body);

                     // An override replaces the handler's answer; an override with status 0 only
                     // delays the request before the handler runs.
                     if (! applyOverride (request.path.substr (1), response))
                         handler (request, body, user, response);
                 });
    refuseOtherMethods (pattern, "POST");
}

// Registering the other methods on the same pattern turns the library's 404 into a 405 with an
// Allow header. Bodies that come with a refused method are drained first.
void LocalBackend::refuseOtherMethods (const std::string& pattern, const std::string& allowed)
{
    const auto refuse = [allowed] (const httplib::Request&, httplib::Response& response)
    {
        response.set_header ("Allow", allowed);
        sendError (response, 405, errorMessage (405));
    };

    const auto refuseWithBody = [refuse] (const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader)
    {
        discardBody (request, response, reader);
        refuse (request, response);
    };

    if (allowed.find ("GET") == std::string::npos)
        server.Get (pattern, refuse);
    else
        server.Post (pattern, refuseWithBody);

    server.Put (pattern, refuseWithBody);
    server.Patch (pattern, refuseWithBody);
    server.Delete (pattern, refuseWithBody);
    server.Options (pattern, refuse);
}

void LocalBackend::installRoutes()
{
    // Sign-in gets its own smaller body limit; the other routes take route()'s default.
    route (
        "POST", "/api/login_check", [this] (const auto&, const auto& body, const auto&, auto& rs)
        {
            handleLogin (body, rs);
        },
        maxSignInBodyBytes);
    route ("POST", "/api/latest_version", [this] (const auto&, const auto&, const auto&, auto& rs)
           {
               sendJson (rs, 200, { { "build", options.latestVersion } });
           });

    // The three report endpoints share one handler; the endpoint name is stored with each report.
    for (const char* endpoint : { "log", "logExport", "push_crashlog" })
        route ("POST", std::string ("/api/private/") + endpoint, [this, endpoint] (const auto&, const auto& body, const auto& user, auto& rs)
               {
                   handleReport (endpoint, user, body, rs);
               });

    route ("POST", "/api/private/user_info", [this] (const auto&, const auto&, const auto& user, auto& rs)
           {
               handleUserInfo (user, rs);
           });
    route ("POST", "/api/private/assets", [this] (const auto&, const auto&, const auto&, auto& rs)
           {
               handleAssets (rs);
           });
    route ("GET", R"(/files/(.+))", [this] (const auto& rq, const auto&, const auto&, auto& rs)
           {
               handleFile (rq, rs);
           });

    if (! options.testMode)
        return;

    // Control requests are not journalled and take no overrides.
    for (const char* command : { "expire-tokens", "override", "file-fault", "catalogue", "reset" })
    {
        const auto pattern = std::string ("/test/") + command;
        // Control requests need no token and use the server-wide body limit.
        server.Post (pattern, [this, command] (const httplib::Request& rq, httplib::Response& rs, const httplib::ContentReader& reader)
                     {
                         std::string body;

                         if (readBody (rq, reader, maxBodyBytes, body, rs))
                             handleControl (command, rq, body, rs);
                     });
        refuseOtherMethods (pattern, "POST");
    }

    for (const char* command : { "journal", "reports" })
    {
        const auto pattern = std::string ("/test/") + command;
        server.Get (pattern, [this, command] (const auto& rq, auto& rs)
                    {
                        handleControl (command, rq, {}, rs);
                    });
        refuseOtherMethods (pattern, "GET, HEAD");
    }
}

void LocalBackend::journal (const httplib::Request& request, const std::string& body)
{
    if (! options.testMode)
        return;

    // Only these three headers are recorded.
    nlohmann::json headers = nlohmann::json::object();

    for (const char* name : { "Authorization", "Content-Type", "Content-Length" })
        if (request.has_header (name))
            headers[name] = request.get_header_value (name);

    const std::lock_guard<std::mutex> lock (stateMutex);
    // The size estimate is the body, the path and a fixed 256 for the rest of the entry.
    journalEntries.add ({ { "method", request.method }, { "path", request.path.substr (1) }, { "headers", headers }, { "body", body } },
                        body.size() + request.path.size() + 256);
}

// Copies the override and counts it down under the lock. A positive times is decremented and the
// override is erased at 0: with times 2, the first use leaves 1, the second erases it, and the
// third request goes to the handler. A times of 0 or less never expires. The delay happens after
// the lock is released, so other requests are not held up.
bool LocalBackend::applyOverride (const std::string& path, httplib::Response& response)
{
    Override chosen;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        const auto found = overrides.find (path);

        if (found == overrides.end())
            return false;

        chosen = found->second;

        if (found->second.times > 0 && --found->second.times == 0)
            overrides.erase (found);
    }

    if (chosen.delayMs > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (chosen.delayMs));

    if (chosen.status == 0)
        return false;

    response.status = chosen.status;

    for (const auto& [name, value] : chosen.headers)
        response.set_header (name.c_str(), value);

    response.set_content (chosen.body, chosen.contentType.c_str());
    return true;
}

std::string LocalBackend::authorise (const httplib::Request& request, httplib::Response& response)
{
    const std::string prefix = "Bearer ";
    const auto header = request.get_header_value ("Authorization");

    // Requires "Bearer " followed by a non-empty value. Returns the account's email, or an empty
    // string with a 401 already set.
    if (header.compare (0, prefix.size(), prefix) != 0 || header.size() == prefix.size())
    {
        sendError (response, 401, "missing token");
        return {};
    }

    const auto value = header.substr (prefix.size());
    const std::lock_guard<std::mutex> lock (stateMutex);
    const auto found = tokens.find (value);

    if (found == tokens.end())
    {
        sendError (response, 401, "invalid token");
        return {};
    }

    // Compared on the steady clock, so changes to the wall clock do not affect expiry.
    if (std::chrono::steady_clock::now() >= found->second.expiry)
    {
        sendError (response, 401, "expired token");
        return {};
    }

    return found->second.email;
}

void LocalBackend::handleLogin (const std::string& text, httplib::Response& response)
{
    // The nesting is checked on the raw text before the parser sees it.
    if (! nestsWithin (text, static_cast<size_t> (maxJsonDepth)))
    {
        sendError (response, 400, "the body nests too deeply");
        return;
    }

    nlohmann::json body;

    try
    {
        body = nlohmann::json::parse (text);
    }
    catch (const std::exception&)
    {
        sendError (response, 400, "the body is not JSON");
        return;
    }

    if (! body.is_object() || ! body.value ("username", nlohmann::json()).is_string()
        || ! body.value ("password", nlohmann::json()).is_string())
    {
        sendError (response, 400, "username and password must be texts");
        return;
    }

    const auto username = body["username"].get<std::string>();
    const auto password = body["password"].get<std::string>();
    const auto account = std::find_if (options.users.begin(), options.users.end(), [&] (const auto& user)
                                       {
                                           return user.email == username;
                                       });
    // An unknown name is still verified against the dummy hash, and known is tested after
    // verifyPassword(), so both cases pay for one hash. The slot bounds how many hashes run at
    // once and is released before the token is made.
    const bool known = account != options.users.end();
    bool accepted = false;
    {
        const ConcurrencyLimit::Slot slot (hashing);
        accepted = verifyPassword (known ? account->password : dummyPassword, password) && known;
    }

    if (! accepted)
    {
        sendError (response, 401, "Invalid credentials.");
        return;
    }

    const auto token = newToken();
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        // A new sign-in adds a token without removing earlier ones for the same user.
        tokens[token] = { username, std::chrono::steady_clock::now() + std::chrono::seconds (options.tokenLifetimeSeconds) };
    }

    sendJson (response, 200, { { "token", token } });
}

void LocalBackend::handleReport (const std::string& endpoint, const std::string& user, const std::string& body, httplib::Response& response)
{
    nlohmann::json fields = nlohmann::json::object();

    // Field values arrive as text and are stored as JSON strings; a repeated field keeps its last
    // value.
    for (const auto& [key, value] : parseFormBody (body))
        fields[key] = value;

    const nlohmann::json report = { { "endpoint", endpoint }, { "user", user }, { "fields", fields } };
    {
        const std::lock_guard<std::mutex> lock (stateMutex);

        // Only test mode has a reader for reports kept in memory.
        if (options.testMode)
            reports.add (report, body.size() + 256);

        // Each report is appended as one JSON line while stateMutex is held, so lines from
        // concurrent reports do not interleave.
        if (! options.reportsFile.empty())
        {
            std::ofstream out (options.reportsFile, std::ios::app);
            out << report.dump() << "\n";
        }
    }

    sendJson (response, 200, { { "status", "ok" } });
}

void LocalBackend::handleUserInfo (const std::string& email, httplib::Response& response)
{
    // The email comes from a valid token, so only an account absent from options.users gives 404.
    for (const auto& user : options.users)
        if (user.email == email)
        {
            sendJson (response, 200, { { "firstName", user.firstName }, { "lastName", user.lastName }, { "email", user.email } });
            return;
        }

    sendError (response, 404, "no such user");
}

std::string LocalBackend::absoluteUrl (const std::string& url) const
{
    if (url.rfind ("http://", 0) == 0 || url.rfind ("https://", 0) == 0)
        return url;

    return "http://" + std::string (host) + ":" + std::to_string (boundPort) + "/" + url;
}

void LocalBackend::handleAssets (httplib::Response& response)
{
    nlohmann::json reply;
    std::string mode;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        // Copies the catalogue and mode under the lock, so the rewriting below happens on a
        // private copy.
        reply = catalogue;
        mode = catalogueMode;
    }

    for (auto& package : reply["packages"])
        if (package.is_object() && package.contains ("sonicLogoUrl") && package["sonicLogoUrl"].is_string())
            package["sonicLogoUrl"] = absoluteUrl (package["sonicLogoUrl"].get<std::string>());

    for (auto& sample : reply["samples"])
        if (sample.is_object() && sample.contains ("sampleUrl") && sample["sampleUrl"].is_string())
            sample["sampleUrl"] = absoluteUrl (sample["sampleUrl"].get<std::string>());

    if (mode == "missing-brand" && ! reply["packages"].empty() && reply["packages"][0].is_object())
        reply["packages"][0].erase ("brand");

    auto text = reply.dump();

    // Cuts the text to its first half, e.g. 1000 characters become 500, so the client receives
    // JSON that does not parse.
    if (mode == "truncated")
        text = text.substr (0, text.size() / 2);

    response.status = 200;
    response.set_content (text, "application/json");
}

void LocalBackend::handleFile (const httplib::Request& request, httplib::Response& response)
{
    // The part after "/files/" from the route's capture group; the fault table keys use the same
    // "files/" prefix.
    const auto relative = request.matches[1].str();

    if (! isSafeRelativePath (relative) || options.dataDir.empty())
    {
        sendError (response, 404, "not found");
        return;
    }

    std::string fault;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        const auto found = fileFaults.find ("files/" + relative);

        if (found != fileFaults.end())
            fault = found->second;
    }

    // The real path, with every symbolic link resolved, must be a regular file inside the files
    // folder: a link that leads out of it (or to anything but a file) is not served.
    std::error_code error;
    // canonical() fails on a missing file, which ends in the 404 below. The prefix test includes
    // the trailing "/", so a sibling folder such as "files2" does not count as inside.
    const auto root = fs::canonical (fs::path (options.dataDir) / "files", error);
    const auto path = error ? fs::path() : fs::canonical (root / relative, error);
    const auto inside = ! error && path.string().rfind (root.string() + "/", 0) == 0;

    if (fault == "missing" || ! inside || ! fs::is_regular_file (path, error))
    {
        sendError (response, 404, "not found");
        return;
    }

    if (fault == "text")
    {
        response.status = 200;
        response.set_content ("This is not an audio file.\n", "text/plain");
        return;
    }

    std::ifstream in (path, std::ios::binary);
    std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    // Serves the first half of the file's bytes.
    if (fault == "truncated")
        bytes.resize (bytes.size() / 2);

    response.status = 200;
    response.set_content (bytes, contentTypeOf (relative).c_str());
}

void LocalBackend::handleControl (const std::string& command, const httplib::Request& request, const std::string& text,
                                  httplib::Response& response)
{
    nlohmann::json body = nlohmann::json::object();

    // GET commands and empty bodies run with an empty object.
    if (request.method == "POST" && ! text.empty())
    {
        if (! nestsWithin (text, static_cast<size_t> (maxJsonDepth)))
        {
            sendError (response, 400, "the body nests too deeply");
            return;
        }

        try
        {
            body = nlohmann::json::parse (text);
        }
        catch (const std::exception&)
        {
            sendError (response, 400, "the body is not JSON");
            return;
        }

        if (! body.is_object())
        {
            sendError (response, 400, "the body must be an object");
            return;
        }
    }

    // The whole command runs under stateMutex, so requests never see a half-applied change.
    const std::lock_guard<std::mutex> lock (stateMutex);

    // A missing key (at()) or a value of the wrong type throws, and the exception's text becomes
    // the 400 message.
    try
    {
        if (command == "expire-tokens")
        {
            // One second in the past makes authorise() answer "expired token" to every token
            // issued so far.
            const auto past = std::chrono::steady_clock::now() - std::chrono::seconds (1);

            for (auto& entry : tokens)
                entry.second.expiry = past;
        }
        else if (command == "override")
        {
            const auto path = body.at ("path").get<std::string>();

            if (body.value ("clear", false))
            {
                overrides.erase (path);
            }
            else
            {
                // Defaults: status 0 (delay only), a JSON content type, no delay, and times -1,
                // which never expires. A header value that is not a string throws before the entry
                // is stored, leaving overrides unchanged.
                Override entry;
                entry.status = body.value ("status", 0);
                entry.body = body.value ("body", std::string());
                entry.contentType = body.value ("contentType", std::string ("application/json"));
                entry.delayMs = body.value ("delayMs", 0);
                entry.times = body.value ("times", -1);

                const auto headers = body.value ("headers", nlohmann::json::object());

                for (const auto& header : headers.items())
                    entry.headers[header.key()] = header.value().get<std::string>();
                overrides[path] = entry;
            }
        }
        else if (command == "file-fault")
        {
            const auto path = body.at ("path").get<std::string>();
            const auto fault = body.at ("fault").get<std::string>();

            if (fault == "none")
                fileFaults.erase (path);
            else if (fault == "missing" || fault == "text" || fault == "truncated")
                fileFaults[path] = fault;
            else
                throw std::invalid_argument ("unknown fault " + fault);
        }
        else if (command == "catalogue")
        {
            const auto mode = body.at ("mode").get<std::string>();

            if (mode != "normal" && mode != "truncated" && mode != "missing-brand")
                throw std::invalid_argument ("unknown mode " + mode);

            catalogueMode = mode;
        }
        else if (command == "reset")
        {
            // Tokens and the loaded catalogue are kept; only the test state is cleared.
            overrides.clear();
            fileFaults.clear();
            catalogueMode = "normal";
            journalEntries.clear();
            reports.clear();
        }
        else if (command == "journal")
        {
            sendJson (response, 200, { { "requests", journalEntries.toArray() } });
            return;
        }
        else if (command == "reports")
        {
            sendJson (response, 200, { { "reports", reports.toArray() } });
            return;
        }
    }
    catch (const std::exception& e)
    {
        sendError (response, 400, e.what());
        return;
    }

    sendJson (response, 200, { { "status", "ok" } });
}

} // namespace orlavo
