#pragma once

#include <string>
#include <vector>

namespace orlavo::test
{

// The ids of the processes this one started that have not been reaped yet (a zombie counts),
// sorted, as /proc lists them. For checks that no child was left behind.
std::vector<int> childProcesses();

// The ids of the running processes whose environment holds exactly the entry "NAME=value",
// sorted: for checks that a program and whatever it started have all ended, wherever they were
// reparented (a zombie has no environment left and is not listed).
std::vector<int> processesWithEnvironment (const std::string& entry);

} // namespace orlavo::test
