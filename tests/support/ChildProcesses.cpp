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

std::vector<int> childProcesses()
{
    std::vector<int> children;
    const auto self = std::to_string (::getpid());
    auto* folder = ::opendir ("/proc");

    if (folder == nullptr)
        return children;

    while (const auto* entry = ::readdir (folder))
    {
        const std::string name (entry->d_name);

        if (name.empty() || name.find_first_not_of ("0123456789") != std::string::npos)
            continue;

        // "id (name) state parent ...": the name may hold spaces and brackets.
        std::ifstream in ("/proc/" + name + "/stat");
        const std::string stat ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        const auto nameEnd = stat.rfind (')');

        if (nameEnd == std::string::npos)
            continue;

        std::string state, parent;
        std::istringstream fields (stat.substr (nameEnd + 1));
        fields >> state >> parent;

        if (parent == self)
            children.push_back (std::stoi (name));
    }

    ::closedir (folder);
    std::sort (children.begin(), children.end());
    return children;
}

std::vector<int> processesWithEnvironment (const std::string& entry)
{
    std::vector<int> found;
    const auto self = std::to_string (::getpid());
    auto* folder = ::opendir ("/proc");

    if (folder == nullptr)
        return found;

    while (const auto* process = ::readdir (folder))
    {
        const std::string name (process->d_name);

        if (name.empty() || name.find_first_not_of ("0123456789") != std::string::npos || name == self)
            continue;

        // Entries end with a NUL byte each; another user's process cannot be read and is skipped.
        std::ifstream in ("/proc/" + name + "/environ", std::ios::binary);
        const std::string environment ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

        if (environment.find (std::string (1, '\0') + entry + '\0') != std::string::npos || environment.rfind (entry + '\0', 0) == 0)
            found.push_back (std::stoi (name));
    }

    ::closedir (folder);
    std::sort (found.begin(), found.end());
    return found;
}

} // namespace orlavo::test
