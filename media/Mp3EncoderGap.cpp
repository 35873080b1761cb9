#include "media/Mp3EncoderGap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orlavo
{

namespace
{
// How far past the ID3 tag the first frame header is looked for.
constexpr int frameSearchBytes = 8192;
// The header frame: frame header, side information, Xing fields (at most 120 bytes) and
// the LAME extension (36 bytes).
constexpr int headerFrameBytes = 4 + 32 + 120 + 36;
// Bytes from the LAME version string to its 24-bit delay and padding field: version (9),
// revision and VBR method (1), lowpass (1), peak (4), two replay gains (2 + 2), flags (1),
// bitrate (1).
constexpr int lameGapOffset = 21;

uint32_t bigEndian32 (const uint8_t* p) noexcept
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

struct FrameHeader
{
    bool mpeg1 = false;
    bool mono = false;
    bool crc = false;
    int64_t framesPerFrame = 0; // decoded frames per MPEG frame
};

// A layer III frame header with a usable bitrate and sample rate.
std::optional<FrameHeader> parseFrameHeader (const uint8_t* p) noexcept
{
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0)
        return std::nullopt;

    const auto version = (p[1] >> 3) & 3; // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
    const auto layer = (p[1] >> 1) & 3; // 1: layer III
    const auto bitrateIndex = (p[2] >> 4) & 15;
    const auto rateIndex = (p[2] >> 2) & 3;

    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;

    FrameHeader header;
    header.mpeg1 = version == 3;
    header.mono = ((p[3] >> 6) & 3) == 3;
    header.crc = (p[1] & 1) == 0;
    header.framesPerFrame = header.mpeg1 ? 1152 : 576;
    return header;
}

bool isTag (const uint8_t* p) noexcept
{
    return std::memcmp (p, "Xing", 4) == 0 || std::memcmp (p, "Info", 4) == 0;
}

bool isGaplessEncoder (const uint8_t* version) noexcept
{
    return std::memcmp (version, "LAME", 4) == 0 || std::memcmp (version, "Lavf", 4) == 0
           || std::memcmp (version, "Lavc", 4) == 0;
}

// Skips an ID3v2 tag at the stream's position (its size is a 28-bit "syncsafe" number).
void skipId3 (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    uint8_t tag[10] {};

    if (stream.read (tag, 10) == 10 && std::memcmp (tag, "ID3", 3) == 0 && tag[3] != 0xff
        && ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) == 0)
    {
        const auto size = ((int64_t) tag[6] << 21) | ((int64_t) tag[7] << 14) | ((int64_t) tag[8] << 7) | (int64_t) tag[9];
        const auto footer = (tag[5] & 0x10) != 0 ? 10 : 0;
        stream.setPosition (start + 10 + size + footer);
        return;
    }

    stream.setPosition (start);
}
} // namespace

std::optional<Mp3EncoderGap> readMp3EncoderGap (juce::InputStream& stream)
{
    skipId3 (stream);

    std::vector<uint8_t> bytes ((size_t) (frameSearchBytes + headerFrameBytes), 0);
    const auto got = stream.read (bytes.data(), (int) bytes.size());

    if (got < headerFrameBytes)
        return std::nullopt;

    for (int at = 0; at + headerFrameBytes <= got && at <= frameSearchBytes; ++at)
    {
        const auto header = parseFrameHeader (bytes.data() + at);

        if (! header.has_value())
            continue;

        // The first frame decides: the Xing/Info tag follows the side information.
        const auto sideInfo = header->mpeg1 ? (header->mono ? 17 : 32) : (header->mono ? 9 : 17);
        const auto* p = bytes.data() + at + 4 + sideInfo;

        if (! isTag (p) && header->crc && isTag (p + 2))
            p += 2;

        if (! isTag (p))
            return std::nullopt;

        const auto flags = bigEndian32 (p + 4);
        p += 8;

        if ((flags & 1) == 0)
            return std::nullopt; // no frame count: the end of the sound is unknown

        const auto frames = (int64_t) bigEndian32 (p);
        p += 4;

        if ((flags & 2) != 0)
            p += 4; // byte count
        if ((flags & 4) != 0)
            p += 100; // table of contents
        if ((flags & 8) != 0)
            p += 4; // quality

        if (! isGaplessEncoder (p))
            return std::nullopt;

        const auto* field = p + lameGapOffset;
        Mp3EncoderGap gap;
        gap.delay = ((int64_t) field[0] << 4) | ((int64_t) field[1] >> 4);
        gap.padding = ((int64_t) (field[1] & 0x0f) << 8) | (int64_t) field[2];
        gap.decodedFrames = frames * header->framesPerFrame;
        gap.start = std::min (gap.delay + mp3DecoderDelay, gap.decodedFrames);
        gap.length = std::max<int64_t> (gap.decodedFrames - gap.delay - gap.padding, 0);
        return gap;
    }

    return std::nullopt;
}

} // namespace orlavo
