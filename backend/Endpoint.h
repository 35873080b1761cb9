#pragma once

#include <cstdint>

namespace orlavo
{

// The index of a backend endpoint. A request goes to the base address followed by the
// endpoint's path; a value outside the table gives the base address alone.
enum class Endpoint : int32_t
{
    login = 0, // "api/login_check"
    log = 1, // "api/private/log"
    logExport = 2, // "api/private/logExport"
    latestVersion = 3, // "api/latest_version"
    assets = 4, // "api/private/assets"
    pushCrashLog = 5, // "api/private/push_crashlog"
    userInfo = 6 // "api/private/user_info"
};

// The endpoint's path relative to the base address; "" for a value outside the table.
const char* endpointPath (Endpoint endpoint) noexcept;

} // namespace orlavo
