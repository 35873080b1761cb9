/*
 * Derives, checks and encodes salted PBKDF2-HMAC-SHA256 password hashes through OpenSSL.
 * hashPassword draws a 16-byte random salt and passes it with the round count to derive, which
 * yields 32 raw bytes. verifyPassword re-derives with the stored salt and rounds, then compares
 * the two in constant time. toHex and fromHex turn the raw salt and hash bytes into text and back.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace orlavo
{

namespace
{
constexpr int saltBytes = 16;
constexpr int hashBytes = 32;

std::string derive (const std::string& password, const std::string& salt, int iterations)
{
    std::string out (hashBytes, '\0');

    // A round count below 1 or an OpenSSL failure throws, so a zero-filled buffer is never
    // returned as a hash.
    if (iterations < 1
        || PKCS5_PBKDF2_HMAC (password.data(), static_cast<int> (password.size()),
                              reinterpret_cast<const unsigned char*> (salt.data()), static_cast<int> (salt.size()),
                              iterations, EVP_sha256(), hashBytes, reinterpret_cast<unsigned char*> (out.data()))
               != 1)
        throw std::runtime_error ("cannot hash the password");

    return out;
}
} // namespace

PasswordHash hashPassword (const std::string& password, int iterations)
{
    PasswordHash result;
    result.iterations = iterations;
    result.salt.assign (saltBytes, '\0');

    if (RAND_bytes (reinterpret_cast<unsigned char*> (result.salt.data()), saltBytes) != 1)
        throw std::runtime_error ("no random bytes for a password salt");

    result.hash = derive (password, result.salt, iterations);
    return result;
}

bool verifyPassword (const PasswordHash& stored, const std::string& password)
{
    // A stored hash that is not exactly 32 bytes is refused before deriving, so CRYPTO_memcmp over
    // candidate.size() never reads past the end of stored.hash.
    if (stored.iterations < 1 || stored.hash.size() != static_cast<size_t> (hashBytes))
        return false;

    try
    {
        const auto candidate = derive (password, stored.salt, stored.iterations);
        return CRYPTO_memcmp (candidate.data(), stored.hash.data(), candidate.size()) == 0;
    }
    catch (const std::runtime_error&)
    {
        // A derivation that throws counts as a mismatch instead of escaping to the caller.
        return false;
    }
}

std::string toHex (const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;

    for (const auto c : bytes)
    {
        const auto b = static_cast<unsigned char> (c);
        // Each byte becomes two digits, high nibble first: 0xA5 gives "a5".
        text += digits[b >> 4];
        text += digits[b & 15];
    }

    return text;
}

std::optional<std::string> fromHex (const std::string& text)
{
    // An odd length is refused up front, so text[i + 1] below always exists.
    if (text.size() % 2 != 0)
        return std::nullopt;

    auto value = [] (char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };

    std::string bytes;

    for (size_t i = 0; i < text.size(); i += 2)
    {
        const auto high = value (text[i]), low = value (text[i + 1]);

        if (high < 0 || low < 0)
            return std::nullopt;

        // Upper and lower case are both accepted: "A5" gives 10 * 16 + 5 = 165.
        bytes += static_cast<char> (high * 16 + low);
    }

    return bytes;
}

} // namespace orlavo
