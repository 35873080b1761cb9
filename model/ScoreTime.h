#pragma once

#include <cstdint>
#include <string>

namespace orlavo
{

// A musical position in bars and beats, 4 beats to a bar. Every position in the
// arrangement (section starts, event starts, lengths, loop points) is one of these.
struct ScoreTime
{
    int32_t bar = 0;
    int32_t beat = 0;
    double fraction = 0.0;
};

// bar × 4 + beat + fraction; the bar product is taken in 64 bits so that any bar read
// from a file gives its true total.
double totalBeats (const ScoreTime& t) noexcept;

// Seconds at a tempo in beats per minute; a tempo of 0 or below gives 0.
double toSeconds (const ScoreTime& t, double tempo) noexcept;

// bar = floor (b / 4), beat = b − 4 × bar, fraction 0.
ScoreTime scoreTimeFromBeats (int32_t beats) noexcept;

// Nearest whole beat (halves away from zero); a tempo of 0 or below gives position 0.
ScoreTime scoreTimeFromSeconds (double tempo, double seconds) noexcept;

// Converts a double to a 32-bit integer without undefined behaviour: NaN gives 0 and values
// outside the range give the nearest bound. Truncates towards zero.
int32_t clampToInt32 (double value) noexcept;

// Rounds halves away from zero, then clamps like clampToInt32.
int32_t roundToInt32 (double value) noexcept;

ScoreTime operator- (const ScoreTime& a, const ScoreTime& b) noexcept;
ScoreTime operator+ (const ScoreTime& a, const ScoreTime& b) noexcept;
ScoreTime operator* (const ScoreTime& a, double factor) noexcept;

// Positions are ordered by their total beats; equal totals are equal positions.
bool operator<(const ScoreTime& a, const ScoreTime& b) noexcept;
bool operator> (const ScoreTime& a, const ScoreTime& b) noexcept;
bool operator<= (const ScoreTime& a, const ScoreTime& b) noexcept;
bool operator>= (const ScoreTime& a, const ScoreTime& b) noexcept;
bool operator== (const ScoreTime& a, const ScoreTime& b) noexcept;
bool operator!= (const ScoreTime& a, const ScoreTime& b) noexcept;

// "bar.beat", or the empty text for bar 0 beat 0; the fraction is never written.
std::string formatScoreTime (const ScoreTime& t);

// Reads the text form. Throws std::invalid_argument for a token that is not a number and
// std::out_of_range for a number outside 32 bits, like std::stoi.
ScoreTime parseScoreTime (const std::string& text);

} // namespace orlavo
