#pragma once

#include <map>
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

// A command for /bin/sh that prints the descriptors of the process running it, the shell's own as
// a child inherits them; the lister's own descriptor on the folder shows among them.
inline constexpr const char* listOwnDescriptorsCommand = "ls -ln /proc/self/fd";

// The numbers of the descriptors that listOwnDescriptorsCommand printed, sorted, without the
// lister's own on /proc/<id>/fd.
std::vector<int> listedDescriptors (const std::string& listing);

// What a running process holds open now, by descriptor number: the path (with " (deleted)" once
// removed), "socket:[...]", "pipe:[...]". Empty when the process cannot be read.
std::map<int, std::string> descriptorsOf (int process);

} // namespace orlavo::test
