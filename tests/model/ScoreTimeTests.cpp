/*
 * Tests ScoreTime, a position of bar, beat and fraction with four beats to the bar: its bar.beat
 * text form in both directions, conversion to and from seconds at a tempo, and arithmetic and
 * ordering done on totals of beats. The totals are doubles, so results out of the int32 range
 * saturate at its bounds and NaN becomes zero, as the degenerate cases check.
 */
#include "model/ScoreTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace orlavo
{
namespace
{

TEST (ScoreTimeText, FormatsBarAndBeat)
{
    const struct
    {
        ScoreTime t;
        const char* text;
    } rows[] = {
        { { 0, 0, 0.0 }, "" },
        { { 0, 0, 0.75 }, "" },
        { { 0, 2, 0.0 }, "0.2" },
        { { 2, 0, 0.0 }, "2.0" },
        { { 12, 3, 0.5 }, "12.3" },
        { { -1, 3, 0.0 }, "-1.3" },
    };

    // Bar 0 beat 0 formats as the empty text whatever its fraction; otherwise only bar and beat
    // are written, so the fraction is dropped.
    for (const auto& row : rows)
        EXPECT_EQ (formatScoreTime (row.t), row.text) << row.t.bar << "." << row.t.beat;
}

TEST (ScoreTimeText, ParsesTheTextForm)
{
    const struct
    {
        const char* text;
        int bar;
        int beat;
    } rows[] = {
        { "", 0, 0 },
        { "7", 7, 0 },
        { "3.", 3, 0 },
        { " 3. 2", 3, 2 },
        { "3a.2b", 3, 2 },
        { "1.5", 1, 5 },
        { "-1.3", -1, 3 },
        { "3.2.1", 3, 1 },
        { "+4.1", 4, 1 },
        { "2.3.", 2, 3 },
        { "\t12.\n7 ", 12, 7 },
    };

    // Whitespace around a token is skipped, digits may be followed by other characters, a leading
    // plus sign is taken, a third token replaces the beat (3.2.1 gives beat 1), and a beat past 3
    // is kept as written rather than carried into the bar.
    for (const auto& row : rows)
    {
        const auto t = parseScoreTime (row.text);
        EXPECT_EQ (t.bar, row.bar) << '"' << row.text << '"';
        EXPECT_EQ (t.beat, row.beat) << '"' << row.text << '"';
        EXPECT_EQ (t.fraction, 0.0);
    }
}

TEST (ScoreTimeText, RejectsTokensThatAreNotNumbers)
{
    // A token with no leading number throws std::invalid_argument, including a space-only token
    // after the dot, although a dot that simply ends the text is accepted.
    for (const auto* text : { ".2", "x.1", "3..1", "-", "1.x", ".", "3..", "..", " ", "3. " })
        EXPECT_THROW (parseScoreTime (text), std::invalid_argument) << '"' << text << '"';

    // Values beyond int32 throw std::out_of_range; −2147483649 is one below the minimum.
    for (const auto* text : { "99999999999.0", "1.99999999999", "-2147483649" })
        EXPECT_THROW (parseScoreTime (text), std::out_of_range) << '"' << text << '"';
}

TEST (ScoreTimeText, FormattedPositionsReadBack)
{
    for (int beats = -40; beats <= 40; ++beats)
    {
        const auto t = scoreTimeFromBeats (beats);
        const auto back = parseScoreTime (formatScoreTime (t));
        EXPECT_EQ (back.bar, t.bar);
        EXPECT_EQ (back.beat, t.beat);
        EXPECT_EQ (back.fraction, 0.0);
    }

    // The most negative bar also survives the round trip, sign and all digits.
    const ScoreTime extreme { std::numeric_limits<int32_t>::min(), 3, 0.0 };
    EXPECT_EQ (parseScoreTime (formatScoreTime (extreme)).bar, extreme.bar);
}

TEST (ScoreTimeSeconds, RoundsToTheNearestBeatAwayFromZero)
{
    const struct
    {
        double seconds;
        int bar;
        int beat;
    } rows[] = {
        { 1.25, 0, 3 }, // 2.5 beats
        { 1.0, 0, 2 },
        { -1.0, -1, 2 }, // −2 beats
        { -1.25, -1, 1 }, // −2.5 beats rounds to −3
        { 0.0, 0, 0 },
        { 2.0, 1, 0 },
        { 0.24, 0, 0 },
    };

    for (const auto& row : rows)
    {
        // At 120 BPM a second is two beats, so 1.25 s is 2.5 beats and rounds away from zero to 3;
        // −1.25 s rounds to −3 beats, which is bar −1 beat 1 since −4 + 1 = −3.
        const auto t = scoreTimeFromSeconds (120.0, row.seconds);
        EXPECT_EQ (t.bar, row.bar) << row.seconds;
        EXPECT_EQ (t.beat, row.beat) << row.seconds;
        EXPECT_EQ (t.fraction, 0.0);
    }

    // {1, 2} is 6 beats, 3 s at 120 BPM; {0, 1, 0.5} is 1.5 beats, 1.5 s at 60 BPM.
    EXPECT_DOUBLE_EQ (toSeconds ({ 1, 2, 0.0 }, 120.0), 3.0);
    EXPECT_DOUBLE_EQ (toSeconds ({ 0, 1, 0.5 }, 60.0), 1.5);
}

TEST (ScoreTimeSeconds, DegenerateTemposAndHugeValuesStayDefined)
{
    // A tempo that is zero, negative or NaN gives 0 in both directions rather than an infinity or
    // NaN.
    for (const auto tempo : { 0.0, -120.0, std::nan ("") })
    {
        EXPECT_EQ (toSeconds ({ 4, 1, 0.0 }, tempo), 0.0);
        EXPECT_EQ (totalBeats (scoreTimeFromSeconds (tempo, 10.0)), 0.0);
    }

    // 1e300 s saturates at the int32 maximum of beats and −1e300 s at the minimum; infinity
    // saturates too, while NaN seconds give 0.
    const auto huge = scoreTimeFromSeconds (120.0, 1.0e300);
    EXPECT_EQ (totalBeats (huge), static_cast<double> (std::numeric_limits<int32_t>::max()));

    const auto hugeNegative = scoreTimeFromSeconds (120.0, -1.0e300);
    EXPECT_EQ (totalBeats (hugeNegative), static_cast<double> (std::numeric_limits<int32_t>::min()));

    EXPECT_EQ (totalBeats (scoreTimeFromSeconds (120.0, std::nan (""))), 0.0);
    EXPECT_EQ (totalBeats (scoreTimeFromSeconds (120.0, INFINITY)), static_cast<double> (std::numeric_limits<int32_t>::max()));
}

TEST (ScoreTimeArithmetic, TotalsAndFloorDivision)
{
    // The total is bar × 4 + beat + fraction: 2 × 4 + 3 + 0.5 = 11.5, and −1 × 4 + 3 = −1.
    EXPECT_EQ (totalBeats ({ 2, 3, 0.5 }), 11.5);
    EXPECT_EQ (totalBeats ({ -1, 3, 0.0 }), -1.0);

    // The bar product does not overflow 32 bits.
    EXPECT_EQ (totalBeats ({ std::numeric_limits<int32_t>::max(), 3, 0.0 }),
               static_cast<double> (std::numeric_limits<int32_t>::max()) * 4.0 + 3.0);
    EXPECT_EQ (totalBeats ({ std::numeric_limits<int32_t>::min(), 0, 0.0 }),
               static_cast<double> (std::numeric_limits<int32_t>::min()) * 4.0);

    // Beats split into bars by floor division, so the beat stays in 0..3: −1 is bar −1 beat 3 and
    // −5 is bar −2 beat 3; 2147483647 is 536870911 bars and 3 beats.
    const struct
    {
        int beats;
        int bar;
        int beat;
    } rows[] = {
        { 0, 0, 0 },
        { 3, 0, 3 },
        { 4, 1, 0 },
        { 9, 2, 1 },
        { -1, -1, 3 },
        { -4, -1, 0 },
        { -5, -2, 3 },
        { std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() / 4, 0 },
        { std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() / 4, 3 },
    };

    for (const auto& row : rows)
    {
        const auto t = scoreTimeFromBeats (row.beats);
        EXPECT_EQ (t.bar, row.bar) << row.beats;
        EXPECT_EQ (t.beat, row.beat) << row.beats;
    }
}

TEST (ScoreTimeArithmetic, SumDifferenceAndScaling)
{
    // a totals 9.25 beats and b 7.5.
    const ScoreTime a { 2, 1, 0.25 };
    const ScoreTime b { 1, 3, 0.5 };

    const auto difference = a - b; // 9.25 − 7.5 = 1.75 truncates to 1
    EXPECT_EQ (difference.bar, 0);
    EXPECT_EQ (difference.beat, 1);
    EXPECT_EQ (difference.fraction, 0.0);

    const auto negativeDifference = b - a; // −1.75 truncates to −1
    EXPECT_EQ (negativeDifference.bar, -1);
    EXPECT_EQ (negativeDifference.beat, 3);

    const auto sum = a + b; // 16.75 truncates to 16, fractions add
    EXPECT_EQ (sum.bar, 4);
    EXPECT_EQ (sum.beat, 0);
    EXPECT_EQ (sum.fraction, 0.75);

    const auto scaled = ScoreTime { 1, 1, 0.0 } * 0.5; // 2.5 rounds to 3
    EXPECT_EQ (scaled.bar, 0);
    EXPECT_EQ (scaled.beat, 3);

    const auto scaledNegative = ScoreTime { -1, 3, 0.0 } * 2.5; // −2.5 rounds to −3
    EXPECT_EQ (scaledNegative.bar, -1);
    EXPECT_EQ (scaledNegative.beat, 1);

    // Scaling saturates like the conversions: the maximum bar times 10 ends at the int32 maximum
    // of beats, and a NaN factor gives 0.
    const auto overflow = ScoreTime { std::numeric_limits<int32_t>::max(), 0, 0.0 } * 10.0;
    EXPECT_EQ (totalBeats (overflow), static_cast<double> (std::numeric_limits<int32_t>::max()));
    EXPECT_EQ (totalBeats (ScoreTime { 3, 0, 0.0 } * std::nan ("")), 0.0);
}

TEST (ScoreTimeArithmetic, OrderingUsesTotals)
{
    const ScoreTime barOne { 1, 0, 0.0 };
    const ScoreTime fourBeats { 0, 4, 0.0 };

    EXPECT_FALSE (barOne < fourBeats);
    EXPECT_FALSE (fourBeats < barOne);
    // Equality also compares totals, so bar 1 equals four beats of bar 0 although their fields
    // differ.
    EXPECT_TRUE (barOne == fourBeats);

    EXPECT_TRUE ((ScoreTime { 0, 3, 0.5 } < barOne));
    EXPECT_TRUE ((ScoreTime { -1, 3, 0.0 } < ScoreTime {}));
    EXPECT_TRUE ((ScoreTime { 0, 0, 0.1 } > ScoreTime {}));
    EXPECT_TRUE (barOne <= fourBeats && barOne >= fourBeats);
}

} // namespace
} // namespace orlavo
