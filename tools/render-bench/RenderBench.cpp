// Renders a reference piece offline with the engine and, in the same run, the same events with
// one ffmpeg filter graph, and prints the median times, their ratio, our peak memory and the
// largest sample difference between the two outputs. The piece is a 60-second video at 120
// beats per minute in 5 sections with 29 events (loops over their sections, two loops whose
// riser points the scheduler lands on the next section's start, one-shots, a theme), built from
// generated stereo samples at 48000 Hz, once from WAV files and once from MP3 files.
//
//   orlavo_render_bench [--runs N] [--keep]
//
// --keep leaves the work folder (samples and both outputs) in place and prints its path.

#include "engine/EventRenderer.h"
#include "engine/EventScheduling.h"
#include "engine/Song.h"
#include "engine/Track.h"
#include "media/SampleFileReader.h"
#include "model/NameTables.h"
#include "model/Sample.h"
#include "model/ScoreEvent.h"
#include "platform/ProcessRunner.h"
#include "tools/render-bench/FfmpegMix.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace orlavo
{
namespace
{

constexpr double rate = 48000.0;
constexpr double tempo = 120.0;
constexpr double duration = 60.0;
constexpr int beatFrames = 24000; // 0.5 s at 48000 Hz

// ---------------------------------------------------------------------------------------------
// Generated samples

class Noise
{
public:
    explicit Noise (uint32_t seed)
        : state (seed)
    {}

    float next()
    {
        state = state * 1664525u + 1013904223u;
        return (float) ((double) (state >> 8) / 8388608.0 - 1.0);
    }

private:
    uint32_t state;
};

using Stereo = std::vector<std::vector<float>>;

Stereo silence (int beats)
{
    return Stereo (2, std::vector<float> ((size_t) beats * beatFrames, 0.0f));
}

double twoPi()
{
    return 2.0 * juce::MathConstants<double>::pi;
}

// A decaying pitched drop (kick), a noise burst (snare, hat, crash), a plain tone (bass,
// chords, melody) — enough to give each sample a character of its own.
void addKick (Stereo& s, int at)
{
    for (int i = 0; i < 9000 && at + i < (int) s[0].size(); ++i)
    {
        const auto t = i / rate;
        const auto v = (float) (0.5 * std::exp (-t * 18.0) * std::sin (twoPi() * (50.0 + 90.0 * std::exp (-t * 30.0)) * t));
        s[0][(size_t) (at + i)] += v;
        s[1][(size_t) (at + i)] += v;
    }
}

void addNoise (Stereo& s, int at, int length, float level, double decay, uint32_t seed)
{
    Noise noise (seed);

    for (int i = 0; i < length && at + i < (int) s[0].size(); ++i)
    {
        const auto envelope = (float) (level * std::exp (-(i / rate) * decay));
        s[0][(size_t) (at + i)] += envelope * noise.next();
        s[1][(size_t) (at + i)] += envelope * noise.next();
    }
}

void addTone (Stereo& s, int at, int length, double frequency, float level, double brightness = 0.3)
{
    for (int i = 0; i < length && at + i < (int) s[0].size(); ++i)
    {
        const auto t = i / rate;
        const auto attack = std::min (1.0, i / 400.0);
        const auto release = std::min (1.0, (length - i) / 400.0);
        const auto phase = twoPi() * frequency * t;
        const auto v = level * attack * release * (std::sin (phase) + brightness * std::sin (2.0 * phase));
        s[0][(size_t) (at + i)] += (float) v;
        s[1][(size_t) (at + i)] += (float) (v * 0.9 + 0.05 * level * std::sin (3.0 * phase));
    }
}

double midi (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

std::map<std::string, Stereo> makeSources()
{
    std::map<std::string, Stereo> sources;

    auto drums = silence (4);
    for (int b = 0; b < 4; ++b)
    {
        if (b % 2 == 0)
            addKick (drums, b * beatFrames);
        else
            addNoise (drums, b * beatFrames, 8000, 0.35f, 25.0, 7u + (uint32_t) b);
        addNoise (drums, b * beatFrames + beatFrames / 2, 2000, 0.12f, 60.0, 100u + (uint32_t) b);
    }
    sources["drums"] = drums;

    auto groove = silence (4);
    for (int e = 0; e < 16; ++e)
        addNoise (groove, e * beatFrames / 4, 1500, e % 4 == 2 ? 0.2f : 0.08f, 80.0, 300u + (uint32_t) e);
    addKick (groove, 0);
    addKick (groove, 5 * beatFrames / 2);
    sources["groove"] = groove;

    auto bass = silence (8);
    const int bassNotes[] = { 36, 36, 43, 41, 36, 36, 39, 41 };
    for (int b = 0; b < 8; ++b)
        addTone (bass, b * beatFrames, beatFrames - 2000, midi (bassNotes[b]), 0.3f, 0.6);
    sources["bass"] = bass;

    auto chords = silence (9); // one beat of pickup, then two bars
    addTone (chords, 0, beatFrames, midi (67), 0.08f);
    const int roots[] = { 60, 65 };
    for (int bar = 0; bar < 2; ++bar)
        for (int note : { 0, 4, 7 })
            addTone (chords, beatFrames + bar * 4 * beatFrames, 4 * beatFrames, midi (roots[bar] + note), 0.08f);
    sources["chords"] = chords;

    auto melody = silence (16);
    const int tune[] = { 72, 74, 76, 79, 76, 74, 72, 67, 69, 72, 74, 72, 71, 67, 69, 71 };
    for (int b = 0; b < 16; ++b)
        addTone (melody, b * beatFrames, beatFrames - 3000, midi (tune[b]), 0.12f);
    sources["melody"] = melody;

    auto theme = silence (16);
    const int brand[] = { 76, 76, 79, 81, 79, 76, 74, 72, 74, 76, 79, 76, 74, 72, 71, 72 };
    for (int b = 0; b < 16; ++b)
        addTone (theme, b * beatFrames, beatFrames - 1000, midi (brand[b]), 0.1f, 0.5);
    sources["theme"] = theme;

    auto crash = silence (4);
    addNoise (crash, 0, 4 * beatFrames, 0.3f, 1.5, 900u);
    sources["crash"] = crash;

    auto riser = silence (4);
    for (int i = 0; i < 4 * beatFrames; ++i)
    {
        const auto t = i / rate;
        const auto v = (float) (0.2 * (i / (4.0 * beatFrames)) * std::sin (twoPi() * (200.0 * t + 300.0 * t * t)));
        riser[0][(size_t) i] = v;
        riser[1][(size_t) i] = -v;
    }
    addNoise (riser, beatFrames * 2, beatFrames * 2, 0.05f, -1.0, 901u);
    sources["riser"] = riser;

    auto fill = silence (2);
    for (int e = 0; e < 8; ++e)
        addTone (fill, e * beatFrames / 4, beatFrames / 4, midi (50 - e), 0.25f, 0.0);
    sources["fill"] = fill;

    auto phrase = silence (3);
    const int line[] = { 79, 77, 76, 74, 72, 74 };
    for (int e = 0; e < 6; ++e)
        addTone (phrase, e * beatFrames / 2, beatFrames / 2, midi (line[e]), 0.12f);
    sources["phrase"] = phrase;

    auto logo = silence (8);
    const int arpeggio[] = { 60, 64, 67, 72, 76, 79, 84 };
    for (int e = 0; e < 7; ++e)
        addTone (logo, e * beatFrames / 2, 8 * beatFrames - e * beatFrames / 2, midi (arpeggio[e]), 0.06f);
    sources["logo"] = logo;

    return sources;
}

bool writeWav (const juce::File& file, const Stereo& data)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    const float* channels[] = { data[0].data(), data[1].data() };
    return writer->writeFromFloatArrays (channels, 2, (int) data[0].size());
}

// ---------------------------------------------------------------------------------------------
// Child processes

// Runs a program with its standard output discarded and its errors shown; true when it exited with 0.
bool runQuietly (const std::vector<std::string>& arguments)
{
    return runProcess (arguments, { ChildOutput::discard, ChildOutput::inherit, {} }).succeeded();
}

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double peakMiB (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    return (double) usage.ru_maxrss / 1024.0; // ru_maxrss is in KiB on Linux
}

// ---------------------------------------------------------------------------------------------
// The piece

struct PieceEvent
{
    const char* source;
    double startBeats;
    double lengthBeats;
    double fadeBeats;
};

ScoreTime beatsToTime (double b)
{
    auto t = scoreTimeFromBeats ((int32_t) std::floor (b));
    t.fraction = b - std::floor (b);
    return t;
}

// Sections at beats 0 (Start), 24 (Build Up), 48 (Climax), 80 (Build Down), 104 (Sonic Logo);
// the piece ends at beat 120.
const std::vector<PieceEvent>& pieceEvents()
{
    static const std::vector<PieceEvent> events {
        { "chords", 0, 24, 0 },
        { "melody", 0, 24, 0.125 },
        { "riser", 20, 4, 0 },
        { "phrase", 8, 3, 0 },
        { "drums", 24, 24, 0 },
        { "bass", 24, 24, 0 },
        { "chords", 24, 24, 0.0625 },
        { "crash", 24, 4, 0 },
        { "riser", 44, 4, 0 },
        { "fill", 46, 2, 0 },
        { "drums", 48, 32, 0 },
        { "groove", 48, 32, 0.0625 },
        { "bass", 48, 32, 0 },
        { "chords", 48, 32, 0 },
        { "melody", 48, 31.5, 0.125 },
        { "theme", 48, 32, 0 },
        { "crash", 48, 4, 0 },
        { "phrase", 60, 3, 0 },
        { "fill", 78, 2, 0 },
        { "chords", 80, 24, 0.125 },
        { "melody", 80, 24, 0 },
        { "theme", 80, 24, 0.125 },
        { "crash", 80, 4, 0 },
        { "riser", 100, 4, 0 },
        { "crash", 104, 4, 0 },
        { "logo", 104, 8, 0 },
        { "chords", 104, 16, 0.125 },
    };
    return events;
}

// A loop with a riser point in the section from sectionStart to next: the scheduler places it
// so that the point lands on next, and it plays for the section's length from there.
struct RiserLoop
{
    const char* source;
    double sectionStart;
    double next;
    double riserBeats;
};

const std::vector<RiserLoop>& riserLoops()
{
    static const std::vector<RiserLoop> loops {
        { "groove", 24, 48, 4 }, // a bar before the climax, on into it
        { "bass", 80, 104, 16 }, // four bars before the logo, on to the end
    };
    return loops;
}

struct SourceInfo
{
    bool loop;
    float gain;
    double loopInBeats;
    double loopOutBeats; // 0: the end of the file
};

const std::map<std::string, SourceInfo>& sourceInfo()
{
    static const std::map<std::string, SourceInfo> info {
        { "drums", { true, -1.0f, 0, 0 } },
        { "groove", { true, -4.0f, 0, 0 } },
        { "bass", { true, -2.0f, 0, 0 } },
        { "chords", { true, -6.0f, 1, 9 } },
        { "melody", { true, -5.0f, 0, 0 } },
        { "theme", { true, -3.0f, 0, 0 } },
        { "crash", { false, -8.0f, 0, 0 } },
        { "riser", { false, -6.0f, 0, 0 } },
        { "fill", { false, -4.0f, 0, 0 } },
        { "phrase", { false, -5.0f, 0, 0 } },
        { "logo", { false, 0.0f, 0, 0 } },
    };
    return info;
}

// Sample records with path, frames and rate from the file itself: the frames of its sound, as
// the engine reads it (an MP3 without its encoder's delay and padding), which ffmpeg's graph
// loops over too.
std::map<std::string, Sample> makeSamples (const juce::File& folder, const std::string& extension)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::map<std::string, Sample> samples;
    int32_t id = 1;

    for (const auto& [name, info] : sourceInfo())
    {
        const auto file = folder.getChildFile (name + extension);
        const auto reader = std::move (openSampleFile (formats, file).reader);

        if (reader == nullptr)
        {
            std::fprintf (stderr, "render-bench: cannot read %s\n", file.getFullPathName().toRawUTF8());
            std::exit (1);
        }

        Sample s;
        s.id = id++;
        s.name = name;
        s.localPath = file.getFullPathName().toStdString();
        s.type = info.loop ? loopSample : eventSample;
        s.length = (uint64_t) reader->lengthInSamples;
        s.fileRate = reader->sampleRate;
        s.gain = info.gain;
        s.loopIn = beatsToTime (info.loopInBeats);
        s.loopOut = beatsToTime (info.loopOutBeats);
        samples[name] = s;
    }

    return samples;
}

// The events of the piece over the samples; the loops with riser points play copies of their
// samples that carry the points, kept in `lifted`.
std::vector<ScoreEvent> makeEvents (std::map<std::string, Sample>& samples, std::map<std::string, Sample>& lifted)
{
    std::vector<ScoreEvent> events;

    for (const auto& e : pieceEvents())
        events.push_back ({ beatsToTime (e.startBeats), beatsToTime (e.lengthBeats), &samples.at (e.source),
                            beatsToTime (e.fadeBeats) });

    for (const auto& r : riserLoops())
    {
        auto& sample = lifted[r.source] = samples.at (r.source);
        sample.riserPoint = beatsToTime (r.riserBeats);

        if (const auto event = scheduleSample (sample, beatsToTime (r.sectionStart), beatsToTime (r.next), 60.0 / tempo))
            events.push_back (*event);
    }

    return events;
}

uint64_t pieceLength()
{
    return (uint64_t) std::ceil (rate * duration);
}

// ---------------------------------------------------------------------------------------------
// Our render

// A song prepared from a score that holds the events already, so no arrangement runs: the
// same path as a project opened from a file.
std::unique_ptr<Song> renderOurs (Score& score)
{
    Package package;
    package.tempo = (int32_t) tempo;
    auto song = std::make_unique<Song> (nullptr);
    song->setFormat (2, rate);
    song->prepare (package, duration, {}, &score, false);
    return song;
}

std::vector<float> readRaw (const std::string& path)
{
    std::ifstream in (path, std::ios::binary | std::ios::ate);
    std::vector<float> data ((size_t) std::max<std::streamoff> (in.tellg(), 0) / sizeof (float));
    in.seekg (0);
    in.read (reinterpret_cast<char*> (data.data()), (std::streamsize) (data.size() * sizeof (float)));
    return data;
}

struct Comparison
{
    double largest = 0.0;
    int64_t at = -1;
    int64_t ourFrames = 0;
    int64_t theirFrames = 0;
};

Comparison compare (const Track& ours, const std::vector<float>& interleaved)
{
    Comparison c;
    c.ourFrames = (int64_t) ours.getLength();
    c.theirFrames = (int64_t) interleaved.size() / 2;

    for (int64_t i = 0; i < std::min (c.ourFrames, c.theirFrames); ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto d = std::abs ((double) ours.getChannel (ch)[i] - (double) interleaved[(size_t) (2 * i + ch)]);
            if (d > c.largest)
            {
                c.largest = d;
                c.at = i;
            }
        }

    return c;
}

// How far the two decoders already disagree on one source file: as they stand, and after
// moving ours by the lag that fits best (0 when both leave out the encoder's delay).
struct DecoderComparison
{
    Comparison asIs;
    int lag = 0;
    double alignedLargest = 0.0;
};

DecoderComparison compareDecoders (const Sample& sample, const juce::File& folder)
{
    const auto raw = folder.getChildFile ("decoded.raw").getFullPathName().toStdString();
    runQuietly ({ "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", sample.localPath, "-f", "f32le", "-ac", "2", raw });
    const auto theirs = readRaw (raw);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = std::move (openSampleFile (formats, juce::File (sample.localPath)).reader);
    Track ours;
    ours.init (2, rate);
    ours.setSize ((uint64_t) reader->lengthInSamples);
    float* channels[] = { ours.getChannel (0), ours.getChannel (1) };
    reader->read (channels, 2, 0, (int) reader->lengthInSamples);

    DecoderComparison result;
    result.asIs = compare (ours, theirs);

    const auto* left = ours.getChannel (0);
    const auto frames = (int64_t) std::min<uint64_t> (ours.getLength(), theirs.size() / 2);
    const int64_t maxLag = 4000;
    auto best = std::numeric_limits<double>::max();

    for (int lag = 0; lag < maxLag; ++lag)
    {
        double sum = 0.0;
        for (int64_t i = maxLag; i < std::min<int64_t> (frames - maxLag, maxLag + 20000); ++i)
            sum += std::abs ((double) left[i + lag] - (double) theirs[(size_t) (2 * i)]);

        if (sum < best)
        {
            best = sum;
            result.lag = lag;
        }
    }

    for (int64_t i = 0; i + result.lag < (int64_t) ours.getLength() && i < (int64_t) theirs.size() / 2; ++i)
        for (int ch = 0; ch < 2; ++ch)
            result.alignedLargest = std::max (result.alignedLargest,
                                              std::abs ((double) ours.getChannel (ch)[i + result.lag] - (double) theirs[(size_t) (2 * i + ch)]));

    return result;
}

struct Result
{
    std::string name;
    double ours = 0.0;
    double ffmpeg = 0.0;
    double ourPeak = 0.0;
    Comparison difference;
};

} // namespace
} // namespace orlavo

int main (int argc, char** argv)
{
    using namespace orlavo;

    // The song asserts that it renders on the message thread: this one.
    struct MessageThread
    {
        MessageThread() { juce::MessageManager::getInstance(); }
        ~MessageThread() { juce::MessageManager::deleteInstance(); }
    } messageThread;

    int runs = 5;
    bool keep = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        if (arg == "--runs" && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--keep")
            keep = true;
        else
        {
            std::fprintf (stderr, "usage: orlavo_render_bench [--runs N] [--keep]\n");
            return 2;
        }
    }

    if (! runQuietly ({ "ffmpeg", "-version" }))
    {
        std::fprintf (stderr, "render-bench: ffmpeg is needed on the PATH\n");
        return 1;
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orlavo-render-bench-" + juce::Uuid().toString());
    folder.createDirectory();

    // Generated samples: WAV files, and MP3 files made from them.
    for (const auto& [name, data] : makeSources())
    {
        const auto wav = folder.getChildFile (name + ".wav");

        if (! writeWav (wav, data)
            || ! runQuietly ({ "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav.getFullPathName().toStdString(),
                               "-codec:a", "libmp3lame", "-b:a", "192k", folder.getChildFile (name + ".mp3").getFullPathName().toStdString() }))
        {
            std::fprintf (stderr, "render-bench: cannot make the sample %s\n", name.c_str());
            return 1;
        }
    }

    std::printf ("Reference piece: %.0f s at %.0f beats per minute, 5 sections, %zu events, stereo sources at 48000 Hz "
                 "in a 48000 Hz song; %d runs each, medians.\n",
                 duration, tempo, pieceEvents().size() + riserLoops().size(), runs);

    std::vector<Result> results;
    std::map<std::string, std::map<std::string, Sample>> samplesByKind;
    std::map<std::string, std::map<std::string, Sample>> liftedByKind;
    std::map<std::string, std::unique_ptr<Song>> ourOutputs;

    // Ours first for both kinds, so that our peak memory is not raised by reading ffmpeg's output.
    for (const std::string kind : { "WAV", "MP3" })
    {
        auto& samples = samplesByKind[kind] = makeSamples (folder, kind == "WAV" ? ".wav" : ".mp3");
        Score score;
        score.events = makeEvents (samples, liftedByKind[kind]);
        Result r;
        r.name = kind;

        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
        {
            ourOutputs[kind].reset();
            const auto start = Clock::now();
            ourOutputs[kind] = renderOurs (score);
            times.push_back (secondsSince (start));
        }

        r.ours = median (times);
        r.ourPeak = peakMiB (RUSAGE_SELF);
        results.push_back (r);
    }

    for (auto& r : results)
    {
        const auto events = makeEvents (samplesByKind[r.name], liftedByKind[r.name]);
        const auto output = folder.getChildFile ("ffmpeg-" + r.name + ".raw").getFullPathName().toStdString();
        const auto command = ffmpegMixCommand (events, tempo, rate, (int64_t) pieceLength(), output);

        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
        {
            const auto start = Clock::now();

            if (! runQuietly (command))
            {
                std::fprintf (stderr, "render-bench: ffmpeg failed on the %s piece\n", r.name.c_str());
                return 1;
            }

            times.push_back (secondsSince (start));
        }

        r.ffmpeg = median (times);
        r.difference = compare (ourOutputs[r.name]->getTrack(), readRaw (output));

        if (keep)
        {
            const auto& track = ourOutputs[r.name]->getTrack();
            std::ofstream out (folder.getChildFile ("ours-" + r.name + ".raw").getFullPathName().toStdString(), std::ios::binary);
            for (uint64_t i = 0; i < track.getLength(); ++i)
                for (int ch = 0; ch < 2; ++ch)
                    out.write (reinterpret_cast<const char*> (track.getChannel (ch) + i), sizeof (float));
        }
    }

    for (const auto& r : results)
    {
        std::printf ("\n%s sources\n", r.name.c_str());
        std::printf ("  our render, median          %8.4f s\n", r.ours);
        std::printf ("  ffmpeg, median              %8.4f s\n", r.ffmpeg);
        std::printf ("  ratio ours/ffmpeg           %8.4f   (target: at most %s)\n", r.ours / r.ffmpeg,
                     r.name == "WAV" ? "0.25" : "well under 1.0");
        std::printf ("  our peak memory (RSS)       %8.1f MiB\n", r.ourPeak);
        std::printf ("  largest absolute difference %8.3g   (frame %lld; %lld frames ours, %lld ffmpeg's)\n",
                     r.difference.largest, (long long) r.difference.at, (long long) r.difference.ourFrames,
                     (long long) r.difference.theirFrames);
    }

    // What is left of the MP3 difference is the decoders': how far they differ on each source
    // alone, times the source's gain, bounds what the piece may differ by where one event sounds.
    std::printf ("\nMP3 decoders alone (ours vs ffmpeg), per source: frames ours/ffmpeg, best lag, largest difference "
                 "(times the gain)\n");

    for (const auto& [name, sample] : samplesByKind["MP3"])
    {
        const auto decoders = compareDecoders (sample, folder);
        std::printf ("  %-7s %lld/%lld frames, lag %d, largest difference %.3g (%.3g)\n", name.c_str(),
                     (long long) decoders.asIs.ourFrames, (long long) decoders.asIs.theirFrames, decoders.lag,
                     decoders.asIs.largest, decoders.asIs.largest * sampleGainFactor (sample));
    }

    std::printf ("ffmpeg peak memory (RSS)      %8.1f MiB\n", peakMiB (RUSAGE_CHILDREN));

    if (keep)
        std::printf ("work folder kept: %s\n", folder.getFullPathName().toRawUTF8());
    else
        folder.deleteRecursively();

    return 0;
}
