// orlavo_backend_load: what slow clients, many clients and oversized requests do to the local
// backend, measured over loopback against servers this tool starts itself (a fresh one per
// scenario, so each memory figure belongs to its scenario). Every scenario is bounded in count
// and time; the tool prints figures and judges nothing.
//
//   orlavo_backend_load [--backend PATH] [--only SCENARIO]...
//
// Scenarios: slow-clients, sign-ins, downloads, crash-logs, large-bodies, report-memory,
// account-probe, protocol. --backend measures another build of the server (an older one, to
// compare); by default the server of this build is used.
#include "platform/ProcessRunner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string email = "load@orlavo.example";
const std::string password = "load-test-password";
// Size of the one file the server serves, 128 × 1024 = 131072 bytes; a download counts as complete
// only when exactly this many body bytes arrive.
constexpr size_t sampleBytes = 128 * 1024;

// Uses the steady clock, so a change of the wall clock during a run does not skew any time figure.
double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Three decimals under 10 s and one from 10 s on: 0.15 prints as "0.150 s" and 45.23 as "45.2 s".
std::string seconds (double s)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision (s < 10 ? 3 : 1) << s << " s";
    return out.str();
}

// Takes kB as /proc status reports them and rounds to whole MB: 51200 kB prints as "50 MB".
std::string megabytes (long kilobytes)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision (0) << kilobytes / 1024.0 << " MB";
    return out.str();
}

void heading (const std::string& text) { std::cout << "\n== " << text << std::endl; }
// Pads the name to 52 characters, left-aligned, so the values of every scenario line up in one
// column; endl flushes, so each figure shows as soon as it is measured.
void figure (const std::string& name, const std::string& value) { std::cout << "   " << std::left << std::setw (52) << name << value << std::endl; }

// A folder under the system's temporary folder, removed with everything in it.
struct TemporaryFolder
{
    // Set only after mkdtemp has made the folder, so the destructor removes nothing but what the
    // constructor created.
    fs::path path;

    TemporaryFolder()
    {
        // mkdtemp replaces the six X's in place in this string's buffer and creates the folder;
        // when it fails the constructor throws, so no object exists and no destructor runs.
        std::string pattern = (fs::temp_directory_path() / "orlavo-load-XXXXXX").string();

        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot make a temporary folder");

        path = pattern;
    }

    // remove_all with an error_code never throws, so a folder that cannot be removed is left
    // behind quietly instead of ending the program.
    ~TemporaryFolder()
    {
        std::error_code ignored;
        fs::remove_all (path, ignored);
    }
};

// The server under test as a child process on a free loopback port.
class Server
{
public:
    // "--port 0" lets the system pick a free port, which the server writes to a file; each server
    // gets its own file, numbered by serial, so servers started from one folder never read each
    // other's port.
    Server (const std::string& binary, const fs::path& folder, std::vector<std::string> arguments)
    {
        const auto portFile = folder / ("port-" + std::to_string (++serial));
        std::vector<std::string> all { binary, "--port", "0", "--port-file", portFile.string() };
        all.insert (all.end(), arguments.begin(), arguments.end());

        // These pointers point into the strings of all, which stay alive until execv has copied
        // them into the new program.
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        pid = ::fork();

        // In the child: PR_SET_PDEATHSIG kills the server if this tool dies, and stdout goes to
        // /dev/null so server output does not mix with the figures; _exit(127) ends a child whose
        // execv failed without running the parent's destructors.
        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            const int null = ::open ("/dev/null", O_WRONLY);
            ::dup2 (null, 1);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }

        // Polls every 10 ms for up to 60 s; a missing, empty or half-written file fails the read
        // and is retried, and a child that has already exited ends the wait early.
        const auto deadline = Clock::now() + std::chrono::seconds (60);

        while (Clock::now() < deadline)
        {
            std::ifstream in (portFile);

            if (in >> port)
                return;

            if (::waitpid (pid, nullptr, WNOHANG) == pid)
                break;

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        // Reached after 60 s without a port or after the child exited; the scenario, and the run
        // with it, ends through main's catch.
        throw std::runtime_error ("the server did not start");
    }

    // SIGTERM first, then up to 1000 × 10 ms = 10 s for the server to exit, then SIGKILL and a
    // blocking wait, so each scenario's server is gone before the next one starts.
    ~Server()
    {
        ::kill (pid, SIGTERM);

        for (int i = 0; i < 1000; ++i)
        {
            if (::waitpid (pid, nullptr, WNOHANG) == pid)
                return;

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }

    // A memory figure of /proc/<pid>/status in kB: "VmHWM" (peak) or "VmRSS" (now).
    long memoryKb (const std::string& field) const
    {
        // Reads the status file line by line; rfind at position 0 is a prefix test, and stol skips
        // the spaces and stops at " kB": "VmHWM:    51200 kB" gives 51200. Returns -1 when the
        // field or the process is gone.
        std::ifstream in ("/proc/" + std::to_string (pid) + "/status");
        std::string line;

        while (std::getline (in, line))
            if (line.rfind (field + ":", 0) == 0)
                return std::stol (line.substr (field.size() + 1));

        return -1;
    }

    // Signal 0 sends nothing; kill succeeds as long as the process id exists.
    bool running() const { return ::kill (pid, 0) == 0; }

    // The constructor returns only after reading this from the port file, so every Server in use
    // holds a real port here.
    int port = -1;

private:
    pid_t pid = -1;
    // Counts over every Server of the process; only its use in port file names matters.
    static inline int serial = 0;
};

struct Reply
{
    int status = 0; // 0 when no reply arrived
    std::string body;
    // Counted even when the body is not kept, so 500 downloads can be checked for size without
    // holding 500 copies.
    size_t bodyBytes = 0;
    int error = 0; // errno of the step that failed
    std::string failure; // "connect", "send", "receive" or "closed"
};

// One plain TCP connection to the server, with blocking reads and writes bounded by a
// time-out, so that a server that never answers costs at most that long.
class Connection
{
public:
    // SO_RCVTIMEO and SO_SNDTIMEO make a blocking recv or send fail after timeoutSeconds; a failed
    // connect only records errno, and the object still owns the socket, which the destructor
    // closes.
    Connection (int port, int timeoutSeconds)
    {
        fd = ::socket (AF_INET, SOCK_STREAM, 0);
        timeval tv { timeoutSeconds, 0 };
        ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof (tv));
        ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof (tv));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        // Port and address in network byte order; the address is always 127.0.0.1.
        address.sin_port = htons (static_cast<uint16_t> (port));
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            error = errno;
    }

    ~Connection() { ::close (fd); }

    bool connected() const { return error == 0; }

    // Loops because one send may take fewer bytes than asked; MSG_NOSIGNAL makes a closed peer
    // give EPIPE instead of a signal, and a return of 0 also counts as failure.
    bool send (const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto sent = ::send (fd, data, size, MSG_NOSIGNAL);

            if (sent <= 0)
            {
                error = errno;
                return false;
            }

            data += sent;
            size -= static_cast<size_t> (sent);
        }

        return true;
    }

    bool send (const std::string& text) { return send (text.data(), text.size()); }

    // True once the server has closed the connection (without waiting for it).
    bool closedByServer()
    {
        char byte;
        // MSG_PEEK leaves any byte for receive and MSG_DONTWAIT returns at once: 0 means an
        // orderly close, an error such as ECONNRESET counts as closed, and pending data or EAGAIN
        // counts as open.
        const auto n = ::recv (fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    // Reads one reply; the body is kept when keepBody is set, else only counted.
    Reply receive (bool keepBody = true)
    {
        Reply reply;
        std::string head;
        char buffer[65536];

        // Zeroes the status, so callers treat a reply cut off after its head as no reply at all.
        auto fail = [&] (const char* step)
        {
            reply.error = errno;
            reply.failure = step;
            reply.status = 0;
            return reply;
        };

        size_t headEnd = std::string::npos;

        // Reads until the blank line ends the head; the bytes after it belong to the body and are
        // kept in rest.
        while ((headEnd = head.find ("\r\n\r\n")) == std::string::npos)
        {
            const auto n = ::recv (fd, buffer, sizeof (buffer), 0);

            if (n < 0)
                return fail ("receive");
            if (n == 0)
                return fail ("closed");

            head.append (buffer, static_cast<size_t> (n));
        }

        std::string rest = head.substr (headEnd + 4);
        head.resize (headEnd);

        std::istringstream lines (head);
        std::string version;
        // Takes the status from the second word of the status line; a line whose second word is
        // not a number leaves it 0.
        lines >> version >> reply.status;

        long long length = -1;
        std::string line;

        // Header names are matched on a lowercase copy, so "Content-Length" matches in any case;
        // 15 is the length of "content-length:", and stoll skips the spaces and stops at the
        // trailing "\r".
        while (std::getline (lines, line))
        {
            std::string lower = line;
            std::transform (lower.begin(), lower.end(), lower.begin(), [] (unsigned char c)
                            {
                                return static_cast<char> (std::tolower (c));
                            });

            if (lower.rfind ("content-length:", 0) == 0)
                length = std::stoll (line.substr (15));
        }

        auto take = [&] (const char* data, size_t n)
        {
            reply.bodyBytes += n;

            if (keepBody)
                reply.body.append (data, n);
        };

        take (rest.data(), rest.size());

        // With a Content-Length, reads until that many body bytes arrived and a close before then
        // is a failure; without one, the body runs until the server closes, which ends the reply
        // normally.
        while (length < 0 || static_cast<long long> (reply.bodyBytes) < length)
        {
            const auto n = ::recv (fd, buffer, sizeof (buffer), 0);

            if (n == 0 && length < 0)
                break;
            if (n < 0)
                return fail ("receive");
            if (n == 0)
                return fail ("closed");

            take (buffer, static_cast<size_t> (n));
        }

        return reply;
    }

    // errno of the failed connect or of the last failed send; 0 while nothing failed.
    int error = 0;

private:
    int fd = -1;
};

std::string request (const std::string& method, const std::string& path, const std::string& body,
                     const std::string& headers = {}, bool withLength = true)
{
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;

    if (withLength)
        text += "Content-Length: " + std::to_string (body.size()) + "\r\n";

    return text + "\r\n" + body;
}

// One fresh connection per request, closed when it leaves scope; a failure before any reply comes
// back with status 0 and the name of the step that failed.
Reply roundTrip (int port, const std::string& text, int timeoutSeconds = 60)
{
    Connection connection (port, timeoutSeconds);

    if (! connection.connected())
        return { 0, {}, 0, connection.error, "connect" };

    if (! connection.send (text))
        return { 0, {}, 0, connection.error, "send" };

    return connection.receive();
}

std::string signInBody (const std::string& user, const std::string& pass)
{
    return nlohmann::json { { "password", pass }, { "username", user } }.dump();
}

Reply signIn (int port, const std::string& user = email, const std::string& pass = password, int timeoutSeconds = 60)
{
    return roundTrip (port, request ("POST", "/api/login_check", signInBody (user, pass), "Content-Type: application/json\r\n"), timeoutSeconds);
}

std::string tokenOf (const Reply& reply)
{
    // Parsing with exceptions off gives a discarded value for a body that is not JSON, so a
    // refused sign-in yields an empty token instead of throwing.
    const auto parsed = nlohmann::json::parse (reply.body, nullptr, false);
    return parsed.is_object() && parsed.contains ("token") ? parsed["token"].get<std::string>() : std::string();
}

// Gives "status 401", or for no reply the failed step with its errno text, such as "no reply
// (connect: Connection refused)".
std::string describe (const Reply& reply)
{
    if (reply.status != 0)
        return "status " + std::to_string (reply.status);

    return "no reply (" + reply.failure + (reply.error != 0 ? std::string (": ") + std::strerror (reply.error) : std::string()) + ")";
}

// Keeps letters, digits and "-._~", and writes each other byte as % and two uppercase hex digits:
// a space becomes "%20" and "\r\n" becomes "%0D%0A"; a multibyte character is encoded byte by
// byte.
std::string percentEncode (const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;

    for (const auto c : text)
    {
        // The cast to unsigned char keeps isalnum off negative values of a signed char.
        const auto b = static_cast<unsigned char> (c);

        if (std::isalnum (b) || c == '-' || c == '.' || c == '_' || c == '~')
            out += c;
        else
            out += { '%', digits[b >> 4], digits[b & 15] };
    }

    return out;
}

// A crash log of about the given number of characters, made of backtrace lines.
std::string crashLog (size_t characters)
{
    std::string text = "ORLAVO - Log File\r\n";

    // Appends numbered lines until the text reaches the size, then resize cuts it to exactly that
    // many characters, possibly in the middle of a line.
    for (int frame = 0; text.size() < characters; ++frame)
        text += std::to_string (frame) + "   Orlavo   0x000055d1c3a1f6c5 orlavo::Song::renderBlock(juce::AudioBuffer<float>&) + 421\r\n";

    text.resize (characters);
    return text;
}

std::string crashLogBody (const std::string& log)
{
    // The encoded log is longer than the log, since every space, CR, LF and most punctuation
    // becomes three bytes.
    return "build_version=1.1.11&log_text=" + percentEncode (log) + "&os_version=Linux";
}

Reply postReport (int port, const std::string& token, const std::string& path, const std::string& body)
{
    return roundTrip (port, request ("POST", path, body, "Authorization: Bearer " + token + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
}

// Threads that wait for one start signal, so that their requests arrive together.
class StartLine
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate covers spurious wake-ups and a release that comes before a thread waits:
        // open stays true, so late threads pass at once.
        changed.wait (lock, [this]
                      {
                          return open;
                      });
    }

    void release()
    {
        // Setting open under the mutex means no waiter can check it and then miss the notify.
        const std::lock_guard<std::mutex> lock (mutex);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

// One account and one data folder shared by all scenarios; each scenario starts its own Server
// from them.
struct Setup
{
    std::string binary;
    TemporaryFolder folder;
    fs::path users, data;

    // Members are initialised in declaration order, so folder exists before users and data are
    // built from its path.
    explicit Setup (std::string serverBinary)
        : binary (std::move (serverBinary)),
          users (folder.path / "users.json"),
          data (folder.path / "data")
    {
        // The password reaches add-user through the environment, not the command line; output is
        // captured so a failure can be reported.
        const auto added = orlavo::runProcess ({ binary, "add-user", "--users", users.string(), "--email", email },
                                               { orlavo::ChildOutput::capture, orlavo::ChildOutput::capture, { "ORLAVO_NEW_USER_PASSWORD=" + password } });
        if (! added.succeeded())
            throw std::runtime_error ("add-user failed: " + added.describe() + "\n" + added.output);

        fs::create_directories (data / "files");
        // An empty catalogue; sample.wav is sampleBytes of 'x', not a real WAV, only something of
        // known size to download.
        std::ofstream (data / "catalogue.json") << R"({"packages":[],"samples":[]})";
        std::ofstream (data / "files" / "sample.wav", std::ios::binary) << std::string (sampleBytes, 'x');
    }

    // testMode adds "--test-mode", which crashLogs needs to read back reports. The Server is
    // returned as a prvalue, so no copy exists and its destructor runs once, at the end of the
    // caller's scope.
    Server start (bool testMode = false) const
    {
        std::vector<std::string> arguments { "--users", users.string(), "--data", data.string() };

        if (testMode)
            arguments.push_back ("--test-mode");

        return Server (binary, folder.path, arguments);
    }
};

// "0.150 s, status 200": how long one sign-in took and how it ended.
std::string timedSignIn (int port, int timeoutSeconds = 60)
{
    const auto start = Clock::now();
    const auto reply = signIn (port, email, password, timeoutSeconds);
    const auto elapsed = secondsSince (start);
    return seconds (elapsed) + ", " + describe (reply);
}

void slowClients (const Setup& setup)
{
    heading ("slow and idle clients beside one sign-in");
    const auto server = setup.start();
    figure ("sign-in on an idle server", timedSignIn (server.port));

    for (const int count : { 8, 20 })
    {
        // The idle connections send nothing and close at the end of each pass, so the 20 do not
        // include the 8 from the first pass.
        std::vector<std::unique_ptr<Connection>> idle;

        for (int i = 0; i < count; ++i)
            idle.push_back (std::make_unique<Connection> (server.port, 60));

        figure ("sign-in beside " + std::to_string (count) + " idle connections", timedSignIn (server.port));
    }

    // Eight clients each send a request one byte every 4 s.
    std::mutex mutex;
    std::condition_variable stopped;
    bool stop = false;
    std::atomic<int> connectedCount { 0 };
    std::vector<std::thread> slow;

    // The request is 73 bytes, so at one byte every 4 s each thread would need about 292 s to
    // finish it; all eight are still sending during both timed sign-ins.
    for (int i = 0; i < 8; ++i)
        slow.emplace_back ([&]
                           {
                               Connection connection (server.port, 60);
                               // Counted after the connect attempt, whether or not it succeeded,
                               // so the wait below cannot hang on a refused connection.
                               ++connectedCount;
                               const auto text = request ("POST", "/api/latest_version", "");

                               for (const auto c : text)
                               {
                                   if (! connection.send (&c, 1))
                                       return;

                                   std::unique_lock<std::mutex> lock (mutex);

                                   if (stopped.wait_for (lock, std::chrono::seconds (4), [&]
                                                         {
                                                             return stop;
                                                         }))
                                       return;
                               }
                           });

    while (connectedCount < 8)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // Gives the slow clients time to get their first byte to the server before the sign-ins are
    // timed.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    for (int attempt = 1; attempt <= 2; ++attempt)
        figure ("sign-in " + std::to_string (attempt) + " beside 8 clients sending a byte every 4 s",
                timedSignIn (server.port, 45));

    {
        // Setting stop under the mutex wakes each thread out of its 4 s wait at once, so the joins
        // below do not wait out the rest of the requests.
        const std::lock_guard<std::mutex> lock (mutex);
        stop = true;
        stopped.notify_all();
    }

    for (auto& t : slow)
        t.join();

    // One client sends an endless header, a byte a second, for at most 45 s.
    Connection trickle (server.port, 60);
    trickle.send ("POST /api/latest_version HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    const auto start = Clock::now();
    bool cut = false;

    // Each pass sends one byte, then checks ten times at 100 ms for a close, so a cut-off is found
    // within about 0.1 s; a failed send also counts as cut.
    while (! cut && secondsSince (start) < 45)
    {
        cut = ! trickle.send ("a") || trickle.closedByServer();

        for (int i = 0; i < 10 && ! cut; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            cut = trickle.closedByServer();
        }
    }

    figure ("a client sending a header a byte a second", cut ? "cut off after " + seconds (secondsSince (start)) : "still served after 45 s");
}

void concurrentSignIns (const Setup& setup)
{
    heading ("simultaneous sign-ins");

    // A fresh server for each count, so the 100 do not meet state left by the 50.
    for (const int count : { 50, 100 })
    {
        const auto server = setup.start();
        StartLine startLine;
        std::mutex mutex;
        std::map<std::string, int> outcomes;
        std::vector<std::thread> clients;

        // Every thread waits at the start line, so all sign-ins go out together once released;
        // each may take up to 120 s.
        for (int i = 0; i < count; ++i)
            clients.emplace_back ([&]
                                  {
                                      startLine.wait();
                                      const auto reply = signIn (server.port, email, password, 120);
                                      const std::lock_guard<std::mutex> lock (mutex);
                                      ++outcomes[describe (reply)];
                                  });

        const auto start = Clock::now();
        startLine.release();

        Reply version;
        double versionSeconds = 0;

        // Only with 100: a version request 200 ms after the release shows whether other routes are
        // still served while the sign-ins run.
        if (count == 100)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            const auto asked = Clock::now();
            version = roundTrip (server.port, request ("POST", "/api/latest_version", ""));
            versionSeconds = secondsSince (asked);
        }

        for (auto& t : clients)
            t.join();

        std::string summary;

        // The map orders outcomes by their text, e.g. "98 × status 200, 2 × status 503".
        for (const auto& [outcome, n] : outcomes)
            summary += (summary.empty() ? "" : ", ") + std::to_string (n) + " × " + outcome;

        figure (std::to_string (count) + " sign-ins at once", seconds (secondsSince (start)) + ": " + summary);

        if (count == 100)
            figure ("a version request 0.2 s into them", seconds (versionSeconds) + ", " + describe (version));
    }
}

void downloads (const Setup& setup)
{
    heading ("500 simultaneous downloads of a 128 KiB file");

    for (const bool keepOpen : { false, true })
    {
        const auto server = setup.start();
        constexpr int count = 500;
        // Bounds both the wait for all downloads and each client's socket time-outs, so no pass
        // can take much over 90 s.
        constexpr int deadlineSeconds = 90;
        StartLine startLine;
        std::mutex mutex;
        std::condition_variable changed;
        int finished = 0;
        std::map<std::string, int> outcomes;
        std::vector<std::thread> clients;
        const auto deadline = Clock::now() + std::chrono::seconds (deadlineSeconds);

        for (int i = 0; i < count; ++i)
            clients.emplace_back ([&]
                                  {
                                      startLine.wait();
                                      Connection connection (server.port, deadlineSeconds);
                                      std::string outcome;

                                      if (! connection.connected())
                                          outcome = std::string ("connect: ") + std::strerror (connection.error);
                                      else if (! connection.send (request ("GET", "/files/sample.wav", "", keepOpen ? "" : "Connection: close\r\n", false)))
                                          outcome = std::string ("send: ") + std::strerror (connection.error);
                                      else
                                      {
                                          // Counts the body without keeping it, so 500 clients do
                                          // not hold 500 copies of the file.
                                          const auto reply = connection.receive (false);
                                          outcome = reply.status == 200 && reply.bodyBytes == sampleBytes ? "complete" : describe (reply);
                                      }

                                      std::unique_lock<std::mutex> lock (mutex);
                                      ++outcomes[outcome];
                                      ++finished;
                                      changed.notify_all();

                                      // A client that reuses its connection keeps it open
                                      // until every download is done.
                                      if (keepOpen)
                                          changed.wait_until (lock, deadline, [&]
                                                              {
                                                                  return finished == count;
                                                              });
                                  });

        const auto start = Clock::now();
        startLine.release();
        double elapsed = 0;
        {
            std::unique_lock<std::mutex> lock (mutex);
            // Elapsed is taken when the last download finishes or at the deadline, whichever comes
            // first; the joins then wait for stragglers, each bounded by its socket time-out.
            changed.wait_until (lock, deadline, [&]
                                {
                                    return finished == count;
                                });
            elapsed = secondsSince (start);
        }

        for (auto& t : clients)
            t.join();

        std::string summary;

        for (const auto& [outcome, n] : outcomes)
            summary += (summary.empty() ? "" : ", ") + std::to_string (n) + " × " + outcome;

        figure (keepOpen ? "connections kept open for reuse" : "one connection per download",
                seconds (elapsed) + ": " + summary);
    }
}

void crashLogs (const Setup& setup)
{
    heading ("crash logs");
    // Test mode lets /test/reports return what the server received, so each log can be compared
    // with what was sent.
    const auto server = setup.start (true);
    const auto token = tokenOf (signIn (server.port));

    // 6000 characters and 100 × 1024 = 102400 characters, each sent percent-encoded in a body
    // several times longer.
    for (const size_t characters : { size_t (6000), size_t (100 * 1024) })
    {
        const auto log = crashLog (characters);
        const auto body = crashLogBody (log);
        const auto reply = postReport (server.port, token, "/api/private/push_crashlog", body);
        const auto reports = nlohmann::json::parse (roundTrip (server.port, request ("GET", "/test/reports", "", "", false)).body, nullptr, false);
        bool arrived = false;

        for (const auto& report : reports.value ("reports", nlohmann::json::array()))
            if (report["fields"].value ("log_text", std::string()) == log)
                arrived = true;

        figure (std::to_string (characters) + " characters (" + std::to_string (body.size()) + "-byte body)",
                describe (reply) + (arrived ? ", arrived whole" : ", lost"));
    }
}

void largeBodies (const Setup& setup)
{
    heading ("oversized requests");

    {
        const auto server = setup.start();
        const auto before = server.memoryKb ("VmHWM");
        // 100 MiB = 104857600 bytes announced in Content-Length and sent in 1 MiB chunks; sending
        // stops at the first failed send, such as the server closing early.
        constexpr size_t total = 100u * 1024 * 1024;
        const std::string chunk (1024 * 1024, 'a');
        const auto start = Clock::now();
        Connection connection (server.port, 60);
        connection.send ("POST /api/private/log HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                         + std::to_string (total) + "\r\n\r\n");
        size_t sent = 0;

        while (sent < total && connection.send (chunk))
            sent += chunk.size();

        const auto reply = connection.receive();
        figure ("100 MB body without a token", seconds (secondsSince (start)) + ", " + describe (reply) + ", "
                                                   + std::to_string (sent / (1024 * 1024)) + " MB sent");
        // VmHWM is the server's peak resident size, so the second value shows the most the 100 MB
        // body ever cost it.
        figure ("   server peak memory before, after", megabytes (before) + ", " + megabytes (server.memoryKb ("VmHWM")));
    }

    {
        // A request line that never ends, sent until the server stops reading (at most 100 MB).
        const auto server = setup.start();
        const auto before = server.memoryKb ("VmHWM");
        Connection connection (server.port, 60);
        // "GET /" followed by chunks of 'a' with no line end: the request line never ends, and the
        // loop stops at 100 MiB, at a failed send or when the server closes.
        connection.send ("GET /");
        const std::string chunk (1024 * 1024, 'a');
        size_t sent = 0;

        while (sent < 100u * 1024 * 1024 && connection.send (chunk) && ! connection.closedByServer())
            sent += chunk.size();

        figure ("a request line of up to 100 MB", "the server took " + std::to_string (sent / (1024 * 1024)) + " MB before it "
                                                      + (connection.closedByServer() ? "closed the connection" : "stopped reading"));
        figure ("   server peak memory before, after", megabytes (before) + ", " + megabytes (server.memoryKb ("VmHWM")));
    }

    {
        const auto server = setup.start();
        const auto before = server.memoryKb ("VmHWM");
        // 10 MiB of '[' as a JSON body; VmRSS after it shows what the server still holds, beside
        // the peak.
        const auto reply = roundTrip (server.port, request ("POST", "/api/login_check", std::string (10u * 1024 * 1024, '['),
                                                            "Content-Type: application/json\r\n"));
        figure ("10 MB of '[' to the sign-in", describe (reply));
        figure ("   server peak memory before, after; held after",
                megabytes (before) + ", " + megabytes (server.memoryKb ("VmHWM")) + "; " + megabytes (server.memoryKb ("VmRSS")));

        // 60 × 1024 = 61440 nested '['; the figure shows the start of the reply body, up to 60
        // bytes, beside the peak.
        const auto deep = roundTrip (server.port, request ("POST", "/api/login_check", std::string (60 * 1024, '['), "Content-Type: application/json\r\n"));
        figure ("60 KB of '[' to the sign-in", describe (deep) + ", body \"" + deep.body.substr (0, 60) + "\"");
        figure ("   server peak memory after", megabytes (server.memoryKb ("VmHWM")));
    }
}

void reportMemory (const Setup& setup)
{
    heading ("reports kept by a server outside test mode");
    const auto server = setup.start();
    // Outside test mode; the figures show how the server's resident memory changes as the 40
    // reports arrive.
    const auto token = tokenOf (signIn (server.port));

    // Sent as plain text, which no server version refuses for its length below 1 MiB.
    const auto body = crashLogBody (crashLog (600 * 1024));
    // VmRSS is resident size now, not the peak, so the after value includes whatever the server
    // still holds after all 40 posts.
    const auto before = server.memoryKb ("VmRSS");
    std::map<std::string, int> outcomes;

    for (int i = 0; i < 40; ++i)
        ++outcomes[describe (roundTrip (server.port, request ("POST", "/api/private/push_crashlog", body,
                                                              "Authorization: Bearer " + token + "\r\nContent-Type: text/plain\r\n")))];

    std::string summary;

    for (const auto& [outcome, n] : outcomes)
        summary += (summary.empty() ? "" : ", ") + std::to_string (n) + " × " + outcome;

    // body.size() / 1024 gives the body in whole KiB, larger than the 600 KiB log because of
    // percent-encoding.
    figure ("40 crash logs of " + std::to_string (body.size() / 1024) + " KiB", summary);
    figure ("   server memory before, after", megabytes (before) + ", " + megabytes (server.memoryKb ("VmRSS")));
}

void accountProbe (const Setup& setup)
{
    heading ("telling known e-mail addresses from unknown ones");
    const auto server = setup.start();

    // Seven refused sign-ins, sorted; index 7 / 2 = 3 is the median time. The reply described is
    // the last one.
    auto median = [&] (const std::string& user)
    {
        std::vector<double> times;
        Reply reply;

        for (int i = 0; i < 7; ++i)
        {
            const auto start = Clock::now();
            reply = signIn (server.port, user, "not-the-password");
            times.push_back (secondsSince (start));
        }

        std::sort (times.begin(), times.end());
        return seconds (times[times.size() / 2]) + ", " + describe (reply);
    };

    figure ("refusal of an unknown e-mail (median of 7)", median ("nobody@orlavo.example"));
    figure ("refusal of a known e-mail, wrong password", median (email));
}

void protocol (const Setup& setup)
{
    heading ("requests the server does not expect");
    const auto server = setup.start();

    struct Case
    {
        const char* name;
        std::string text;
    };

    // Each case is sent on its own connection and timed, and the figure shows the first 60 bytes
    // of whatever body comes back.
    const Case cases[] = {
        { "POST without Content-Length", request ("POST", "/api/latest_version", "", "", false) },
        { "GET on a POST route", request ("GET", "/api/login_check", "", "", false) },
        { "POST on a GET route", request ("POST", "/files/sample.wav", "") },
    };

    for (const auto& c : cases)
    {
        const auto start = Clock::now();
        const auto reply = roundTrip (server.port, c.text);
        figure (c.name, seconds (secondsSince (start)) + ", " + describe (reply) + ", body \"" + reply.body.substr (0, 60) + "\"");
    }
}
} // namespace

int main (int argc, char** argv)
{
    // A server path fixed when this tool is built; --backend replaces it.
    std::string binary = ORLAVO_LOCAL_BACKEND_PATH;
    std::set<std::string> only;

    // Scenarios run in this order whatever order --only names them in; a name that matches no
    // entry runs nothing.
    const std::vector<std::pair<std::string, std::function<void (const Setup&)>>> scenarios {
        { "slow-clients", slowClients },
        { "sign-ins", concurrentSignIns },
        { "downloads", downloads },
        { "crash-logs", crashLogs },
        { "large-bodies", largeBodies },
        { "report-memory", reportMemory },
        { "account-probe", accountProbe },
        { "protocol", protocol },
    };

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        // Any other argument, or an option without its value, prints the usage and ends with
        // status 2.
        if (arg == "--backend" && i + 1 < argc)
            binary = argv[++i];
        else if (arg == "--only" && i + 1 < argc)
            only.insert (argv[++i]);
        else
        {
            std::cerr << "usage: orlavo_backend_load [--backend PATH] [--only SCENARIO]...\n";
            return 2;
        }
    }

    // Writing to a socket the server has closed then gives EPIPE instead of ending the tool.
    std::signal (SIGPIPE, SIG_IGN);

    // A failure to add the user or to start a server throws out to here, prints its message and
    // ends with status 1; later scenarios do not run.
    try
    {
        const Setup setup (binary);
        // The core count goes with the figures, since concurrent sign-ins and downloads depend on
        // it.
        std::cout << "server: " << binary << "\n(" << std::thread::hardware_concurrency() << " cores here)" << std::endl;

        for (const auto& [name, run] : scenarios)
            if (only.empty() || only.count (name) > 0)
                run (setup);
    }
    catch (const std::exception& e)
    {
        std::cerr << "orlavo_backend_load: " << e.what() << std::endl;
        return 1;
    }

    return 0;
}
