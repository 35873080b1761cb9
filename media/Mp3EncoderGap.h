#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace orlavo
{

// The silence an MP3 encoder adds around the sound, as the file's LAME/Xing ("Info") header
// declares it. An MP3 decoder gives `delay` frames of encoder delay plus its own synthesis
// delay before the first frame of the sound, and pads the last MPEG frame: the sound is
// frames [start, start + length) of the decoded stream. Decoders that keep these frames start
// every MP3 sample late and make every loop that runs to the end of the file too long.
struct Mp3EncoderGap
{
    int64_t delay = 0; // encoder delay, in frames
    int64_t padding = 0; // encoder padding at the end, in frames
    int64_t decodedFrames = 0; // MPEG frames × frames per MPEG frame (the Info frame excluded)
    int64_t start = 0; // first frame of the sound in the decoded stream
    int64_t length = 0; // frames of sound
};

// A layer III decoder's synthesis delay, in frames, which encoders count into their delay.
constexpr int64_t mp3DecoderDelay = 529;

// Reads the gap from the start of an MP3 stream: skips an ID3v2 tag, finds the first MPEG
// audio frame and reads its Xing/Info header with the LAME extension. std::nullopt when the
// stream has no such header, the header gives no frame count, or its encoder is not one that
// writes the delay and padding (LAME, or FFmpeg's "Lavf"/"Lavc"). Reads at most a few
// kilobytes past the ID3 tag. Any thread (the stream is the caller's).
std::optional<Mp3EncoderGap> readMp3EncoderGap (juce::InputStream& stream);

} // namespace orlavo
