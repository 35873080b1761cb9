/*
 * Builds MP3 streams in memory and checks what readMp3EncoderGap reads from them through a
 * juce::MemoryInputStream. streamFor turns one HeaderCase row into bytes, and each row changes one
 * thing: an ID3v2 tag in front, mono side information, the tag name, the Xing flags or the encoder
 * name. Every gap that is found must carry the same numbers, and empty or non-MP3 streams give
 * none.
 */
#include "media/Mp3EncoderGap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlavo
{
namespace
{

// Rows are written as braced lists in field order, so the order of the fields matters. The
// defaults make a stereo stream with no ID3 tag and an Info tag carrying all four Xing fields with
// a LAME encoder name, and its gap must be found.
struct HeaderCase
{
    const char* what;
    bool id3 = false;
    bool mono = false;
    const char* tag = "Info";
    uint32_t flags = 0x0f; // frames, bytes, table of contents, quality
    const char* encoder = "LAME3.100";
    bool found = true;
};

// An MPEG-1 layer III stream at 44100 Hz whose first frame carries a Xing/Info header with a
// LAME extension declaring delay 576 and padding 1344 over 100 frames, behind an optional
// ID3v2 tag.
std::vector<uint8_t> streamFor (const HeaderCase& c)
{
    std::vector<uint8_t> bytes;

    if (c.id3)
    {
        const uint8_t id3[] = { 'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0 }; // 128 bytes of tag follow
        bytes.insert (bytes.end(), std::begin (id3), std::end (id3));
        bytes.insert (bytes.end(), 128, 0xff);
    }

    const uint8_t frame[] = { 0xff, 0xfb, 0x90, (uint8_t) (c.mono ? 0xc4 : 0x64) };
    bytes.insert (bytes.end(), std::begin (frame), std::end (frame));
    // MPEG-1 side information takes 17 bytes in mono and 32 otherwise, so the tag name starts
    // after that many zeros behind the 4-byte frame header.
    bytes.insert (bytes.end(), c.mono ? 17 : 32, 0);
    bytes.insert (bytes.end(), c.tag, c.tag + 4);

    auto push32 = [&] (uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back ((uint8_t) (v >> shift));
    };

    push32 (c.flags);

    if ((c.flags & 1) != 0)
        push32 (100);
    if ((c.flags & 2) != 0)
        push32 (40000);
    if ((c.flags & 4) != 0)
        bytes.insert (bytes.end(), 100, 0);
    if ((c.flags & 8) != 0)
        push32 (50);

    bytes.insert (bytes.end(), c.encoder, c.encoder + 9);
    bytes.insert (bytes.end(), 12, 0);
    // Delay and padding share 3 bytes at 12 bits each: (576 << 12) | 1344 is 0x240540, which is
    // written as 0x24, 0x05, 0x40.
    const uint32_t gap = (576u << 12) | 1344u;
    bytes.push_back ((uint8_t) (gap >> 16));
    bytes.push_back ((uint8_t) (gap >> 8));
    bytes.push_back ((uint8_t) gap);
    bytes.insert (bytes.end(), 600, 0);
    return bytes;
}

TEST (Mp3EncoderGap, ReadsTheDelayAndPaddingThatTheLameHeaderDeclares)
{
    const HeaderCase cases[] = {
        { "stereo, every Xing field" },
        { "behind an ID3 tag", true },
        { "mono", false, true },
        { "a Xing tag with the frame count only", false, false, "Xing", 0x01 },
        { "an FFmpeg encoder", false, false, "Info", 0x0f, "Lavc59.37" },
        { "no frame count", false, false, "Info", 0x0e, "LAME3.100", false },
        { "an encoder that declares no gap", false, false, "Info", 0x0f, "GOGO1.00x", false },
        { "no Xing/Info tag", false, false, "Nope", 0x0f, "LAME3.100", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bytes = streamFor (c);
        juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
        const auto gap = readMp3EncoderGap (stream);

        ASSERT_EQ (gap.has_value(), c.found);

        if (! gap.has_value())
            continue;

        EXPECT_EQ (gap->delay, 576);
        EXPECT_EQ (gap->padding, 1344);
        // 100 frames of 1152 samples give 115200, and the length left after both gaps is 115200 -
        // 576 - 1344 = 113280.
        EXPECT_EQ (gap->decodedFrames, 115200);
        EXPECT_EQ (gap->start, 576 + mp3DecoderDelay);
        EXPECT_EQ (gap->length, 115200 - 576 - 1344);
    }
}

TEST (Mp3EncoderGap, StreamsThatAreNoMp3GiveNothing)
{
    for (const auto& text : { std::string(), std::string ("RIFF....WAVEfmt "), std::string (4000, 'x') })
    {
        juce::MemoryInputStream stream (text.data(), text.size(), false);
        EXPECT_FALSE (readMp3EncoderGap (stream).has_value()) << text.substr (0, 16);
    }
}

} // namespace
} // namespace orlavo
