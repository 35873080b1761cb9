#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orlavo::synth
{

// Small deterministic synthesis kit for the demo universes. Everything is computed from the
// sample rate, the note data and a seed, so two runs write identical files.

// xorshift32 noise source; the same seed gives the same sequence on every machine.
class Noise final
{
public:
    explicit Noise (uint32_t seed)
        : state (seed != 0 ? seed : 0x9e3779b9u)
    {}

    float next() // uniform in [-1, 1)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t state;
};

uint32_t hashText (const std::string& text);

double midiToHz (double note);

// A mono or stereo buffer of float frames. With wrap set, writes past the end continue at the
// start, so a loop's tails ring into its next pass and the loop is seamless.
struct Buffer
{
    Buffer (int channels, int64_t frames, double rate, bool wrap);

    void add (int channel, int64_t frame, float value);
    void addBoth (int64_t frame, float value, float pan = 0.0f); // pan -1 left .. 1 right
    void normalise (float peak);

    int numChannels;
    int64_t numFrames;
    double rate;
    bool wrap;
    std::vector<std::vector<float>> data;
};

// Voices: each renders one note or hit into the buffer from a start frame.
void kick (Buffer& b, int64_t at, float level);
void snare (Buffer& b, int64_t at, float level, Noise& noise);
void clap (Buffer& b, int64_t at, float level, Noise& noise);
void hat (Buffer& b, int64_t at, float level, bool open, Noise& noise);
void shaker (Buffer& b, int64_t at, float level, Noise& noise);
void conga (Buffer& b, int64_t at, float level, double pitchHz);
void tom (Buffer& b, int64_t at, float level, double pitchHz);
void crash (Buffer& b, int64_t at, float level, double seconds, Noise& noise);

void bass (Buffer& b, int64_t at, int64_t length, double note, float level);
void piano (Buffer& b, int64_t at, int64_t length, double note, float level, float pan);
void pad (Buffer& b, int64_t at, int64_t length, double note, float level, float pan, double attackSeconds, double cutoffHz);
void stab (Buffer& b, int64_t at, int64_t length, double note, float level, float pan);
void pluck (Buffer& b, int64_t at, double note, float level, float pan, Noise& noise);
void flute (Buffer& b, int64_t at, int64_t length, double note, float level, float pan);
void lead (Buffer& b, int64_t at, int64_t length, double note, float level, float pan);
void bell (Buffer& b, int64_t at, double note, float level, float pan);

// A noise swell with a rising tone that peaks at the frame `peak`, then an impact that decays.
void riser (Buffer& b, int64_t peak, double startHz, double endHz, float level, Noise& noise);

} // namespace orlavo::synth
