// A process that crashes on purpose, for the crash handler's tests. Its log lands in the
// application-data folder named by XDG_CONFIG_HOME.
//   orlavo_crash_child segv | abort | overflow | signed-in-segv
#include "app/CrashHandler.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Recurses until the stack runs out; the volatile frame keeps it from becoming a loop.
int exhaustStack (int depth)
{
    volatile char frame[1024];
    frame[0] = (char) depth;

    if (depth < 0)
        return 0;

    return exhaustStack (depth + 1) + frame[0];
}

[[noreturn]] void faultOnBadAddress()
{
    auto* volatile pointer = reinterpret_cast<int*> (std::uintptr_t { 16 });
    *pointer = 1;
    std::abort(); // not reached
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const auto* mode = argv[1];

    if (std::strncmp (mode, "signed-in-", 10) == 0)
    {
        // What a sign-in does: start the log (this run's file is reset to the header).
        orlavo::AppLogger::getInstance ([] (const juce::String&) {});
        mode += 10;
    }

    if (! orlavo::CrashHandler::install())
        return 3;

    if (std::strcmp (mode, "segv") == 0)
        faultOnBadAddress();

    if (std::strcmp (mode, "abort") == 0)
        std::abort();

    if (std::strcmp (mode, "overflow") == 0)
        return exhaustStack (argc);

    return 4;
}
