/*
 * Renders drum hits, pitched notes and a riser by adding synthesized samples, frame by frame, into
 * a Buffer. The Buffer's add and addBoth either drop frames that fall outside it or, for loops,
 * wrap them to the start. Each voice converts seconds to frames with framesOf, advances its own
 * phase and filter state every frame, and shapes its level with exponentials or adsr. Noisy voices
 * draw from a caller-owned Noise, so the order of calls on one Noise decides the output. Voices
 * only add, so several can overlap in one buffer, and normalise afterwards scales the whole mix to
 * a chosen peak.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace orlavo::synth
{

namespace
{
constexpr double twoPi = 6.283185307179586;

// Rounds to the nearest frame, so 0.45 seconds at 44100 Hz gives 19845 frames. Every voice uses
// this for its length and its release tail.
int64_t framesOf (const Buffer& b, double seconds)
{
    return static_cast<int64_t> (std::llround (seconds * b.rate));
}

// A band-limited-enough sawtooth from a few harmonics.
double softSaw (double phase, int harmonics)
{
    // Sums sin(h·phase)/h for h = 1..harmonics, the partial series of a sawtooth cut off at that
    // harmonic. The phase is used as given, so callers pass their ever-growing accumulated phase.
    // The 0.55 scale brings the sum's peak to roughly 1.
    double value = 0.0;
    for (int h = 1; h <= harmonics; ++h)
        value += std::sin (phase * h) / h;
    return value * 0.55;
}

// Attack-decay-sustain-release amplitude at time t (seconds) for a note held `held` seconds.
double adsr (double t, double held, double attack, double decay, double sustain, double release)
{
    // Before the note starts the level is zero. After that the stage is chosen by time: a linear
    // ramp from 0 to 1 over attack, a linear fall to sustain over decay, then sustain. Example:
    // attack 0.005, decay 0.15 and sustain 0.7 at t = 0.08 give 1 − 0.3 × 0.075 / 0.15 = 0.85.
    if (t < 0.0)
        return 0.0;

    double level;
    if (t < attack)
        level = t / attack;
    else if (t < attack + decay)
        level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
    else
        level = sustain;

    // Past the held time, the stage level is scaled by a linear fade that reaches 0 after release
    // seconds and stays clamped there. A note released mid-attack therefore fades from its partial
    // level. Every caller in this file renders at least release seconds past held, so the fade
    // ends inside the note.
    if (t > held)
    {
        const auto r = (t - held) / release;
        level *= std::max (0.0, 1.0 - r);
    }

    return level;
}
} // namespace

// Xors each byte into the state and then multiplies, with unsigned 32-bit wraparound. Equal
// strings always give equal seeds, and a change to any byte changes the result.
uint32_t hashText (const std::string& text)
{
    uint32_t hash = 2166136261u;
    for (const auto c : text)
    {
        hash ^= static_cast<unsigned char> (c);
        hash *= 16777619u;
    }
    return hash;
}

// Equal-tempered conversion with note 69 at 440 Hz: note 57 gives 220 Hz and note 81 gives 880 Hz.
// Fractional notes are accepted.
double midiToHz (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

// Allocates every channel at full length, filled with zeros, so voices can add into any in-range
// frame without resizing.
Buffer::Buffer (int channels, int64_t frames, double r, bool w)
    : numChannels (channels),
      numFrames (frames),
      rate (r),
      wrap (w),
      data (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (frames), 0.0f))
{
}

void Buffer::add (int channel, int64_t frame, float value)
{
    // With wrap set, any frame folds into [0, numFrames), negatives included: frame −1 in a
    // 100-frame buffer becomes ((−1 % 100) + 100) % 100 = 99. Without wrap, out-of-range frames
    // are silently dropped, which cuts any tail that runs past the end.
    if (wrap)
        frame = ((frame % numFrames) + numFrames) % numFrames;
    else if (frame < 0 || frame >= numFrames)
        return;

    data[static_cast<size_t> (channel)][static_cast<size_t> (frame)] += value;
}

void Buffer::addBoth (int64_t frame, float value, float pan)
{
    // A mono buffer ignores pan and takes the value unchanged.
    if (numChannels == 1)
    {
        add (0, frame, value);
        return;
    }

    // Maps pan −1..1 to an angle of 0..π/2 for an equal-power law. Pan −1 gives cos 1 on the left
    // and 0 on the right. Pan 0 gives cos = sin ≈ 0.7071, which the 1.4142 factor brings back to
    // about the full value in each channel.
    const auto angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    add (0, frame, value * std::cos (angle) * 1.4142f);
    add (1, frame, value * std::sin (angle) * 1.4142f);
}

void Buffer::normalise (float peak)
{
    // Finds the largest absolute sample across all channels, so every channel gets the same factor
    // and the stereo balance is kept. For example, peak 0.4 with a loudest sample of 0.8 scales
    // everything by 0.5.
    float highest = 0.0f;
    for (const auto& channel : data)
        for (const auto v : channel)
            highest = std::max (highest, std::abs (v));

    // A silent buffer is left unchanged, which avoids dividing by zero.
    if (highest <= 0.0f)
        return;

    const auto factor = peak / highest;
    for (auto& channel : data)
        for (auto& v : channel)
            v *= factor;
}

void kick (Buffer& b, int64_t at, float level)
{
    // The pitch sweeps from 130 Hz at the start down toward 45 Hz. Accumulating the phase each
    // frame, instead of computing sin(2πft), keeps the wave continuous while the frequency
    // changes.
    const auto length = framesOf (b, 0.45);
    double phase = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = i / b.rate;
        const auto freq = 45.0 + 85.0 * std::exp (-t * 30.0);
        phase += twoPi * freq / b.rate;
        // The 2 ms linear fade-in avoids a step at the first frame. The separate click is a ramp
        // from 0.3 down to 0 over the first 4 ms.
        const auto amp = std::exp (-t * 7.0) * (t < 0.002 ? t / 0.002 : 1.0);
        const auto click = t < 0.004 ? (1.0 - t / 0.004) * 0.3 : 0.0;
        b.addBoth (at + i, static_cast<float> (level * (std::sin (phase) * amp + click)));
    }
}

void snare (Buffer& b, int64_t at, float level, Noise& noise)
{
    const auto length = framesOf (b, 0.25);
    double phase = 0.0, low = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = i / b.rate;
        phase += twoPi * 185.0 / b.rate;
        const auto n = noise.next();
        // A one-pole low-pass of the noise. Subtracting it below leaves only the high part of the
        // noise for the rattle, which sits over a 185 Hz tone body that decays faster.
        low += 0.25 * (n - low);
        const auto body = std::sin (phase) * std::exp (-t * 30.0) * 0.5;
        const auto rattle = (n - low) * std::exp (-t * 16.0);
        b.addBoth (at + i, static_cast<float> (level * (body + rattle)), 0.05f);
    }
}

void clap (Buffer& b, int64_t at, float level, Noise& noise)
{
    const auto length = framesOf (b, 0.3);
    double band = 0.0, low = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = i / b.rate;
        const auto n = noise.next();
        // Noise minus its low-pass, smoothed again by the second one-pole filter, leaves a band of
        // the noise between the two filters.
        low += 0.5 * (n - low);
        band += 0.3 * ((n - low) - band);
        // Three quick bursts, then the room.
        double env = std::exp (-std::fmod (t, 0.011) * 300.0) * (t < 0.033 ? 1.0 : 0.0);
        // Taking fmod of t by 11 ms restarts the sharp decay at 0, 11 and 22 ms, and the burst
        // term is zeroed from 33 ms on. This second term starts with the third burst at level 0.6
        // and decays much more slowly.
        env += t >= 0.022 ? std::exp (-(t - 0.022) * 14.0) * 0.6 : 0.0;
        b.addBoth (at + i, static_cast<float> (level * band * env * 2.0), -0.1f);
    }
}

void hat (Buffer& b, int64_t at, float level, bool open, Noise& noise)
{
    // Open and closed hats differ only in length and decay rate: 0.35 s with decay 9 per second
    // against 0.08 s with 55. Both use high-passed noise panned to the right.
    const auto length = framesOf (b, open ? 0.35 : 0.08);
    double low = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = i / b.rate;
        const auto n = noise.next();
        low += 0.6 * (n - low);
        const auto env = std::exp (-t * (open ? 9.0 : 55.0));
        b.addBoth (at + i, static_cast<float> (level * (n - low) * env), 0.3f);
    }
}

void shaker (Buffer& b, int64_t at, float level, Noise& noise)
{
    const auto length = framesOf (b, 0.09);
    double low = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = i / b.rate;
        const auto n = noise.next();
        low += 0.7 * (n - low);
        // A 12 ms fade-in softens the attack before the fast decay, and the pan of −0.35 places
        // the shaker opposite the hats.
        const auto env = (t < 0.012 ? t / 0.012 : 1.0) * std::exp (-t * 40.0);
        b.addBoth (at + i, static_cast<float> (level * (n - low) * env), -0.35f);
    }
}

void conga (Buffer& b, int64_t at, float level, double pitchHz)
{
    const auto length = framesOf (b, 0.3);
    double phase = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = i / b.rate;
        // The pitch starts 15% above pitchHz and settles onto it within a few tens of
        // milliseconds.
        phase += twoPi * pitchHz * (1.0 + 0.15 * std::exp (-t * 40.0)) / b.rate;
        b.addBoth (at + i, static_cast<float> (level * std::sin (phase) * std::exp (-t * 14.0)), 0.25f);
    }
}

void tom (Buffer& b, int64_t at, float level, double pitchHz)
{
    const auto length = framesOf (b, 0.5);
    double phase = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = i / b.rate;
        // The tom's pitch starts 50% high and settles more slowly than the conga's, giving a
        // deeper sweep.
        phase += twoPi * pitchHz * (1.0 + 0.5 * std::exp (-t * 18.0)) / b.rate;
        b.addBoth (at + i, static_cast<float> (level * std::sin (phase) * std::exp (-t * 7.0)));
    }
}

void crash (Buffer& b, int64_t at, float level, double seconds, Noise& noise)
{
    // The decay rate is 4 divided by seconds, so the envelope always ends at e^−4 of its peak,
    // whatever length is asked for.
    const auto length = framesOf (b, seconds);
    static const double partials[] = { 3520.0, 4310.0, 5067.0, 6211.0, 7433.0 };
    double low = 0.0;

    for (int64_t i = 0; i < length; ++i)
    {
        const auto t = i / b.rate;
        const auto n = noise.next();
        low += 0.45 * (n - low);
        double metal = 0.0;
        // Five fixed sine partials are added to the high-passed noise. The array is static, so it
        // is built only once.
        for (const auto p : partials)
            metal += std::sin (twoPi * p * t) * 0.08;
        const auto env = (t < 0.003 ? t / 0.003 : 1.0) * std::exp (-t * 4.0 / seconds);
        b.addBoth (at + i, static_cast<float> (level * ((n - low) + metal) * env), 0.15f);
    }
}

void bass (Buffer& b, int64_t at, int64_t length, double note, float level)
{
    const auto freq = midiToHz (note);
    const auto held = length / b.rate;
    // The note is rendered 0.06 s past its held length so that the 0.05 s adsr release can finish.
    const auto total = length + framesOf (b, 0.06);
    double phase = 0.0, filtered = 0.0;

    for (int64_t i = 0; i < total; ++i)
    {
        const auto t = i / b.rate;
        phase += twoPi * freq / b.rate;
        const auto raw = softSaw (phase, 6);
        // The one-pole cutoff falls from 1500 Hz toward 300 Hz. Because the cutoff moves, the
        // coefficient 1 − exp(−2π·cutoff/rate) is recomputed every frame. A plain sine at the
        // fundamental is mixed under the filtered saw.
        const auto cutoff = 300.0 + 1200.0 * std::exp (-t * 12.0);
        filtered += (1.0 - std::exp (-twoPi * cutoff / b.rate)) * (raw - filtered);
        const auto env = adsr (t, held, 0.005, 0.15, 0.7, 0.05);
        b.addBoth (at + i, static_cast<float> (level * (filtered + 0.4 * std::sin (phase)) * env));
    }
}

void piano (Buffer& b, int64_t at, int64_t length, double note, float level, float pan)
{
    const auto freq = midiToHz (note);
    const auto held = length / b.rate;
    const auto total = length + framesOf (b, 0.25);

    for (int64_t i = 0; i < total; ++i)
    {
        const auto t = i / b.rate;
        double value = 0.0;
        // Six harmonics, each sharpened by 0.04% per harmonic number, and each higher one decaying
        // faster, so the tone darkens as it sounds. The time-based phase works here because the
        // frequency never changes.
        for (int h = 1; h <= 6; ++h)
            value += std::sin (twoPi * freq * h * t * (1.0 + 0.0004 * h)) * std::exp (-t * (1.2 + h * 0.9)) / h;
        // A 4 ms fade-in; then, after held, a linear fade over 0.25 s that matches the rendered
        // tail.
        const auto env = (t < 0.004 ? t / 0.004 : 1.0) * (t > held ? std::max (0.0, 1.0 - (t - held) / 0.25) : 1.0);
        b.addBoth (at + i, static_cast<float> (level * value * env), pan);
    }
}

void pad (Buffer& b, int64_t at, int64_t length, double note, float level, float pan, double attackSeconds, double cutoffHz)
{
    const auto freq = midiToHz (note);
    const auto held = length / b.rate;
    const auto total = length + framesOf (b, 0.4);
    // Three voices detuned by ±0.4% and started at different phases so they are never in step.
    // Their sum is averaged and passed through one fixed low-pass, whose coefficient is computed
    // once because cutoffHz does not change.
    double phases[3] = { 0.0, 1.1, 2.3 };
    const double detune[3] = { 1.0, 1.004, 0.996 };
    double filtered = 0.0;
    const auto coefficient = 1.0 - std::exp (-twoPi * cutoffHz / b.rate);

    for (int64_t i = 0; i < total; ++i)
    {
        const auto t = i / b.rate;
        double raw = 0.0;
        for (int v = 0; v < 3; ++v)
        {
            phases[v] += twoPi * freq * detune[v] / b.rate;
            raw += softSaw (phases[v], 5);
        }
        filtered += coefficient * (raw / 3.0 - filtered);
        const auto env = adsr (t, held, attackSeconds, 0.2, 0.85, 0.4);
        b.addBoth (at + i, static_cast<float> (level * filtered * env), pan);
    }
}

void stab (Buffer& b, int64_t at, int64_t length, double note, float level, float pan)
{
    const auto freq = midiToHz (note);
    const auto held = length / b.rate;
    const auto total = length + framesOf (b, 0.08);
    double phase = 0.0, filtered = 0.0;

    for (int64_t i = 0; i < total; ++i)
    {
        const auto t = i / b.rate;
        phase += twoPi * freq / b.rate;
        // A square wave taken from the sign of the sine, filtered with a cutoff that falls from
        // 3800 Hz toward 800 Hz.
        const auto raw = std::sin (phase) > 0.0 ? 0.6 : -0.6;
        const auto cutoff = 800.0 + 3000.0 * std::exp (-t * 25.0);
        filtered += (1.0 - std::exp (-twoPi * cutoff / b.rate)) * (raw - filtered);
        b.addBoth (at + i, static_cast<float> (level * filtered * adsr (t, held, 0.003, 0.1, 0.5, 0.08)), pan);
    }
}

void pluck (Buffer& b, int64_t at, double note, float level, float pan, Noise& noise)
{
    // Karplus–Strong string.
    const auto period = std::max<int64_t> (2, static_cast<int64_t> (std::llround (b.rate / midiToHz (note))));
    std::vector<double> line (static_cast<size_t> (period));
    double low = 0.0;
    // The line starts filled with low-passed noise, which sets the brightness of the first pass.
    for (auto& v : line)
    {
        low += 0.5 * (noise.next() - low);
        v = low;
    }

    // A pluck takes no held length; it always rings for 1.6 s, and its decay comes only from the
    // feedback below.
    const auto total = framesOf (b, 1.6);
    size_t index = 0;

    for (int64_t i = 0; i < total; ++i)
    {
        const auto next = (index + 1) % line.size();
        const auto value = line[index];
        // Each pass replaces a sample with the average of itself and its neighbour, times 0.997.
        // This smooths high frequencies first and loses energy every cycle, so the string dies
        // away.
        line[index] = 0.4985 * (line[index] + line[next]);
        index = next;
        b.addBoth (at + i, static_cast<float> (level * value), pan);
    }
}

void flute (Buffer& b, int64_t at, int64_t length, double note, float level, float pan)
{
    const auto freq = midiToHz (note);
    const auto held = length / b.rate;
    const auto total = length + framesOf (b, 0.12);
    double phase = 0.0;

    for (int64_t i = 0; i < total; ++i)
    {
        const auto t = i / b.rate;
        // Vibrato of ±0.4% at 5.2 Hz begins only after 150 ms, keeping the attack steady. The
        // second and third harmonics are added at fixed low weights.
        const auto vibrato = t > 0.15 ? 0.004 * std::sin (twoPi * 5.2 * t) : 0.0;
        phase += twoPi * freq * (1.0 + vibrato) / b.rate;
        const auto value = std::sin (phase) + 0.25 * std::sin (2.0 * phase) + 0.08 * std::sin (3.0 * phase);
        b.addBoth (at + i, static_cast<float> (level * value * adsr (t, held, 0.04, 0.1, 0.8, 0.1)), pan);
    }
}

void lead (Buffer& b, int64_t at, int64_t length, double note, float level, float pan)
{
    const auto freq = midiToHz (note);
    const auto held = length / b.rate;
    const auto total = length + framesOf (b, 0.1);
    double phase = 0.0, filtered = 0.0;

    for (int64_t i = 0; i < total; ++i)
    {
        const auto t = i / b.rate;
        phase += twoPi * freq / b.rate;
        const auto raw = softSaw (phase, 8);
        // A fixed 2500 Hz one-pole low-pass over an eight-harmonic saw.
        filtered += (1.0 - std::exp (-twoPi * 2500.0 / b.rate)) * (raw - filtered);
        b.addBoth (at + i, static_cast<float> (level * filtered * adsr (t, held, 0.01, 0.15, 0.7, 0.1)), pan);
    }
}

void bell (Buffer& b, int64_t at, double note, float level, float pan)
{
    const auto freq = midiToHz (note);
    const auto total = framesOf (b, 1.8);
    // The partial ratios are mostly not whole numbers, and each higher partial decays faster, at 2
    // + 1.5 per index per second.
    static const double ratios[] = { 1.0, 2.01, 2.76, 4.07, 5.4 };
    static const double weights[] = { 1.0, 0.5, 0.35, 0.2, 0.1 };

    for (int64_t i = 0; i < total; ++i)
    {
        const auto t = i / b.rate;
        double value = 0.0;
        for (int p = 0; p < 5; ++p)
            value += std::sin (twoPi * freq * ratios[p] * t) * weights[p] * std::exp (-t * (2.0 + p * 1.5));
        b.addBoth (at + i, static_cast<float> (level * value * (t < 0.002 ? t / 0.002 : 1.0)), pan);
    }
}

void riser (Buffer& b, int64_t peak, double startHz, double endHz, float level, Noise& noise)
{
    // The whole buffer is written from frame 0 to its end, regardless of where the peak is. If
    // peak is 0, the swell is skipped and only the impact is rendered.
    const auto rise = static_cast<double> (peak);
    double phase = 0.0, filtered = 0.0;

    for (int64_t i = 0; i < b.numFrames; ++i)
    {
        const auto n = noise.next();

        if (i < peak)
        {
            const auto x = i / rise; // 0 .. 1
            // As x goes from 0 to 1, the frequency rises exponentially from startHz to endHz. At
            // the same time the noise cutoff grows from 300 Hz to 9300 Hz and the level grows as
            // x², so the swell accelerates into the peak.
            const auto freq = startHz * std::pow (endHz / startHz, x);
            phase += twoPi * freq / b.rate;
            const auto cutoff = 300.0 + 9000.0 * x * x;
            filtered += (1.0 - std::exp (-twoPi * cutoff / b.rate)) * (n - filtered);
            const auto env = x * x;
            b.add (0, i, static_cast<float> (level * env * (filtered * 0.7 + std::sin (phase) * 0.3)));
            // The right channel's tone runs 0.3% faster than the left. These writes bypass the pan
            // law, unlike the impact writes below.
            if (b.numChannels > 1)
                b.add (1, i, static_cast<float> (level * env * (filtered * 0.7 + std::sin (phase * 1.003) * 0.3)));
        }
        else
        {
            // The impact on the peak, decaying over the tail.
            const auto t = (i - peak) / b.rate;
            // Time restarts at the peak. The impact is a sine whose pitch falls from 110 Hz toward
            // 50 Hz, plus noise smoothed by a fixed coefficient.
            const auto boom = std::sin (twoPi * (50.0 + 60.0 * std::exp (-t * 20.0)) * t) * std::exp (-t * 5.0);
            filtered += 0.3 * (n - filtered);
            const auto wash = filtered * std::exp (-t * 3.5) * 0.6;
            b.addBoth (i, static_cast<float> (level * (boom + wash)));
        }
    }
}

} // namespace orlavo::synth
