#include "model/ScoreTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace orlavo
{

int32_t clampToInt32 (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    constexpr auto lowest = static_cast<double> (std::numeric_limits<int32_t>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int32_t>::max());

    if (value <= lowest)
        return std::numeric_limits<int32_t>::min();

    if (value >= highest)
        return std::numeric_limits<int32_t>::max();

    return static_cast<int32_t> (value);
}

int32_t roundToInt32 (double value) noexcept
{
    return clampToInt32 (std::round (value));
}

double totalBeats (const ScoreTime& t) noexcept
{
    const auto wholeBeats = static_cast<int64_t> (t.bar) * 4 + t.beat;
    return static_cast<double> (wholeBeats) + t.fraction;
}

double toSeconds (const ScoreTime& t, double tempo) noexcept
{
    if (! (tempo > 0.0))
        return 0.0;

    return (60.0 / tempo) * totalBeats (t);
}

ScoreTime scoreTimeFromBeats (int32_t beats) noexcept
{
    // Floor division, so that negative positions keep a beat of 0 to 3.
    const auto b = static_cast<int64_t> (beats);
    auto bar = b / 4;

    if (b % 4 != 0 && b < 0)
        --bar;

    return { static_cast<int32_t> (bar), static_cast<int32_t> (b - 4 * bar), 0.0 };
}

ScoreTime scoreTimeFromSeconds (double tempo, double seconds) noexcept
{
    if (! (tempo > 0.0))
        return {};

    return scoreTimeFromBeats (roundToInt32 (seconds / (60.0 / tempo)));
}

ScoreTime operator- (const ScoreTime& a, const ScoreTime& b) noexcept
{
    return scoreTimeFromBeats (clampToInt32 (totalBeats (a) - totalBeats (b)));
}

ScoreTime operator+ (const ScoreTime& a, const ScoreTime& b) noexcept
{
    auto sum = scoreTimeFromBeats (clampToInt32 (totalBeats (a) + totalBeats (b)));
    sum.fraction = a.fraction + b.fraction;
    return sum;
}

ScoreTime operator* (const ScoreTime& a, double factor) noexcept
{
    return scoreTimeFromBeats (roundToInt32 (totalBeats (a) * factor));
}

bool operator<(const ScoreTime& a, const ScoreTime& b) noexcept { return totalBeats (a) < totalBeats (b); }
bool operator> (const ScoreTime& a, const ScoreTime& b) noexcept { return b < a; }
bool operator<= (const ScoreTime& a, const ScoreTime& b) noexcept { return ! (b < a); }
bool operator>= (const ScoreTime& a, const ScoreTime& b) noexcept { return ! (a < b); }
bool operator== (const ScoreTime& a, const ScoreTime& b) noexcept { return totalBeats (a) == totalBeats (b); }
bool operator!= (const ScoreTime& a, const ScoreTime& b) noexcept { return ! (a == b); }

std::string formatScoreTime (const ScoreTime& t)
{
    if (t.bar == 0 && t.beat == 0)
        return {};

    return std::to_string (t.bar) + "." + std::to_string (t.beat);
}

ScoreTime parseScoreTime (const std::string& text)
{
    ScoreTime result;
    bool first = true;

    // Tokens are split as getline splits them: a trailing full stop yields no further token, and
    // with more than two tokens the last one sets the beat. Split by hand, because a project
    // holds a position per event, and a string stream per position costs more than the rest of
    // reading it.
    for (size_t start = 0; start < text.size();)
    {
        const auto stop = std::min (text.find ('.', start), text.size());
        const auto value = std::stoi (text.substr (start, stop - start));
        start = stop + 1;

        if (first)
            result.bar = value;
        else
            result.beat = value;

        first = false;
    }

    return result;
}

} // namespace orlavo
