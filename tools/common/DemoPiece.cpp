/*
 * Builds the piece one sample at a time from a beat pulse and seeded noise, scaled by a loudness
 * envelope read at that sample's fraction of the whole.
 */
#include "tools/common/DemoPiece.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orlavo
{

namespace
{
// The piece's loudness at a fraction of its length.
double envelope (double f)
{
    if (f < 0.185)
        return 0.25;

    if (f < 0.444)
        return 0.25 + 0.55 * (f - 0.185) / (0.444 - 0.185);

    if (f < 0.777)
        return 0.85 + 0.1 * std::sin (f * 40.0);

    if (f < 0.925)
        return 0.85 - 0.6 * (f - 0.777) / (0.925 - 0.777);

    return 0.6 * std::exp (-(f - 0.925) * 30.0);
}
} // namespace

std::vector<float> makeDemoPiece (double seconds, double sampleRate, double tempo)
{
    // A zero or negative length gives an empty piece.
    const auto count = static_cast<size_t> (std::max (0.0, seconds * sampleRate));
    std::vector<float> piece (count);
    const auto beatLength = 60.0 / tempo * sampleRate;
    uint32_t noise = 12345u;

    for (size_t i = 0; i < count; ++i)
    {
        // A 32-bit linear congruential step that wraps; the fixed seed makes every call produce
        // the same noise.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits over 2^23 lie in [0, 2), so hiss lies in [-1, 1).
        const auto hiss = static_cast<double> (noise >> 8) / 8388608.0 - 1.0;
        const auto t = static_cast<double> (i);
        // At 120 beats per minute and 48000 Hz a beat spans 24000 samples, and each restarts a 55
        // Hz tone.
        const auto sinceBeat = std::fmod (t, beatLength) / sampleRate;
        const auto pulse = std::exp (-sinceBeat * 9.0) * std::sin (2.0 * 3.14159265358979 * 55.0 * sinceBeat);
        const auto level = envelope (t / static_cast<double> (count));
        piece[i] = static_cast<float> (level * (0.7 * pulse + 0.3 * hiss));
    }

    return piece;
}

} // namespace orlavo
