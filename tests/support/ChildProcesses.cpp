#include "support/ChildProcesses.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace orlavo::test
{

namespace
{
// The ids of the processes /proc lists now, as their folder names, sorted by number.
std::vector<std::string> processIds()
{
    std::vector<std::string> ids;
    auto* folder = ::opendir ("/proc");

    if (folder == nullptr)
        return ids;

    while (const auto* entry = ::readdir (folder))
    {
        const std::string name (entry->d_name);

        if (! name.empty() && name.find_first_not_of ("0123456789") == std::string::npos)
            ids.push_back (name);
    }

    ::closedir (folder);
    std::sort (ids.begin(), ids.end(), [] (const std::string& a, const std::string& b)
               {
                   return std::stoi (a) < std::stoi (b);
               });
    return ids;
}

// What the file holds, or as much as could be read: a process that ends while its /proc files are
// read makes the read fail (ESRCH), which a stream buffer of the standard library would throw on.
std::string contentsOf (const std::string& path)
{
    std::string contents;
    const int file = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);

    if (file < 0)
        return contents;

    char buffer[4096];

    for (;;)
    {
        const auto count = ::read (file, buffer, sizeof (buffer));

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            break;

        contents.append (buffer, static_cast<size_t> (count));
    }

    ::close (file);
    return contents;
}
} // namespace

std::vector<int> childProcesses()
{
    std::vector<int> children;
    const auto self = std::to_string (::getpid());

    for (const auto& id : processIds())
    {
        // "id (name) state parent ...": the name may hold spaces and brackets.
        const auto stat = contentsOf ("/proc/" + id + "/stat");
        const auto nameEnd = stat.rfind (')');

        if (nameEnd == std::string::npos)
            continue;

        std::string state, parent;
        std::istringstream fields (stat.substr (nameEnd + 1));
        fields >> state >> parent;

        if (parent == self)
            children.push_back (std::stoi (id));
    }

    return children;
}

std::vector<int> processesWithEnvironment (const std::string& entry)
{
    std::vector<int> found;
    const auto self = std::to_string (::getpid());

    for (const auto& id : processIds())
    {
        if (id == self)
            continue;

        // Entries end with a NUL byte each; another user's process cannot be read and is skipped.
        const auto environment = contentsOf ("/proc/" + id + "/environ");

        if (environment.find (std::string (1, '\0') + entry + '\0') != std::string::npos || environment.rfind (entry + '\0', 0) == 0)
            found.push_back (std::stoi (id));
    }

    return found;
}

std::vector<int> listedDescriptors (const std::string& listing)
{
    std::vector<int> numbers;
    std::istringstream lines (listing);

    // "lr-x------ 1 0 0 64 Dec 15 09:38 3 -> /proc/16097/fd": the number ends the part before
    // the first arrow, the target follows it.
    for (std::string line; std::getline (lines, line);)
    {
        const auto arrow = line.find (" -> ");

        if (arrow == std::string::npos)
            continue;

        const auto numberStart = line.rfind (' ', arrow - 1) + 1;
        const auto number = line.substr (numberStart, arrow - numberStart);
        const auto target = line.substr (arrow + 4);

        // "/proc/<digits>/fd"
        const auto listersOwn = target.rfind ("/proc/", 0) == 0 && target.size() > 9
                                && target.find_first_not_of ("0123456789", 6) == target.size() - 3
                                && target.compare (target.size() - 3, 3, "/fd") == 0;

        if (! listersOwn && ! number.empty() && number.find_first_not_of ("0123456789") == std::string::npos)
            numbers.push_back (std::stoi (number));
    }

    std::sort (numbers.begin(), numbers.end());
    return numbers;
}

std::map<int, std::string> descriptorsOf (int process)
{
    std::map<int, std::string> held;
    const auto folderPath = "/proc/" + std::to_string (process) + "/fd";
    auto* folder = ::opendir (folderPath.c_str());

    if (folder == nullptr)
        return held;

    while (const auto* entry = ::readdir (folder))
    {
        const std::string name (entry->d_name);

        if (name.empty() || name.find_first_not_of ("0123456789") != std::string::npos)
            continue;

        char target[PATH_MAX + 1] {};
        const auto length = ::readlink ((folderPath + "/" + name).c_str(), target, PATH_MAX);

        if (length >= 0)
            held[std::stoi (name)] = std::string (target, static_cast<size_t> (length));
    }

    ::closedir (folder);
    return held;
}

} // namespace orlavo::test
