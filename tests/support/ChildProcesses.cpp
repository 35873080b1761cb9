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

} // namespace orlavo::test
