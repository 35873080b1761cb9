/*
 * Builds two demo universes of synthesized samples, plus a catalogue.json that describes their
 * packages and samples. generateUniverses renders everything into a scratch sibling folder named
 * with the process id, then swaps it in for the output directory, so a run that fails while
 * rendering leaves the old output in place. build walks each Design: it adds a package entry,
 * renders the sonic logo, then renders every recipe from sampleRecipes and appends its catalogue
 * entry. renderSample turns one recipe into a buffer, using a Context for beat-to-frame maths and
 * a Noise seeded from the design prefix and key. It then writes a WAV, or writes one and converts
 * it to MP3 with ffmpeg.
 */
#include "UniverseGenerator.h"

#include "Synth.h"
#include "model/ScoreTime.h"
#include "platform/ProcessRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace orlavo
{

namespace fs = std::filesystem;
using synth::Buffer;
using synth::Noise;

namespace
{
// A triad given by its root and quality; voicing and bassNote move the root into whichever octave
// they need.
struct Chord
{
    int root; // MIDI note of the root, any octave
    // Selects a minor third (3 semitones) instead of a major third (4) in voicing.
    bool minor;
};

// One theme note, timed in beats from the start of the sample and pitched as a MIDI note.
struct Note
{
    double beat;
    double length; // beats
    int midi;
};

// What one universe sounds like and how it names its parts.
struct Design
{
    // The package id; it also names the design's folder and supplies the hundreds part of each
    // sample id.
    int id;
    // prefix begins every file name and, combined with a recipe key, seeds that sample's noise.
    std::string name, brand, prefix;
    // Beats per minute; together with rate it fixes framesPerBeat in renderSample.
    int tempo;
    double rate;
    // chordAt and eachChord index this vector directly, so it must hold at least four entries.
    std::vector<Chord> progression; // four chords of two beats: a two-bar cycle
    int tonic; // MIDI note of the key's tonic, around middle C
    // phrase_bells and phrase_answer index up to degree 4, so five entries are needed.
    std::vector<int> pentatonic; // semitones above the tonic
    // This universe's part names. Recipes join them into their parts field, and the package
    // publishes the intro and chorus names.
    std::string intro, verse, chorus, bridge;
    // The brand theme played by the theme recipe, with beats measured across its eight-beat loop.
    std::vector<Note> theme;
    std::string themeInstrument;
    std::vector<std::string> mp3; // keys of samples published as MP3 ("logo" for the sonic logo)
};

// How to render and describe one sample.
struct Context
{
    const Design& design;
    // Frames per beat, equal to rate × 60 / tempo: 22050 at 44100 Hz and 120 bpm.
    double framesPerBeat;

    // Rounds to the nearest frame: with 22050 frames per beat, beat 0.75 is 16537.5, which rounds
    // to 16538.
    int64_t at (double beat) const { return static_cast<int64_t> (std::llround (beat * framesPerBeat)); }
    const Chord& chordAt (double beat) const
    {
        // Each chord spans two beats and the four chords repeat, so beat 5 gives index 2 and beat
        // 9 wraps back to index 0.
        return design.progression[static_cast<size_t> (static_cast<int> (beat / 2.0) % 4)];
    }
};

using Render = std::function<void (Buffer&, const Context&, Noise&, std::vector<int64_t>&)>;

// One sample's catalogue data plus its renderer. Recipes are written as brace initialisers in
// field order, so reordering these fields changes every recipe below. The renderer adds into the
// buffer and pushes transient frames, which renderSample later sorts and trims.
struct SampleRecipe
{
    std::string key;
    // A type of "loop" turns on wrapping, loopOut and transients; any other type is treated as an
    // event.
    std::string type, subType;
    std::string instruments;
    std::string parts;
    // Written to the catalogue's gain field unchanged; rendering itself normalises every file to
    // the same peak.
    float gain;
    double beats; // file length in beats
    // Two channels when set, otherwise one.
    bool stereo;
    // "bar.beat" inside the sample that lands on the next section's start, "" for none. The
    // risers have one, and so do a few loops, as a catalogue's lifts do: the sixteenth hats start
    // two beats before the next section, the chorus strings a bar before, the synth pad four bars
    // before.
    std::string riserPoint;
    // Published in the catalogue as 1 or 0.
    bool isTheme = false;
    Render render;
};

// The chord's three notes, the root placed at or above `lowest`.
std::vector<int> voicing (const Chord& chord, int lowest)
{
    // Moves the root by octaves into [lowest, lowest + 11]. Root 45 with lowest 57 becomes 57,
    // giving 57, 60, 64; with lowest 60 it becomes 69, giving 69, 72, 76.
    int base = chord.root;
    while (base < lowest)
        base += 12;
    while (base - 12 >= lowest)
        base -= 12;
    return { base, base + (chord.minor ? 3 : 4), base + 7 };
}

int bassNote (const Chord& chord)
{
    // Folds the root into 36..47 so every bass line sits in one octave: root 48 becomes 36 and
    // root 35 becomes 47.
    int note = chord.root;
    while (note < 36)
        note += 12;
    while (note > 47)
        note -= 12;
    return note;
}

// Calls fn (chord start beat, chord) for the four chords of a two-bar cycle.
void eachChord (const Context& c, const std::function<void (double, const Chord&)>& fn)
{
    // Chord i starts at beat 2i, so the callback sees beats 0, 2, 4 and 6.
    for (int i = 0; i < 4; ++i)
        fn (i * 2.0, c.design.progression[static_cast<size_t> (i)]);
}

std::vector<SampleRecipe> sampleRecipes (const Design& d)
{
    // Copies of the part names for join. The render lambdas capture nothing and reach the design
    // only through Context.
    const auto intro = d.intro, verse = d.verse, chorus = d.chorus, bridge = d.bridge;
    // Joins names with ';' and no leading separator, so intro and bridge give "intro;bridge".
    const auto join = [] (std::initializer_list<std::string> names)
    {
        std::string text;
        for (const auto& n : names)
            text += (text.empty() ? "" : ";") + n;
        return text;
    };

    std::vector<SampleRecipe> recipes;

    // ---- drums: one bar, every part ----
    recipes.push_back ({ "kick_four", "loop", "drums", "kick", "", -2.0f, 4, false, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             // One kick per beat of the one-bar loop, with each start recorded as
                             // a transient frame.
                             for (double beat : { 0.0, 1.0, 2.0, 3.0 })
                             {
                                 synth::kick (b, c.at (beat), 1.0f);
                                 tr.push_back (c.at (beat));
                             }
                         } });
    recipes.push_back ({ "kick_break", "loop", "drums", "kick", "", -2.0f, 4, false, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             // Off-grid kicks; only the downbeat plays at full level.
                             for (double beat : { 0.0, 0.75, 2.0, 2.5 })
                             {
                                 synth::kick (b, c.at (beat), beat == 0.0 ? 1.0f : 0.8f);
                                 tr.push_back (c.at (beat));
                             }
                         } });
    recipes.push_back ({ "snare_backbeat", "loop", "drums", "snare", "", -4.0f, 4, false, "", false,
                         [] (Buffer& b, const Context& c, Noise& n, auto& tr)
                         {
                             for (double beat : { 1.0, 3.0 })
                             {
                                 synth::snare (b, c.at (beat), 1.0f, n);
                                 tr.push_back (c.at (beat));
                             }
                             // A quiet extra snare just before the loop's end, recorded as a
                             // transient like the main hits.
                             synth::snare (b, c.at (3.75), 0.3f, n);
                             tr.push_back (c.at (3.75));
                         } });
    recipes.push_back ({ "clap_backbeat", "loop", "drums", "clap", "", -5.0f, 4, false, "", false,
                         [] (Buffer& b, const Context& c, Noise& n, auto& tr)
                         {
                             for (double beat : { 1.0, 3.0 })
                             {
                                 synth::clap (b, c.at (beat), 1.0f, n);
                                 tr.push_back (c.at (beat));
                             }
                         } });
    recipes.push_back ({ "hats_eighths", "loop", "drums", "hat", "", -9.0f, 4, false, "", false,
                         [] (Buffer& b, const Context& c, Noise& n, auto& tr)
                         {
                             for (int i = 0; i < 8; ++i)
                             {
                                 // Offbeat eighths are louder than the eighths on the beat.
                                 synth::hat (b, c.at (i * 0.5), i % 2 == 1 ? 1.0f : 0.6f, false, n);
                                 tr.push_back (c.at (i * 0.5));
                             }
                         } });
    // The riserPoint goes through formatScoreTime, the same formatter sampleEntry uses for
    // loopOut.
    recipes.push_back ({ "hats_sixteenths", "loop", "drums", "hat", "", -10.0f, 4, false, formatScoreTime ({ 0, 2, 0.0 }), false,
                         [] (Buffer& b, const Context& c, Noise& n, auto& tr)
                         {
                             const float levels[] = { 1.0f, 0.4f, 0.7f, 0.4f };
                             for (int i = 0; i < 16; ++i)
                             {
                                 // Only the fifteenth sixteenth, at beat 3.5, is an open hat. Its
                                 // 0.35 s tail runs past the loop end and wraps into the next
                                 // pass.
                                 const bool open = i == 14;
                                 synth::hat (b, c.at (i * 0.25), levels[i % 4], open, n);
                                 tr.push_back (c.at (i * 0.25));
                             }
                         } });
    recipes.push_back ({ "shaker_groove", "loop", "drums", "percussion", "", -11.0f, 4, false, "", false,
                         [] (Buffer& b, const Context& c, Noise& n, auto& tr)
                         {
                             const float levels[] = { 0.5f, 0.8f, 0.6f, 1.0f };
                             for (int i = 0; i < 16; ++i)
                             {
                                 synth::shaker (b, c.at (i * 0.25), levels[i % 4], n);
                                 tr.push_back (c.at (i * 0.25));
                             }
                         } });
    recipes.push_back ({ "congas_groove", "loop", "drums", "percussion", "", -8.0f, 4, false, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             // Each hit pairs a start beat with a pitch in Hz for synth::conga.
                             const std::pair<double, double> hits[] = { { 0.0, 190 }, { 0.75, 260 }, { 1.5, 260 }, { 2.0, 190 }, { 2.75, 260 }, { 3.5, 220 } };
                             for (const auto& [beat, pitch] : hits)
                             {
                                 synth::conga (b, c.at (beat), 1.0f, pitch);
                                 tr.push_back (c.at (beat));
                             }
                         } });

    // ---- bass lines: two bars, one per group of parts ----
    recipes.push_back ({ "bass_sustain", "loop", "bassLine", "bass", join ({ intro, bridge }), -6.0f, 8, false, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            // Each chord's bass note is held for 1.9 of its two
                                            // beats, leaving a short gap before the next one.
                                            synth::bass (b, c.at (beat), c.at (1.9), bassNote (chord), 1.0f);
                                            tr.push_back (c.at (beat));
                                        });
                         } });
    recipes.push_back ({ "bass_eighths", "loop", "bassLine", "bass", join ({ verse }), -6.0f, 8, false, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            // The third eighth of each chord jumps up an octave.
                                            const int offsets[] = { 0, 0, 12, 0 };
                                            for (int i = 0; i < 4; ++i)
                                            {
                                                synth::bass (b, c.at (beat + i * 0.5), c.at (0.42), bassNote (chord) + offsets[i], i == 0 ? 1.0f : 0.8f);
                                                tr.push_back (c.at (beat + i * 0.5));
                                            }
                                        });
                         } });
    recipes.push_back ({ "bass_drive", "loop", "bassLine", "bass", join ({ chorus }), -5.0f, 8, false, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            // For each chord: start offset in beats, length in
                                            // beats, and interval in semitones above the bass
                                            // note.
                                            const std::tuple<double, double, int> notes[] = { { 0.0, 0.7, 0 }, { 0.75, 0.5, 0 }, { 1.5, 0.4, 12 } };
                                            for (const auto& [offset, length, interval] : notes)
                                            {
                                                synth::bass (b, c.at (beat + offset), c.at (length), bassNote (chord) + interval, 1.0f);
                                                tr.push_back (c.at (beat + offset));
                                            }
                                        });
                         } });

    // ---- chords: two bars, several instruments ----
    recipes.push_back ({ "piano_arpeggio", "loop", "chords", "piano", join ({ intro, verse }), -7.0f, 8, true, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            const auto v = voicing (chord, 57);
                                            // One note per eighth in the order root, third, fifth,
                                            // third.
                                            const int order[] = { 0, 1, 2, 1 };
                                            for (int i = 0; i < 4; ++i)
                                            {
                                                synth::piano (b, c.at (beat + i * 0.5), c.at (0.9), v[static_cast<size_t> (order[i])], 0.8f, -0.2f);
                                                tr.push_back (c.at (beat + i * 0.5));
                                            }
                                        });
                         } });
    recipes.push_back ({ "piano_drive", "loop", "chords", "piano", join ({ chorus, bridge }), -7.0f, 8, true, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            // Three full-triad hits per chord; one transient is
                                            // recorded per hit, not per note.
                                            for (const auto& [offset, length] : { std::pair { 0.0, 0.9 }, std::pair { 1.0, 0.4 }, std::pair { 1.5, 0.4 } })
                                            {
                                                for (const auto note : voicing (chord, 60))
                                                    synth::piano (b, c.at (beat + offset), c.at (length), note, 0.5f, 0.1f);
                                                tr.push_back (c.at (beat + offset));
                                            }
                                        });
                         } });
    recipes.push_back ({ "strings_pad", "loop", "chords", "strings", join ({ intro, verse, bridge }), -10.0f, 8, true, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            const auto v = voicing (chord, 55);
                                            const float pans[] = { -0.4f, 0.0f, 0.4f };
                                            // Each triad note gets its own pan so the chord
                                            // spreads across the stereo field, and the 0.25 s
                                            // attack with an 1800 Hz cutoff keeps it soft.
                                            for (size_t i = 0; i < 3; ++i)
                                                synth::pad (b, c.at (beat), c.at (2.0), v[i], 0.5f, pans[i], 0.25, 1800.0);
                                            tr.push_back (c.at (beat));
                                        });
                         } });
    recipes.push_back ({ "strings_lift", "loop", "chords", "strings", join ({ chorus }), -10.0f, 8, true, formatScoreTime ({ 1, 0, 0.0 }), false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            const auto v = voicing (chord, 64);
                                            const float pans[] = { -0.5f, 0.1f, 0.5f };
                                            // A higher voicing than strings_pad, with a faster
                                            // attack and a brighter cutoff.
                                            for (size_t i = 0; i < 3; ++i)
                                                synth::pad (b, c.at (beat), c.at (2.0), v[i], 0.45f, pans[i], 0.08, 3500.0);
                                            tr.push_back (c.at (beat));
                                        });
                         } });
    recipes.push_back ({ "synth_pad", "loop", "chords", "synth", join ({ intro, bridge }), -11.0f, 8, true, formatScoreTime ({ 4, 0, 0.0 }), false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            // A low voicing with a half-second attack and a 900 Hz
                                            // cutoff.
                                            for (const auto note : voicing (chord, 52))
                                                synth::pad (b, c.at (beat), c.at (2.0), note, 0.5f, 0.0f, 0.5, 900.0);
                                            tr.push_back (c.at (beat));
                                        });
                         } });
    recipes.push_back ({ "synth_stabs", "loop", "chords", "synth", join ({ verse, chorus }), -9.0f, 8, true, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            // Stabs fall on the second half of each of the chord's
                                            // two beats.
                                            for (double offset : { 0.5, 1.5 })
                                            {
                                                for (const auto note : voicing (chord, 60))
                                                    synth::stab (b, c.at (beat + offset), c.at (0.25), note, 0.45f, 0.3f);
                                                tr.push_back (c.at (beat + offset));
                                            }
                                        });
                         } });
    recipes.push_back ({ "guitar_strum", "loop", "chords", "guitar", join ({ intro, verse, chorus }), -6.0f, 8, true, "", false,
                         [] (Buffer& b, const Context& c, Noise& n, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            for (double offset : { 0.0, 1.0, 1.5 })
                                            {
                                                auto v = voicing (chord, 52);
                                                // The root is doubled an octave up, making four
                                                // strings per strum.
                                                v.push_back (v[0] + 12);
                                                // Each string starts 12 ms after the one before it,
                                                // truncated to whole frames (529 at 44100 Hz), so
                                                // the chord rolls. Only the first string's frame is
                                                // recorded as a transient.
                                                const auto start = c.at (beat + offset);
                                                for (size_t i = 0; i < v.size(); ++i)
                                                    synth::pluck (b, start + static_cast<int64_t> (i) * static_cast<int64_t> (b.rate * 0.012), v[i], 0.6f, 0.35f, n);
                                                tr.push_back (start);
                                            }
                                        });
                         } });

    // ---- melodies: the brand theme and two leads ----
    recipes.push_back ({ "theme", "loop", "melody", d.themeInstrument, "", -4.0f, 8, true, "", true,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             for (const auto& note : c.design.theme)
                             {
                                 // The design's themeInstrument picks the voice: flute for
                                 // "woodwinds", the lead synth for anything else. Notes sound for
                                 // 95% of their length so repeated pitches stay separate.
                                 if (c.design.themeInstrument == "woodwinds")
                                     synth::flute (b, c.at (note.beat), c.at (note.length * 0.95), note.midi, 0.8f, 0.0f);
                                 else
                                     synth::lead (b, c.at (note.beat), c.at (note.length * 0.95), note.midi, 0.8f, 0.0f);
                                 tr.push_back (c.at (note.beat));
                             }
                         } });
    recipes.push_back ({ "lead_verse", "loop", "melody", "synth", join ({ verse, bridge }), -7.0f, 8, true, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            // The third and fifth of a high voicing, each held
                                            // just under a beat.
                                            const auto v = voicing (chord, 67);
                                            synth::lead (b, c.at (beat), c.at (0.9), v[1], 0.7f, -0.1f);
                                            synth::lead (b, c.at (beat + 1.0), c.at (0.9), v[2], 0.7f, -0.1f);
                                            tr.push_back (c.at (beat));
                                            tr.push_back (c.at (beat + 1.0));
                                        });
                         } });
    recipes.push_back ({ "lead_chorus", "loop", "melody", "synth", join ({ chorus }), -7.0f, 8, true, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto& tr)
                         {
                             eachChord (c, [&] (double beat, const Chord& chord)
                                        {
                                            const auto v = voicing (chord, 69);
                                            const std::tuple<double, double, int> notes[] = { { 0.0, 0.45, v[0] }, { 0.5, 0.45, v[1] }, { 1.0, 0.9, v[2] } };
                                            for (const auto& [offset, length, note] : notes)
                                            {
                                                synth::lead (b, c.at (beat + offset), c.at (length), note, 0.7f, 0.1f);
                                                tr.push_back (c.at (beat + offset));
                                            }
                                        });
                         } });

    // ---- one-off events ----
    recipes.push_back ({ "crash_cymbal", "event", "crash", "cymbal", "", -6.0f, 6, true, "", false,
                         [] (Buffer& b, const Context& c, Noise& n, auto&)
                         {
                             // framesPerBeat / rate is the length of a beat in seconds, so the
                             // crash fills 90% of the six-beat file: 2.7 s at 120 bpm.
                             synth::crash (b, 0, 0.8f, 6.0 * c.framesPerBeat / b.rate * 0.9, n);
                         } });
    recipes.push_back ({ "crash_impact", "event", "crash", "fx", "", -6.0f, 4, true, "", false,
                         [] (Buffer& b, const Context& c, Noise& n, auto&)
                         {
                             // Kick, crash and tom are stacked at frame 0. Like every event, this
                             // recipe records no transients.
                             synth::kick (b, 0, 1.0f);
                             synth::crash (b, 0, 0.5f, 4.0 * c.framesPerBeat / b.rate * 0.8, n);
                             synth::tom (b, 0, 0.6f, 70.0);
                         } });
    recipes.push_back ({ "riser_noise", "event", "riser", "fx", "", -7.0f, 10, true, formatScoreTime ({ 2, 0, 0.0 }), false,
                         [] (Buffer& b, const Context& c, Noise& n, auto&)
                         {
                             // The swell peaks on beat 8 of the 10-beat file, leaving two beats
                             // for the impact.
                             synth::riser (b, c.at (8.0), 110.0, 880.0, 0.8f, n);
                         } });
    recipes.push_back ({ "riser_sweep", "event", "riser", "synth", "", -8.0f, 6, true, formatScoreTime ({ 1, 0, 0.0 }), false,
                         [] (Buffer& b, const Context& c, Noise& n, auto&)
                         {
                             // The same shape at a higher pitch, peaking at beat 4 of six.
                             synth::riser (b, c.at (4.0), 220.0, 1760.0, 0.8f, n);
                         } });
    recipes.push_back ({ "fill_snare_roll", "event", "fill", "snare", "", -5.0f, 4, false, "", false,
                         [] (Buffer& b, const Context& c, Noise& n, auto&)
                         {
                             // Four eighths, then eight sixteenths whose level climbs by 0.07
                             // each, from 0.45 to 0.94.
                             for (int i = 0; i < 4; ++i)
                                 synth::snare (b, c.at (i * 0.5), 0.45f, n);
                             for (int i = 0; i < 8; ++i)
                                 synth::snare (b, c.at (2.0 + i * 0.25), 0.45f + 0.07f * static_cast<float> (i), n);
                         } });
    recipes.push_back ({ "fill_toms", "event", "fill", "tom", "", -5.0f, 2, false, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto&)
                         {
                             // Eight sixteenths falling in pitch across the two-beat fill.
                             const double pitches[] = { 220, 196, 165, 147, 131, 117, 98, 87 };
                             for (int i = 0; i < 8; ++i)
                                 synth::tom (b, c.at (i * 0.25), 0.9f, pitches[i]);
                         } });
    recipes.push_back ({ "phrase_bells", "event", "phrase", "synth", "", -8.0f, 4, true, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto&)
                         {
                             const auto& s = c.design.pentatonic;
                             // Pentatonic degrees played downward, an octave above the tonic. For
                             // harbour the first bell is 57 + 12 + 10 = 79. Pans alternate between
                             // −0.3 and 0.3.
                             const int degrees[] = { 4, 3, 1, 0 };
                             for (int i = 0; i < 4; ++i)
                                 synth::bell (b, c.at (i * 0.5), c.design.tonic + 12 + s[static_cast<size_t> (degrees[i])], 0.6f, 0.3f * (i % 2 == 0 ? -1.0f : 1.0f));
                         } });
    recipes.push_back ({ "phrase_answer", "event", "phrase", d.themeInstrument, "", -7.0f, 8, true, "", false,
                         [] (Buffer& b, const Context& c, Noise&, auto&)
                         {
                             const auto& s = c.design.pentatonic;
                             // Pairs of start beat and pentatonic degree, always rendered with the
                             // flute voice.
                             const std::pair<double, int> notes[] = { { 0.0, 2 }, { 0.5, 3 }, { 1.0, 4 }, { 2.0, 3 }, { 3.0, 1 }, { 4.0, 0 } };
                             for (size_t i = 0; i < std::size (notes); ++i)
                             {
                                 // Each note lasts until the next one starts, and the last lasts
                                 // 2.5 beats; each then sounds for 90% of that span.
                                 const auto length = i + 1 < std::size (notes) ? notes[i + 1].first - notes[i].first : 2.5;
                                 synth::flute (b, c.at (notes[i].first), c.at (length * 0.9), c.design.tonic + s[static_cast<size_t> (notes[i].second)], 0.7f, 0.0f);
                             }
                         } });
    return recipes;
}

// The sonic logo: a rising bell motif that resolves on a held tonic chord.
SampleRecipe logoRecipe()
{
    // An eight-beat stereo event rather than a loop, so anything past the end is cut instead of
    // wrapped.
    return { "logo", "event", "sonicSignature", "synth", "", -3.0f, 8, true, "", false,
             [] (Buffer& b, const Context& c, Noise&, auto&)
             {
                 const auto tonic = c.design.tonic;
                 // Tonic, fifth and octave played as bells half a beat apart.
                 const int motif[] = { 0, 7, 12 };
                 for (int i = 0; i < 3; ++i)
                     synth::bell (b, c.at (i * 0.5), tonic + motif[i], 0.7f, 0.0f);
                 // The held chord takes its quality from the first chord of the progression.
                 // Voicing at tonic − 5 keeps the tonic itself as the root, and the chord enters
                 // at beat 1.5 and is held for four beats.
                 const Chord home { tonic, c.design.progression[0].minor };
                 for (const auto note : voicing (home, tonic - 5))
                     synth::pad (b, c.at (1.5), c.at (4.0), note, 0.4f, 0.0f, 0.05, 2500.0);
             } };
}

// Both designs are rebuilt on every call. Their rates and tempos give framesPerBeat values of
// 22050 and 30000.
std::vector<Design> designs()
{
    Design harbour;
    harbour.id = 1;
    harbour.name = "Harbour Lights";
    harbour.brand = "Northwind Coffee";
    harbour.prefix = "harbour";
    harbour.tempo = 120;
    harbour.rate = 44100.0;
    harbour.progression = { { 45, true }, { 41, false }, { 48, false }, { 43, false } }; // Am F C G
    harbour.tonic = 57; // A3
    harbour.pentatonic = { 0, 3, 5, 7, 10 };
    harbour.intro = "intro";
    harbour.verse = "verse";
    harbour.chorus = "chorus";
    harbour.bridge = "bridge";
    harbour.theme = { { 0.0, 1.0, 76 }, { 1.0, 0.5, 72 }, { 1.5, 0.5, 74 }, { 2.0, 1.0, 72 }, { 3.0, 1.0, 69 }, { 4.0, 0.5, 67 }, { 4.5, 0.5, 72 }, { 5.0, 1.0, 76 }, { 6.0, 1.5, 74 }, { 7.5, 0.5, 71 } };
    harbour.themeInstrument = "woodwinds";
    // Only these keys are written as MP3 for this design; every other key is written as WAV.
    harbour.mp3 = { "crash_cymbal", "phrase_bells" };

    Design copper;
    copper.id = 2;
    copper.name = "Copper Sun";
    copper.brand = "Sunrise Cycles";
    copper.prefix = "copper";
    copper.tempo = 96;
    copper.rate = 48000.0;
    copper.progression = { { 38, false }, { 35, true }, { 43, false }, { 45, false } }; // D Bm G A
    copper.tonic = 62; // D4
    copper.pentatonic = { 0, 2, 4, 7, 9 };
    copper.intro = "dawn";
    copper.verse = "ride";
    copper.chorus = "summit";
    copper.bridge = "valley";
    copper.theme = { { 0.0, 0.5, 69 }, { 0.5, 0.5, 74 }, { 1.0, 1.0, 78 }, { 2.0, 0.5, 78 }, { 2.5, 0.5, 76 }, { 3.0, 1.0, 74 }, { 4.0, 0.5, 71 }, { 4.5, 0.5, 74 }, { 5.0, 1.0, 79 }, { 6.0, 1.0, 76 }, { 7.0, 1.0, 73 } };
    copper.themeInstrument = "synth";
    copper.mp3 = { "crash_cymbal", "logo" };

    return { harbour, copper };
}

bool isMp3 (const Design& d, const std::string& key)
{
    // Linear search of the short mp3 list; any key not listed is treated as WAV.
    return std::find (d.mp3.begin(), d.mp3.end(), key) != d.mp3.end();
}

std::string fileName (const Design& d, const std::string& key)
{
    // For example, harbour and crash_cymbal give "harbour_crash_cymbal.mp3". renderSample relies
    // on the extension being four characters when it names the source WAV.
    return d.prefix + "_" + key + (isMp3 (d, key) ? ".mp3" : ".wav");
}

std::string joinNumbers (const std::vector<int64_t>& values)
{
    std::string text;
    // Transient frames as decimal numbers separated by ';'.
    for (const auto v : values)
        text += (text.empty() ? "" : ";") + std::to_string (v);
    return text;
}

bool writeWav (const fs::path& path, const Buffer& buffer, std::string& error)
{
    const juce::File file (path.string());
    // Any old file is deleted first, because a juce::FileOutputStream on an existing file writes
    // after its current end.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
    {
        error = "cannot write " + path.string();
        return false;
    }

    juce::WavAudioFormat wav;
    // A 16-bit WAV at the buffer's rate and channel count, with no metadata.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), buffer.rate, static_cast<unsigned int> (buffer.numChannels), 16, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot create a WAV writer for " + path.string();
        return false;
    }

    // The stream is released only once the writer exists, so on the failure paths above the
    // unique_ptr still destroys it.
    stream.release(); // the writer owns it now

    // Copies each channel into a JUCE buffer; the frame count is narrowed to int for JUCE's API.
    juce::AudioBuffer<float> audio (buffer.numChannels, static_cast<int> (buffer.numFrames));
    for (int ch = 0; ch < buffer.numChannels; ++ch)
        audio.copyFrom (ch, 0, buffer.data[static_cast<size_t> (ch)].data(), static_cast<int> (buffer.numFrames));

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "cannot write the audio of " + path.string();
        return false;
    }

    return true;
}

// Runs ffmpeg without a shell, its messages on this program's own streams; true when it
// exited normally with status 0 and left a file.
bool convertToMp3 (const std::string& ffmpeg, const fs::path& wav, const fs::path& mp3, std::string& error)
{
    // Encodes with libmp3lame at 192 kbps, drops metadata and sets the bitexact flags to keep the
    // output reproducible. ffmpeg's stdout and stderr go to this program's own streams.
    const auto result = runProcess (ffmpegArguments ({ "-i", wav.string(), "-codec:a", "libmp3lame", "-b:a", "192k",
                                                       "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact",
                                                       mp3.string() },
                                                     ffmpeg),
                                    { ChildOutput::inherit, ChildOutput::inherit, {} });

    if (! result.succeeded())
    {
        error = "ffmpeg could not convert " + wav.string() + " (" + result.describe() + "; is ffmpeg installed?)";
        return false;
    }

    // The intermediate WAV is removed once conversion succeeds, and any failure to remove it is
    // ignored. The result also requires a non-empty MP3.
    std::error_code ignored;
    fs::remove (wav, ignored);
    return fs::file_size (mp3, ignored) > 0;
}

bool renderSample (const Design& d, const SampleRecipe& recipe, const fs::path& folder, const GeneratorOptions& options,
                   std::vector<int64_t>& transients, std::string& error)
{
    // Frames per beat is rate × 60 / tempo, and the file length is the recipe's beats converted
    // with the same rounding used for every note.
    const Context context { d, d.rate * 60.0 / d.tempo };
    const auto frames = context.at (recipe.beats);
    // Loops get a wrapping buffer so tails past the end continue at the start; events are cut at
    // the end.
    const bool loop = recipe.type == "loop";
    Buffer buffer (recipe.stereo ? 2 : 1, frames, d.rate, loop);
    // Seeding with prefix + key gives each sample its own noise, identical on every run.
    Noise noise (synth::hashText (d.prefix + recipe.key));

    recipe.render (buffer, context, noise, transients);
    buffer.normalise (0.4f); // headroom for eight loops and two events at once

    // Transients are sorted, duplicates are removed and frames outside the file are dropped, so
    // the catalogue list is ascending and in range.
    std::sort (transients.begin(), transients.end());
    transients.erase (std::unique (transients.begin(), transients.end()), transients.end());
    transients.erase (std::remove_if (transients.begin(), transients.end(), [frames] (int64_t t)
                                      {
                                          return t < 0 || t >= frames;
                                      }),
                      transients.end());

    const auto name = fileName (d, recipe.key);

    if (! isMp3 (d, recipe.key))
        return writeWav (folder / name, buffer, error);

    // An MP3 sample is first written as a WAV named like "copper_logo.source.wav" and then
    // converted. A failed write short-circuits the conversion.
    const auto wavPath = folder / (name.substr (0, name.size() - 4) + ".source.wav");
    return writeWav (wavPath, buffer, error) && convertToMp3 (options.ffmpeg, wavPath, folder / name, error);
}

nlohmann::json packageEntry (const Design& d)
{
    // The logo's file name follows the same rule as the samples, so a design whose mp3 list holds
    // "logo" points at an .mp3.
    const auto logo = fileName (d, "logo");
    // The intro and chorus part names are published as introParts and climaxParts.
    return { { "id", d.id },
             { "name", d.name },
             { "brand", d.brand },
             { "tempo", d.tempo },
             { "sonicLogo", logo },
             { "sonicLogoUrl", "files/" + logo },
             { "introParts", d.intro },
             { "climaxParts", d.chorus } };
}

nlohmann::json sampleEntry (const Design& d, const SampleRecipe& recipe, int id, const std::vector<int64_t>& transients)
{
    const auto name = fileName (d, recipe.key);
    const bool loop = recipe.type == "loop";
    // The loop end is the recipe's beats converted to a ScoreTime; the cast drops any fractional
    // beat.
    const ScoreTime loopEnd = scoreTimeFromBeats (static_cast<int32_t> (recipe.beats));

    // loopOut and transients are filled only for loops; events carry empty strings there.
    // sampleUrl uses the per-design folder that build renders into.
    return { { "id", id },
             { "name", name },
             { "type", recipe.type },
             { "subType", recipe.subType },
             { "package", d.id },
             { "instruments", recipe.instruments },
             { "parts", recipe.parts },
             { "gain", recipe.gain },
             { "loopIn", "" },
             { "loopOut", loop ? formatScoreTime (loopEnd) : "" },
             { "riserPoint", recipe.riserPoint },
             { "transients", loop ? joinNumbers (transients) : "" },
             { "isTheme", recipe.isTheme ? 1 : 0 },
             { "sampleUrl", "files/" + std::to_string (d.id) + "/" + name } };
}

// Renders every file under root and builds the catalogue that describes them.
bool build (const GeneratorOptions& options, const fs::path& root, nlohmann::json& catalogue, std::string& error)
{
    // Resets the output to empty packages and samples arrays before filling it.
    catalogue = { { "packages", nlohmann::json::array() }, { "samples", nlohmann::json::array() } };

    for (const auto& d : designs())
    {
        catalogue["packages"].push_back (packageEntry (d));
        // Each design's samples go into files/<id>, while its logo goes directly into files,
        // matching sonicLogoUrl.
        const auto folder = root / "files" / std::to_string (d.id);
        fs::create_directories (folder);
        std::vector<int64_t> unused;

        // The logo is rendered with a throwaway transient list and gets no sample entry.
        if (! renderSample (d, logoRecipe(), root / "files", options, unused, error))
            return false;

        int index = 0;
        for (const auto& recipe : sampleRecipes (d))
        {
            std::vector<int64_t> transients;

            if (! renderSample (d, recipe, folder, options, transients, error))
                return false;

            // Sample ids are the design id times 100 plus a 1-based index, so design 1 yields 101,
            // 102 and so on. The first failure stops the whole build with its error already set.
            catalogue["samples"].push_back (sampleEntry (d, recipe, d.id * 100 + (++index), transients));
        }
    }

    return true;
}
} // namespace

bool generateUniverses (const GeneratorOptions& options, std::string& error)
{
    const fs::path target (options.outputDir);
    // The process id keeps concurrent runs from sharing a scratch folder. Any leftover folder from
    // an earlier run with the same id is cleared first.
    const fs::path partial = target.string() + ".partial-" + std::to_string (getpid());
    std::error_code ignored;
    fs::remove_all (partial, ignored);

    try
    {
        // create_directories, remove_all and rename called without an error_code throw on failure,
        // and the catch below turns that into the error string.
        fs::create_directories (partial);
        nlohmann::json catalogue;

        if (! build (options, partial, catalogue, error))
        {
            fs::remove_all (partial, ignored);
            return false;
        }

        // The catalogue is pretty-printed with a two-space indent before the folders are swapped.
        std::ofstream (partial / "catalogue.json") << catalogue.dump (2) << "\n";

        // The old output is removed only after the new tree is complete; the scratch folder is
        // then renamed into its place.
        fs::remove_all (target);
        fs::rename (partial, target);
    }
    catch (const std::exception& e)
    {
        error = e.what();
        // Any thrown exception also removes the scratch folder, ignoring errors from that removal.
        fs::remove_all (partial, ignored);
        return false;
    }

    return true;
}

} // namespace orlavo
