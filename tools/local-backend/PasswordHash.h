#pragma once

#include <optional>
#include <string>

namespace orlavo
{

// A password kept as PBKDF2-HMAC-SHA256 of the password with a random per-user salt, so that the
// users file never holds a password itself and each guess against a stolen file costs many
// hash rounds.
struct PasswordHash
{
    int iterations = 0;
    std::string salt; // raw bytes
    std::string hash; // raw bytes
};

// Rounds for passwords stored in a file: slow enough to make guessing expensive, while a
// sign-in still takes well under a second.
constexpr int storedPasswordIterations = 600000;

// A fresh random salt and the hash of the password with it. Throws std::runtime_error when
// the system cannot supply random bytes.
PasswordHash hashPassword (const std::string& password, int iterations = storedPasswordIterations);

// True when the password gives the stored hash; the final comparison takes the same time
// wherever the hashes differ.
bool verifyPassword (const PasswordHash& stored, const std::string& password);

// Lower-case hexadecimal text for the users file, and back; nullopt for text that is not
// an even number of hexadecimal digits.
std::string toHex (const std::string& bytes);
std::optional<std::string> fromHex (const std::string& text);

} // namespace orlavo
