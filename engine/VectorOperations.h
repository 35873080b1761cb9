#pragma once

#include <cstdint>

namespace orlavo
{

// Bulk arithmetic on single-precision sample buffers. Source and destination may be the same
// array. A call with a length of 0 or less, or with a null array, does nothing (vectorMax then
// gives 0). Every function is pure arithmetic on the caller's memory: safe on any thread,
// allocation-free, and usable from the audio callback.

// dst[i] = 0
void vectorZero (float* dst, int32_t len) noexcept;

// dst[i] = value
void vectorFill (float value, float* dst, int32_t len) noexcept;

// dst[i] = a[i] + b[i]
void vectorAdd (const float* a, const float* b, float* dst, int32_t len) noexcept;

// dst[i] = a[i] × b[i]
void vectorMultiply (const float* a, const float* b, float* dst, int32_t len) noexcept;

// dst[i] = src[i] × value
void vectorMultiplyByConstant (const float* src, float value, float* dst, int32_t len) noexcept;

// data[i] limited to [−limit, limit]: larger values (infinities included) become the nearer
// bound and a NaN becomes 0, so the result is always finite. limit must be finite and at least 0.
void vectorLimit (float* data, float limit, int32_t len) noexcept;

// dst[i] = |src[i]|
void vectorAbs (const float* src, float* dst, int32_t len) noexcept;

// The largest src[i]; 0 for an empty or null array.
float vectorMax (const float* src, int32_t len) noexcept;

// The largest |src[i]|: exactly vectorMax of the absolute values (a NaN first gives NaN, later
// ones are passed over); 0 for an empty or null array.
float vectorMaxAbs (const float* src, int32_t len) noexcept;

// dst[i] = offset + i × slope. Each value is computed from its own index (in double precision,
// then rounded once), never by adding slope repeatedly, so long ramps do not drift.
void vectorRamp (float* dst, int32_t len, float offset, float slope) noexcept;

// Table lookup with linear interpolation between neighbouring entries, for each i below count
// with a = x[i]: table[0] for a < 0; table[n − 1] for a ≥ n − 1 (and for NaN); otherwise, with
// k = floor (a) and f = a − k, table[k] × (1 − f) + f × table[k + 1], where f × table[k + 1] is
// a single-precision product and the rest is done in double precision, rounded once at the end.
// Does nothing when count ≤ 0, n < 1 or an array is null.
void interpolateLinear (const float* x, const float* table, int64_t n, float* out, int64_t count) noexcept;

} // namespace orlavo
