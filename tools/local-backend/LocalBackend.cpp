#include "LocalBackend.h"

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <thread>

namespace orlavo
{

namespace fs = std::filesystem;

namespace
{
    const char* const host = "127.0.0.1";

    void sendJson (httplib::Response& response, int status, const nlohmann::json& body)
    {
        response.status = status;
        response.set_content (body.dump(), "application/json");
    }

    void sendError (httplib::Response& response, int status, const std::string& message)
    {
        sendJson (response, status, { { "code", status }, { "message", message } });
    }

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
        return -1;
    }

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
        if (path.empty() || path.front() == '/' || path.find ('\\') != std::string::npos
            || path.find ('\0') != std::string::npos)
            return false;

        std::istringstream segments (path);
        std::string segment;

        while (std::getline (segments, segment, '/'))
            if (segment.empty() || segment == "." || segment == "..")
                return false;

        return path.back() != '/';
    }

    std::string contentTypeOf (const std::string& path)
    {
        const auto extension = fs::path (path).extension().string();

        if (extension == ".wav")
            return "audio/wav";
        if (extension == ".mp3")
            return "audio/mpeg";
        return "application/octet-stream";
    }
} // namespace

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

LocalBackend::LocalBackend (LocalBackendOptions o)
    : options (std::move (o))
{
    installRoutes();
}

bool LocalBackend::loadCatalogue (std::string& error)
{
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
    boundPort = options.port == 0 ? server.bind_to_any_port (host) : (server.bind_to_port (host, options.port) ? options.port : -1);
    return boundPort;
}

bool LocalBackend::run()
{
    return server.listen_after_bind();
}

void LocalBackend::stop()
{
    server.stop();
}

void LocalBackend::route (const std::string& method, const std::string& pattern, Handler handler)
{
    auto wrapped = [this, handler = std::move (handler)] (const httplib::Request& request, httplib::Response& response)
    {
        journal (request);

        if (! applyOverride (request.path.substr (1), response))
            handler (request, response);
    };

    if (method == "GET")
        server.Get (pattern, wrapped);
    else
        server.Post (pattern, wrapped);
}

void LocalBackend::installRoutes()
{
    route ("POST", "/api/login_check", [this] (const auto& rq, auto& rs) { handleLogin (rq, rs); });
    route ("POST", "/api/latest_version", [this] (const auto&, auto& rs)
           { sendJson (rs, 200, { { "build", options.latestVersion } }); });
    route ("POST", "/api/private/log", [this] (const auto& rq, auto& rs) { handleReport ("log", rq, rs); });
    route ("POST", "/api/private/logExport", [this] (const auto& rq, auto& rs) { handleReport ("logExport", rq, rs); });
    route ("POST", "/api/private/push_crashlog", [this] (const auto& rq, auto& rs) { handleReport ("push_crashlog", rq, rs); });
    route ("POST", "/api/private/user_info", [this] (const auto& rq, auto& rs) { handleUserInfo (rq, rs); });
    route ("POST", "/api/private/assets", [this] (const auto& rq, auto& rs) { handleAssets (rq, rs); });
    route ("GET", R"(/files/(.+))", [this] (const auto& rq, auto& rs) { handleFile (rq, rs); });

    if (! options.testMode)
        return;

    for (const char* command : { "expire-tokens", "override", "file-fault", "catalogue", "reset" })
        server.Post (std::string ("/test/") + command, [this, command] (const auto& rq, auto& rs)
                     { handleControl (command, rq, rs); });

    for (const char* command : { "journal", "reports" })
        server.Get (std::string ("/test/") + command, [this, command] (const auto& rq, auto& rs)
                    { handleControl (command, rq, rs); });
}

void LocalBackend::journal (const httplib::Request& request)
{
    if (! options.testMode)
        return;

    nlohmann::json headers = nlohmann::json::object();

    for (const char* name : { "Authorization", "Content-Type", "Content-Length" })
        if (request.has_header (name))
            headers[name] = request.get_header_value (name);

    const std::lock_guard<std::mutex> lock (stateMutex);
    journalEntries.push_back ({ { "method", request.method },
                                { "path", request.path.substr (1) },
                                { "headers", headers },
                                { "body", request.body } });
}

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

    if (std::chrono::steady_clock::now() >= found->second.expiry)
    {
        sendError (response, 401, "expired token");
        return {};
    }

    return found->second.email;
}

void LocalBackend::handleLogin (const httplib::Request& request, httplib::Response& response)
{
    nlohmann::json body;

    try
    {
        body = nlohmann::json::parse (request.body);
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
    bool accepted = false;

    for (const auto& user : options.users)
        if (user.email == username && verifyPassword (user.password, password))
            accepted = true;

    if (! accepted)
    {
        sendError (response, 401, "Invalid credentials.");
        return;
    }

    const auto token = newToken();
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        tokens[token] = { username, std::chrono::steady_clock::now() + std::chrono::seconds (options.tokenLifetimeSeconds) };
    }

    sendJson (response, 200, { { "token", token } });
}

void LocalBackend::handleReport (const std::string& endpoint, const httplib::Request& request, httplib::Response& response)
{
    const auto user = authorise (request, response);

    if (user.empty())
        return;

    nlohmann::json fields = nlohmann::json::object();

    for (const auto& [key, value] : parseFormBody (request.body))
        fields[key] = value;

    const nlohmann::json report = { { "endpoint", endpoint }, { "user", user }, { "fields", fields } };
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        reports.push_back (report);

        if (! options.reportsFile.empty())
        {
            std::ofstream out (options.reportsFile, std::ios::app);
            out << report.dump() << "\n";
        }
    }

    sendJson (response, 200, { { "status", "ok" } });
}

void LocalBackend::handleUserInfo (const httplib::Request& request, httplib::Response& response)
{
    const auto email = authorise (request, response);

    if (email.empty())
        return;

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

void LocalBackend::handleAssets (const httplib::Request& request, httplib::Response& response)
{
    if (authorise (request, response).empty())
        return;

    nlohmann::json reply;
    std::string mode;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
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

    if (mode == "truncated")
        text = text.substr (0, text.size() / 2);

    response.status = 200;
    response.set_content (text, "application/json");
}

void LocalBackend::handleFile (const httplib::Request& request, httplib::Response& response)
{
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

    const auto path = fs::path (options.dataDir) / "files" / relative;
    std::error_code error;

    if (fault == "missing" || ! fs::is_regular_file (path, error))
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

    if (fault == "truncated")
        bytes.resize (bytes.size() / 2);

    response.status = 200;
    response.set_content (bytes, contentTypeOf (relative).c_str());
}

void LocalBackend::handleControl (const std::string& command, const httplib::Request& request, httplib::Response& response)
{
    nlohmann::json body = nlohmann::json::object();

    if (request.method == "POST" && ! request.body.empty())
    {
        try
        {
            body = nlohmann::json::parse (request.body);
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

    const std::lock_guard<std::mutex> lock (stateMutex);

    try
    {
        if (command == "expire-tokens")
        {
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
            overrides.clear();
            fileFaults.clear();
            catalogueMode = "normal";
            journalEntries = nlohmann::json::array();
            reports = nlohmann::json::array();
        }
        else if (command == "journal")
        {
            sendJson (response, 200, { { "requests", journalEntries } });
            return;
        }
        else if (command == "reports")
        {
            sendJson (response, 200, { { "reports", reports } });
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
