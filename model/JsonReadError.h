#pragma once

#include <stdexcept>
#include <string>

namespace orlavo
{

// A JSON text or value that a reader refuses. Readers catch it (with the standard conversion
// errors) at their boundary and turn it into a failure value.
class JsonReadError final : public std::runtime_error
{
public:
    explicit JsonReadError (const std::string& what)
        : std::runtime_error (what)
    {
    }
};

} // namespace orlavo
