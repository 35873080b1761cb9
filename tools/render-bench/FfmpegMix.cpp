/*
 * Builds the ffmpeg argument list that mixes score events into raw 32-bit float stereo at the
 * given rate. Each event becomes one input and one filter chain. The chain sets the format to
 * float stereo, resamples, loops or trims, cuts to the event's length, then applies gain, fade and
 * delay. All chains are summed without normalising, padded and cut to exactly length samples, and
 * faded out over the last two beats.
 */
#include "tools/render-bench/FfmpegMix.h"

#include "engine/EventRenderer.h"
#include "model/NameTables.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace orlavo
{

std::vector<std::string> ffmpegMixCommand (const std::vector<ScoreEvent>& events, double tempo, double rate,
                                           int64_t length, const std::string& output)
{
    // -nostdin stops ffmpeg from reading the terminal, and -y lets it overwrite an existing output
    // file.
    std::vector<std::string> args { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    std::ostringstream graph;

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& ev = events[i];
        const auto& s = *ev.sample;
        // Inputs are appended in event order, so input i is the one the chain below labels [i:a].
        args.insert (args.end(), { "-i", s.localPath });

        // The same sample positions as the engine's.
        const auto startPos = samplePosition (ev.start, tempo, rate);
        const auto lengthPos = samplePosition (ev.length, tempo, rate);
        const auto loopInPos = samplePosition (s.loopIn, tempo, rate);
        const auto loopOutPos = samplePosition (s.loopOut, tempo, rate);
        const auto fadePos = samplePosition (ev.fadeOutTime, tempo, rate);
        // The event is clipped to the mix: with start 900, length 200 and a mix length of 1000,
        // end is 1000 and count is 100; an event that starts past the end gets a count of 0.
        const auto end = std::min (samplePosition (ev.start + ev.length, tempo, rate), length);
        const auto count = startPos + lengthPos > end ? std::max<int64_t> (end - startPos, 0) : lengthPos;
        // The file's length at the mix rate: 44100 samples at 44100 Hz, mixed at 48000 Hz, gives
        // floor(44100 × 48000 / 44100) = 48000. loopEnd falls back to this when no loop out is
        // set.
        const auto resampled = s.fileRate == rate ? (int64_t) s.length : (int64_t) std::floor ((double) s.length * (rate / s.fileRate));
        const auto loopEnd = loopOutPos > 0 ? loopOutPos : resampled;

        graph << "[" << i << ":a]aformat=sample_fmts=fltp:channel_layouts=stereo";

        if (s.fileRate != rate)
            graph << ",aresample=" << (int64_t) rate;

        // aloop leaves gaps in the timestamps, which would move the fade; asetpts renumbers them.
        // With a loop start inside the file, aloop repeats MP3 input from the wrong place from
        // its second repetition on: for MP3 the first pass and the loop body are cut apart
        // instead, and the body is looped from its own start.
        const auto isMp3 = juce::File (s.localPath).hasFileExtension (".mp3");

        // With loop in 1000 and loop end 5000, the first pass plays samples 0 to 5000, then a body
        // of 4000 samples repeats from its own start.
        if (s.type == loopSample && loopInPos > 0 && isMp3)
            graph << ",asplit=2[p" << i << "][b" << i << "];[p" << i << "]atrim=end_sample=" << loopEnd << "[f" << i << "];"
                  << "[b" << i << "]atrim=start_sample=" << loopInPos << ":end_sample=" << loopEnd
                  << ",asetpts=N/SR/TB,aloop=loop=-1:start=0:size=" << (loopEnd - loopInPos) << "[l" << i << "];"
                  << "[f" << i << "][l" << i << "]concat=n=2:v=0:a=1,asetpts=N/SR/TB";
        else if (s.type == loopSample)
            graph << ",aloop=loop=-1:start=" << loopInPos << ":size=" << (loopEnd - loopInPos) << ",asetpts=N/SR/TB";
        else if (loopOutPos > 0)
            graph << ",atrim=end_sample=" << loopOutPos;

        // This trim bounds every branch, including the endless loops above, to the event's full
        // length.
        graph << ",atrim=end_sample=" << lengthPos;
        graph << ",volume=" << juce::String (sampleGainFactor (s), 9).toStdString() << ":precision=float";

        if (fadePos > 0)
            graph << ",afade=t=out:ss=" << (lengthPos - fadePos) << ":ns=" << fadePos << ":curve=qua";

        // The cut to count comes after the fade, so the fade's position still follows the event's
        // full length, as it would in a longer mix.
        if (count < lengthPos)
            graph << ",atrim=end_sample=" << count;

        // The S suffix gives the delay in samples, and all=1 applies it to both channels.
        graph << ",adelay=delays=" << startPos << "S:all=1[e" << i << "];";
    }

    for (size_t i = 0; i < events.size(); ++i)
        graph << "[e" << i << "]";

    // Two beats in samples: at 120 BPM and 48000 Hz this is 1 second, or 48000 samples. It is
    // capped at length so the fade's start never goes below zero.
    const auto twoBeats = (int64_t) std::floor ((60.0 / tempo + 60.0 / tempo) * rate);
    const auto tail = std::min (twoBeats, length);
    // normalize=0 sums the inputs instead of scaling them down by their count. apad then atrim
    // make the output exactly length samples, even when every event ends early.
    graph << "amix=inputs=" << events.size() << ":duration=longest:normalize=0"
          << ",apad=whole_len=" << length << ",atrim=end_sample=" << length
          << ",afade=t=out:ss=" << (length - tail) << ":ns=" << tail << ":curve=qua[out]";

    args.insert (args.end(), { "-filter_complex", graph.str(), "-map", "[out]", "-f", "f32le", "-acodec", "pcm_f32le",
                               "-ac", "2", "-ar", std::to_string ((int64_t) rate), output });
    return args;
}

} // namespace orlavo
