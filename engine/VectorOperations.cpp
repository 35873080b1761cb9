#include "engine/VectorOperations.h"

#include <cmath>

// Plain loops: at -O2/-O3 the compiler vectorises all but vectorMax (whose NaN-aware comparison
// it must keep in order) and adds its own overlap checks, so source and destination may alias.

namespace orlavo
{

void vectorZero (float* dst, int32_t len) noexcept
{
    vectorFill (0.0f, dst, len);
}

void vectorFill (float value, float* dst, int32_t len) noexcept
{
    if (dst == nullptr || len <= 0)
        return;

    for (int32_t i = 0; i < len; ++i)
        dst[i] = value;
}

void vectorAdd (const float* a, const float* b, float* dst, int32_t len) noexcept
{
    if (a == nullptr || b == nullptr || dst == nullptr || len <= 0)
        return;

    for (int32_t i = 0; i < len; ++i)
        dst[i] = a[i] + b[i];
}

void vectorMultiply (const float* a, const float* b, float* dst, int32_t len) noexcept
{
    if (a == nullptr || b == nullptr || dst == nullptr || len <= 0)
        return;

    for (int32_t i = 0; i < len; ++i)
        dst[i] = a[i] * b[i];
}

void vectorMultiplyByConstant (const float* src, float value, float* dst, int32_t len) noexcept
{
    if (src == nullptr || dst == nullptr || len <= 0)
        return;

    for (int32_t i = 0; i < len; ++i)
        dst[i] = src[i] * value;
}

void vectorAbs (const float* src, float* dst, int32_t len) noexcept
{
    if (src == nullptr || dst == nullptr || len <= 0)
        return;

    for (int32_t i = 0; i < len; ++i)
        dst[i] = std::fabs (src[i]);
}

void vectorLimit (float* data, float limit, int32_t len) noexcept
{
    if (data == nullptr)
        return;

    for (int32_t i = 0; i < len; ++i)
    {
        const auto x = data[i];
        data[i] = std::isnan (x) ? 0.0f : (x > limit ? limit : (x < -limit ? -limit : x));
    }
}

float vectorMax (const float* src, int32_t len) noexcept
{
    if (src == nullptr || len <= 0)
        return 0.0f;

    auto largest = src[0];

    for (int32_t i = 1; i < len; ++i)
        if (src[i] > largest)
            largest = src[i];

    return largest;
}

float vectorMaxAbs (const float* src, int32_t len) noexcept
{
    if (src == nullptr || len <= 0)
        return 0.0f;

    // Eight running maxima in lanes the compiler vectorises, and their sums: every |x| is at least
    // 0, so a sum is NaN only when a NaN passed. Without NaNs the largest value does not depend on
    // the order; with one, the ordered loop below gives what vectorMax gives.
    constexpr int32_t lanes = 8;
    float largest[lanes] = {};
    float sums[lanes] = {};
    int32_t i = 0;

    for (; i + lanes <= len; i += lanes)
    {
        for (int32_t j = 0; j < lanes; ++j)
        {
            const auto a = std::fabs (src[i + j]);
            largest[j] = a > largest[j] ? a : largest[j];
            sums[j] += a;
        }
    }

    auto result = 0.0f;
    auto sum = 0.0f;

    for (int32_t j = 0; j < lanes; ++j)
    {
        result = largest[j] > result ? largest[j] : result;
        sum += sums[j];
    }

    for (; i < len; ++i)
    {
        const auto a = std::fabs (src[i]);
        result = a > result ? a : result;
        sum += a;
    }

    if (! std::isnan (sum))
        return result;

    auto ordered = std::fabs (src[0]);

    for (int32_t k = 1; k < len; ++k)
        if (std::fabs (src[k]) > ordered)
            ordered = std::fabs (src[k]);

    return ordered;
}

void vectorRamp (float* dst, int32_t len, float offset, float slope) noexcept
{
    if (dst == nullptr || len <= 0)
        return;

    const auto o = static_cast<double> (offset);
    const auto s = static_cast<double> (slope);

    for (int32_t i = 0; i < len; ++i)
        dst[i] = static_cast<float> (o + static_cast<double> (i) * s);
}

void interpolateLinear (const float* x, const float* table, int64_t n, float* out, int64_t count) noexcept
{
    if (x == nullptr || table == nullptr || out == nullptr || n < 1 || count <= 0)
        return;

    const auto last = static_cast<float> (n - 1);
    const auto first = table[0];
    const auto final = table[n - 1];

    for (int64_t i = 0; i < count; ++i)
    {
        const auto a = x[i];

        if (a < 0.0f)
        {
            out[i] = first;
        }
        else if (a < last)
        {
            // a < n − 1 keeps k + 1 inside the table; the clamp only guards the float rounding of
            // n − 1 for tables beyond 2^24 entries.
            auto k = static_cast<int64_t> (std::floor (a));
            if (k > n - 2)
                k = n - 2;

            const auto f = a - static_cast<float> (k);
            const auto upper = f * table[k + 1];
            out[i] = static_cast<float> (static_cast<double> (table[k]) * (1.0 - static_cast<double> (f))
                                         + static_cast<double> (upper));
        }
        else
        {
            out[i] = final;
        }
    }
}

} // namespace orlavo
