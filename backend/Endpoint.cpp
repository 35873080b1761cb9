/*
 * Maps each endpoint to its path below the base address.
 */
#include "backend/Endpoint.h"

namespace orlavo
{

const char* endpointPath (Endpoint endpoint) noexcept
{
    switch (endpoint)
    {
        case Endpoint::login: return "api/login_check";
        case Endpoint::log: return "api/private/log";
        case Endpoint::logExport: return "api/private/logExport";
        case Endpoint::latestVersion: return "api/latest_version";
        case Endpoint::assets: return "api/private/assets";
        case Endpoint::pushCrashLog: return "api/private/push_crashlog";
        case Endpoint::userInfo: return "api/private/user_info";
    }

    // Reached only for a value cast from an integer outside the enumerators, such as Endpoint (7);
    // the request then goes to the base address alone.
    return "";
}

} // namespace orlavo
