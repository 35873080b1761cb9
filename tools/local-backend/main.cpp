// orlavo_local_backend: the stand-in backend on 127.0.0.1 (see LocalBackend.h).
//
//   orlavo_local_backend [--port N] [--data DIR] [--users FILE] [--user EMAIL:PASSWORD]...
//                        [--test-mode] [--token-lifetime SECONDS] [--latest-version TEXT]
//                        [--reports FILE] [--port-file FILE]
//   orlavo_local_backend add-user --users FILE --email EMAIL [--first-name NAME] [--last-name NAME]
//                                 [--rounds N]
//       (the password is read from the environment variable ORLAVO_NEW_USER_PASSWORD, so it
//        never shows in a process list; --rounds, for tests only, sets the round count of the
//        hashes this run makes below the default, so that their sign-ins cost little)
//
// The users file is a JSON array of {"email","salt","iterations","passwordHash","firstName",
// "lastName"}: the hash is PBKDF2-HMAC-SHA256 of the password with the user's random salt (both
// in hexadecimal), so the file never holds a password. It is written with owner-only
// permissions. The server refuses a file with a clear-text "password" entry, as earlier versions
// wrote them; add-user rewrites such entries hashed. --user accounts exist only in memory.
// No user is built in. Port 0 picks a free port; the
// bound port is printed and, with --port-file, written to that file. SIGINT or SIGTERM stops
// the server.
#include "LocalBackend.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using orlavo::UserAccount;

[[noreturn]] void fail (const std::string& message)
{
    std::cerr << "orlavo_local_backend: " << message << std::endl;
    std::exit (2);
}

// Reads the users file. A clear-text "password" entry, as earlier versions wrote, is refused
// unless hashClearText is set, when it is hashed here with that many rounds (add-user then
// stores it hashed).
std::vector<UserAccount> readUsers (const std::string& path, bool hashClearText = false,
                                    int rounds = orlavo::storedPasswordIterations)
{
    std::ifstream in (path);

    if (! in)
        fail ("cannot read the users file " + path);

    std::vector<UserAccount> users;

    try
    {
        const auto list = nlohmann::json::parse (in);

        if (! list.is_array())
            throw std::runtime_error ("not a JSON array");

        for (const auto& entry : list)
        {
            UserAccount user { entry.at ("email").get<std::string>(), {}, entry.value ("firstName", std::string()), entry.value ("lastName", std::string()) };

            if (! entry.contains ("passwordHash") && entry.contains ("password"))
            {
                if (! hashClearText)
                    fail ("the users file " + path + " keeps the password of " + user.email
                          + " in clear text; run `orlavo_local_backend add-user --users " + path
                          + " ...` once to store every password in it hashed");

                user.password = orlavo::hashPassword (entry.at ("password").get<std::string>(), rounds);
            }
            else
            {
                const auto salt = orlavo::fromHex (entry.at ("salt").get<std::string>());
                const auto hash = orlavo::fromHex (entry.at ("passwordHash").get<std::string>());
                const auto iterations = entry.at ("iterations").get<int>();

                if (! salt || salt->empty() || ! hash || hash->size() != 32 || iterations < 1)
                    throw std::runtime_error ("the password of " + user.email + " is not a salt, a 32-byte hash and a round count");

                user.password = { iterations, *salt, *hash };
            }

            users.push_back (user);
        }
    }
    catch (const std::exception& e)
    {
        fail ("the users file " + path + " is not a list of {email, salt, iterations, passwordHash, firstName, lastName}: " + e.what());
    }

    return users;
}

nlohmann::json userEntry (const UserAccount& user)
{
    return { { "email", user.email },
             { "salt", orlavo::toHex (user.password.salt) },
             { "iterations", user.password.iterations },
             { "passwordHash", orlavo::toHex (user.password.hash) },
             { "firstName", user.firstName },
             { "lastName", user.lastName } };
}

// Replaces the target through a temporary file readable by the owner only. The temporary
// file gets a fresh unique name and is created exclusively, so nothing planted beside the
// target (a symbolic link to another file, say) is followed or overwritten; renaming it
// over the target is atomic.
void writePrivateFile (const std::string& path, const std::string& text)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp (temporary.data());

    if (fd < 0)
        fail ("cannot create a temporary file beside " + path + ": " + std::strerror (errno));

    bool written = ::fchmod (fd, 0600) == 0;

    for (size_t done = 0; written && done < text.size();)
    {
        const auto n = ::write (fd, text.data() + done, text.size() - done);
        written = n > 0;
        done += written ? static_cast<size_t> (n) : 0;
    }

    written = written && ::fsync (fd) == 0;
    written = ::close (fd) == 0 && written;

    if (! written || ::rename (temporary.c_str(), path.c_str()) != 0)
    {
        const auto reason = std::strerror (errno);
        ::unlink (temporary.c_str());
        fail ("cannot write " + path + ": " + reason);
    }
}

int addUser (int argc, char** argv)
{
    std::string usersFile, email, firstName, lastName;
    int rounds = orlavo::storedPasswordIterations;

    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto next = [&]
        {
            if (i + 1 >= argc)
                fail ("missing value after " + arg);
            return std::string (argv[++i]);
        };

        if (arg == "--users")
            usersFile = next();
        else if (arg == "--email")
            email = next();
        else if (arg == "--first-name")
            firstName = next();
        else if (arg == "--last-name")
            lastName = next();
        else if (arg == "--rounds")
        {
            const auto value = next();
            char* end = nullptr;
            const auto parsed = std::strtol (value.c_str(), &end, 10);

            if (end == value.c_str() || *end != 0 || parsed < 1 || parsed > orlavo::storedPasswordIterations)
                fail ("--rounds needs a whole number from 1 to " + std::to_string (orlavo::storedPasswordIterations));

            rounds = static_cast<int> (parsed);
        }
        else
            fail ("unknown option " + arg);
    }

    const char* password = std::getenv ("ORLAVO_NEW_USER_PASSWORD");

    if (usersFile.empty() || email.empty() || password == nullptr || *password == 0)
        fail ("add-user needs --users, --email and ORLAVO_NEW_USER_PASSWORD");

    auto list = nlohmann::json::array();

    try
    {
        if (fs::exists (usersFile))
            for (const auto& user : readUsers (usersFile, true, rounds))
                if (user.email != email)
                    list.push_back (userEntry (user));

        list.push_back (userEntry ({ email, orlavo::hashPassword (password, rounds), firstName, lastName }));
    }
    catch (const std::runtime_error& e)
    {
        fail (e.what());
    }

    writePrivateFile (usersFile, list.dump (2) + "\n");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && std::string (argv[1]) == "add-user")
        return addUser (argc, argv);

    orlavo::LocalBackendOptions options;
    std::string portFile;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto next = [&]
        {
            if (i + 1 >= argc)
                fail ("missing value after " + arg);
            return std::string (argv[++i]);
        };

        try
        {
            if (arg == "--port")
                options.port = std::stoi (next());
            else if (arg == "--data")
                options.dataDir = next();
            else if (arg == "--users")
            {
                for (auto& u : readUsers (next()))
                    options.users.push_back (u);
            }
            else if (arg == "--user")
            {
                const auto value = next();
                const auto colon = value.find (':');

                if (colon == std::string::npos || colon == 0)
                    fail ("--user needs EMAIL:PASSWORD");

                // The password is on the command line already and is never written anywhere, so
                // slow hashing would protect nothing here; one round keeps test sign-ins quick.
                options.users.push_back ({ value.substr (0, colon), orlavo::hashPassword (value.substr (colon + 1), 1), "Demo", "User" });
            }
            else if (arg == "--test-mode")
                options.testMode = true;
            else if (arg == "--token-lifetime")
                options.tokenLifetimeSeconds = std::stoi (next());
            else if (arg == "--latest-version")
                options.latestVersion = next();
            else if (arg == "--reports")
                options.reportsFile = next();
            else if (arg == "--port-file")
                portFile = next();
            else
                fail ("unknown option " + arg);
        }
        catch (const std::logic_error&)
        {
            fail ("bad number after " + arg);
        }
    }

    if (options.port < 0 || options.port > 65535)
        fail ("the port must be between 0 and 65535");

    // Signals are taken by one thread with sigwait; every other thread has them blocked.
    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);

    orlavo::LocalBackend backend (options);
    std::string error;

    if (! backend.loadCatalogue (error))
        fail (error);

    const auto port = backend.bind();

    if (port < 0)
        fail ("cannot listen on 127.0.0.1:" + std::to_string (options.port));

    if (! portFile.empty())
        writePrivateFile (portFile, std::to_string (port) + "\n");

    std::cout << "Local backend listening on http://127.0.0.1:" << port << "/"
              << (options.testMode ? " (test mode)" : "") << std::endl;

    // A signal may arrive before the server loop has started, when stop() would have nothing
    // to stop yet: keep asking until the loop has ended.
    static std::atomic<bool> finished { false };
    std::thread signalWaiter ([&backend, signals]
                              {
                                  int received = 0;
                                  sigwait (&signals, &received);

                                  while (! finished)
                                  {
                                      backend.stop();
                                      std::this_thread::sleep_for (std::chrono::milliseconds (20));
                                  }
                              });
    signalWaiter.detach();

    const bool ok = backend.run();
    finished = true;
    return ok ? 0 : 1;
}
