/*
 * Tests check the float vector helpers against scalar results. A table of elementwise cases runs
 * each helper on separate and aliased buffers at lengths on both sides of the vectorised body. It
 * also checks that empty, negative and null arguments leave the outputs untouched. Further tests
 * pin vectorMax and vectorMaxAbs, the latter against abs followed by max with NaNs. They also
 * cover vectorLimit on infinities and NaN, vectorRamp's per-index precision, and
 * interpolateLinear's clamping and its exactness at whole positions.
 */
#include "engine/VectorOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace orlavo
{
namespace
{

// Pairs a helper call with its per-element reference. Every call takes two inputs and one output;
// cases that need fewer inputs ignore the rest.
struct ElementwiseCase
{
    const char* name;
    std::function<void (const float*, const float*, float*, int32_t)> run;
    std::function<float (float, float)> expected;
};

// Built once as a static and shared by the elementwise and empty-call tests.
const std::vector<ElementwiseCase>& elementwiseCases()
{
    static const std::vector<ElementwiseCase> cases {
        { "zero", [] (const float*, const float*, float* d, int32_t n)
          {
              vectorZero (d, n);
          },
          [] (float, float)
          {
              return 0.0f;
          } },
        { "fill", [] (const float*, const float*, float* d, int32_t n)
          {
              vectorFill (-2.5f, d, n);
          },
          [] (float, float)
          {
              return -2.5f;
          } },
        { "add", [] (const float* a, const float* b, float* d, int32_t n)
          {
              vectorAdd (a, b, d, n);
          },
          [] (float a, float b)
          {
              return a + b;
          } },
        { "multiply", [] (const float* a, const float* b, float* d, int32_t n)
          {
              vectorMultiply (a, b, d, n);
          },
          [] (float a, float b)
          {
              return a * b;
          } },
        { "multiply by constant", [] (const float* a, const float*, float* d, int32_t n)
          {
              vectorMultiplyByConstant (a, 0.75f, d, n);
          },
          [] (float a, float)
          {
              return a * 0.75f;
          } },
        { "absolute value", [] (const float* a, const float*, float* d, int32_t n)
          {
              vectorAbs (a, d, n);
          },
          [] (float a, float)
          {
              return std::fabs (a);
          } },
    };
    return cases;
}

// Deterministic values of both signs, e.g. v[0] = −0.1, so abs and multiply meet negative inputs.
std::vector<float> signal (int n, float scale)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = scale * std::sin (0.37f * (float) i) - 0.1f;
    return v;
}

// Odd lengths cover the scalar tail after the vectorised body; the in-place run covers
// source and destination being the same array.
TEST (VectorOperations, ElementwiseResultsAlsoInPlace)
{
    for (const auto& c : elementwiseCases())
    {
        SCOPED_TRACE (c.name);

        for (int n : { 1, 7, 1001 })
        {
            const auto a = signal (n, 3.0f);
            const auto b = signal (n, -0.5f);

            // Prefilled with 99 so any element the helper skips would show.
            std::vector<float> out ((size_t) n, 99.0f);
            c.run (a.data(), b.data(), out.data(), n);

            auto inPlace = a;
            c.run (inPlace.data(), b.data(), inPlace.data(), n);

            for (int i = 0; i < n; ++i)
            {
                const auto want = c.expected (a[(size_t) i], b[(size_t) i]);
                // Exact equality: each vectorised result must match the plain float expression bit
                // for bit.
                ASSERT_EQ (out[(size_t) i], want) << "n=" << n << " i=" << i;
                ASSERT_EQ (inPlace[(size_t) i], want) << "in place, n=" << n << " i=" << i;
            }
        }
    }
}

TEST (VectorOperations, EmptyOrNullCallsTouchNothing)
{
    const std::vector<float> a { 1.0f, 2.0f, 3.0f };

    for (const auto& c : elementwiseCases())
    {
        SCOPED_TRACE (c.name);

        // Zero, −1 and the most negative int32 must all write nothing.
        for (int32_t len : { 0, -1, std::numeric_limits<int32_t>::min() })
        {
            std::vector<float> out { 5.0f, 5.0f, 5.0f };
            c.run (a.data(), a.data(), out.data(), len);
            EXPECT_EQ (out, std::vector<float> (3, 5.0f));
        }

        c.run (a.data(), a.data(), nullptr, 3); // must not crash
    }

    std::vector<float> out { 5.0f, 5.0f };
    // A null input, a zero-length ramp, and an empty table or output must all leave out as it was.
    vectorAdd (nullptr, a.data(), out.data(), 2);
    vectorMultiply (a.data(), nullptr, out.data(), 2);
    vectorRamp (out.data(), 0, 1.0f, 1.0f);
    interpolateLinear (a.data(), a.data(), 0, out.data(), 2);
    interpolateLinear (a.data(), a.data(), 3, out.data(), 0);
    EXPECT_EQ (out, std::vector<float> (2, 5.0f));

    // A null or empty input gives 0.
    EXPECT_EQ (vectorMax (nullptr, 3), 0.0f);
    EXPECT_EQ (vectorMax (a.data(), 0), 0.0f);
}

TEST (VectorOperations, MaximumOfNegativeValuesIsNegative)
{
    const std::vector<float> v { -4.0f, -0.25f, -7.0f, -1.0f };
    // The result is the largest element, −0.25, not 0. A single element is returned as it is.
    EXPECT_EQ (vectorMax (v.data(), 4), -0.25f);
    EXPECT_EQ (vectorMax (v.data(), 1), -4.0f);
}

TEST (VectorOperations, MaximumOfAbsoluteValuesIsTheMaximumOfTheirCopy)
{
    // What the waveform took from a copy of the piece made absolute: the same value, NaNs
    // included, for lengths on both sides of the vectorised lanes.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    const struct
    {
        const char* what;
        std::vector<float> values;
    } cases[] = {
        { "one", { -0.5f } },
        { "fewer than a lane's width", { 0.25f, -0.75f, 0.5f } },
        { "the loudest last, past the lanes", { 0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 0.7f, -0.8f, 0.9f, -0.95f } },
        { "the loudest in a lane", { 0.1f, -0.2f, 0.3f, -0.9f, 0.5f, -0.6f, 0.7f, -0.8f, 0.4f } },
        { "silence", std::vector<float> (37, 0.0f) },
        { "negative zeros", std::vector<float> (9, -0.0f) },
        { "an infinity", { 0.1f, -inf, 0.3f, 0.2f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f } },
        { "a NaN first", { nan, 0.2f, -0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f } },
        { "a NaN later", { 0.1f, 0.2f, -0.3f, 0.4f, 0.1f, nan, 0.3f, 0.4f, -0.5f, 0.2f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> copy (c.values.size());
        const auto n = static_cast<int32_t> (c.values.size());
        vectorAbs (c.values.data(), copy.data(), n);
        const auto expected = vectorMax (copy.data(), n);
        const auto got = vectorMaxAbs (c.values.data(), n);
        // NaN never equals itself, so two NaNs count as a match.
        EXPECT_TRUE ((std::isnan (expected) && std::isnan (got)) || expected == got) << expected << " " << got;
    }

    // A null or empty input gives 0, as vectorMax does.
    EXPECT_EQ (vectorMaxAbs (nullptr, 3), 0.0f);
    EXPECT_EQ (vectorMaxAbs (cases[1].values.data(), 0), 0.0f);
}

// A long ramp built by accumulating the slope drifts far from offset + i × slope in single
// precision; each value must be the index's own, rounded once.
TEST (VectorOperations, LimitHoldsValuesWithinTheBoundAndSilencesNaN)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> data { 0.25f, -0.5f, 1.0f, -1.0f, 1.5f, -2.0f, inf, -inf, nan, 1.0e30f, -0.0f };
    // Values past ±1 and infinities clamp to ±1, NaN becomes 0, and in-range values pass through.
    const std::vector<float> expected { 0.25f, -0.5f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 1.0f, -0.0f };

    vectorLimit (data.data(), 1.0f, (int32_t) data.size());
    EXPECT_EQ (data, expected);

    vectorLimit (nullptr, 1.0f, 4); // touches nothing
    // A zero length leaves the data as it was, even with a tighter bound.
    vectorLimit (data.data(), 0.5f, 0);
    EXPECT_EQ (data, expected);
}

TEST (VectorOperations, RampIsComputedPerIndex)
{
    const int32_t n = 3'000'000;
    std::vector<float> ramp ((size_t) n);
    // The ramp runs from 1 down towards 0 over three million steps.
    const float slope = -1.0f / (float) n;
    vectorRamp (ramp.data(), n, 1.0f, slope);

    for (int32_t i : { 0, 1, 2756, 1'000'003, n - 1 })
        EXPECT_EQ (ramp[(size_t) i], (float) (1.0 + (double) i * (double) slope)) << i;

    // The last value is 1 − (n − 1)/n = 1/n, about 3.3e-7.
    EXPECT_NEAR (ramp[(size_t) n - 1], 1.0 / n, 1e-8);

    std::vector<float> steps (5);
    vectorRamp (steps.data(), 5, 2.0f, 0.5f);
    EXPECT_EQ (steps, (std::vector<float> { 2.0f, 2.5f, 3.0f, 3.5f, 4.0f }));
}

TEST (VectorOperations, InterpolateLinearClampsAndBlends)
{
    // Positions below 0 clamp to the first entry. Positions at or past the last index, and NaN,
    // give the last entry. Fractions blend neighbours: 2.75 gives 20 + 0.75 × (−24) = 2.
    const std::vector<float> table { 0.0f, 10.0f, 20.0f, -4.0f };
    const std::vector<float> x { -3.0f, -0.0001f, 0.0f, 0.25f, 1.5f, 2.75f, 3.0f, 3.5f, 1e9f,
                                 std::numeric_limits<float>::quiet_NaN() };
    const std::vector<float> want { 0.0f, 0.0f, 0.0f, 2.5f, 15.0f, 2.0f, -4.0f, -4.0f, -4.0f, -4.0f };

    std::vector<float> out (x.size(), 99.0f);
    // The arguments are the positions, the table and its length, then the output and its length.
    interpolateLinear (x.data(), table.data(), (int64_t) table.size(), out.data(), (int64_t) x.size());

    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_FLOAT_EQ (out[i], want[i]) << "x=" << x[i];

    // A one-entry table gives its value everywhere.
    const float single = 0.3f;
    interpolateLinear (x.data(), &single, 1, out.data(), (int64_t) x.size());
    for (auto v : out)
        EXPECT_EQ (v, 0.3f);
}

// Reading at whole positions (a resampling step of exactly 1) must reproduce the table bit for
// bit, in place as well: the renderer relies on it for files already at the song's rate.
TEST (VectorOperations, InterpolateAtWholePositionsIsExact)
{
    const int n = 4097;
    const auto table = signal (n, 0.9f);
    std::vector<float> positions ((size_t) n);
    // A slope of 1 from 0 gives the whole numbers 0 to 4096, all exact in float.
    vectorRamp (positions.data(), n, 0.0f, 1.0f);

    std::vector<float> out ((size_t) n);
    interpolateLinear (positions.data(), table.data(), n, out.data(), n);
    EXPECT_EQ (out, table);

    // The output overwrites the positions array itself, so each position must be read before its
    // slot is written.
    interpolateLinear (positions.data(), table.data(), n, positions.data(), n);
    EXPECT_EQ (positions, table);
}

} // namespace
} // namespace orlavo
