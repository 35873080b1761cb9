#pragma once

#include <vector>

namespace orlavo::test
{

// The ids of the processes this one started that have not been reaped yet (a zombie counts),
// sorted, as /proc lists them. For checks that no child was left behind.
std::vector<int> childProcesses();

} // namespace orlavo::test
