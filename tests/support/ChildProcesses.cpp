#include "support/ChildProcesses.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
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

std::string contentsOf (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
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

} // namespace orlavo::test
