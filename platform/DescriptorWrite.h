#pragma once

#include <string>

namespace orlavo
{

// Writes all of the bytes to an open file descriptor, going on after partial writes and
// interrupted calls. False when a write fails or writes nothing; the descriptor then holds a
// prefix of the bytes. Any thread.
bool writeAll (int descriptor, const std::string& bytes);

} // namespace orlavo
