#include "media/AudioFileCheck.h"

#include <cstdint>
#include <cstring>

namespace orlavo
{

namespace
{
uint32_t bigEndian (const uint8_t* p)
{
    return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | uint32_t (p[3]);
}

uint32_t littleEndian (const uint8_t* p)
{
    return (uint32_t (p[3]) << 24) | (uint32_t (p[2]) << 16) | (uint32_t (p[1]) << 8) | uint32_t (p[0]);
}

bool readAt (juce::InputStream& stream, int64_t position, void* target, int size)
{
    return stream.setPosition (position) && stream.read (target, size) == size;
}

// The container size of a RIFF or FORM file counts everything after its first 8 bytes.
bool containerIsTruncated (const uint8_t* head, int64_t totalLength)
{
    const bool riff = std::memcmp (head, "RIFF", 4) == 0;
    const bool form = std::memcmp (head, "FORM", 4) == 0;

    if (! riff && ! form)
        return false;

    const auto declared = riff ? littleEndian (head + 4) : bigEndian (head + 4);

    // Streaming writers leave the size at 0 or all ones: nothing is declared then.
    if (declared == 0 || declared == 0xffffffffu)
        return false;

    return int64_t (declared) + 8 > totalLength;
}

// Where the MPEG audio starts: after an ID3v2 tag, when there is one.
int64_t mpegStart (const uint8_t* head)
{
    if (std::memcmp (head, "ID3", 3) != 0)
        return 0;

    // The tag size is "synchsafe": 7 bits per byte.
    const int64_t size = (int64_t (head[6] & 0x7f) << 21) | (int64_t (head[7] & 0x7f) << 14)
                         | (int64_t (head[8] & 0x7f) << 7) | int64_t (head[9] & 0x7f);
    const bool hasFooter = (head[5] & 0x10) != 0;
    return 10 + size + (hasFooter ? 10 : 0);
}

bool mpegIsTruncated (juce::InputStream& stream, int64_t start, int64_t totalLength)
{
    // The first frame: a sync word, possibly after a little padding.
    constexpr int searchBytes = 4096;
    juce::HeapBlock<uint8_t> window (searchBytes + 64, true);
    const auto available = (int) juce::jmin<int64_t> (searchBytes + 64, totalLength - start);

    if (available < 64 || ! readAt (stream, start, window.get(), available))
        return false;

    for (int offset = 0; offset + 48 < available; ++offset)
    {
        const uint8_t* frame = window.get() + offset;

        if (frame[0] != 0xff || (frame[1] & 0xe0) != 0xe0)
            continue;

        const int version = (frame[1] >> 3) & 3; // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
        const int layer = (frame[1] >> 1) & 3; // 1: layer III
        const bool mono = ((frame[3] >> 6) & 3) == 3;

        if (version == 1 || layer != 1)
            continue;

        const int sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        const int tagOffset = offset + 4 + sideInfo;

        if (tagOffset + 16 > available)
            return false;

        const uint8_t* tag = window.get() + tagOffset;

        if (std::memcmp (tag, "Xing", 4) != 0 && std::memcmp (tag, "Info", 4) != 0)
            return false; // the first frame carries no sizes

        const auto flags = bigEndian (tag + 4);

        if ((flags & 2) == 0)
            return false; // no byte count

        const auto* byteCount = tag + 8 + ((flags & 1) != 0 ? 4 : 0);
        return int64_t (bigEndian (byteCount)) > totalLength - (start + offset);
    }

    return false;
}
} // namespace

bool audioFileIsTruncated (juce::InputStream& stream)
{
    const auto totalLength = stream.getTotalLength();
    uint8_t head[12] {};

    if (totalLength < (int64_t) sizeof (head) || ! readAt (stream, 0, head, (int) sizeof (head)))
        return false;

    if (containerIsTruncated (head, totalLength))
        return true;

    return mpegIsTruncated (stream, mpegStart (head), totalLength);
}

bool audioFileIsTruncated (const juce::File& file)
{
    juce::FileInputStream stream (file);
    return stream.openedOk() && audioFileIsTruncated (stream);
}

} // namespace orlavo
