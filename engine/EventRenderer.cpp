#include "engine/EventRenderer.h"

#include "engine/VectorOperations.h"
#include "model/NameTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace orlavo
{

namespace
{
    constexpr int64_t largestPosition = std::numeric_limits<int32_t>::max();
    constexpr int64_t readChunk = 1 << 16;
    constexpr int64_t mixChunk = 4096;

    int64_t clampPosition (double value) noexcept
    {
        if (! (value > 0.0)) // also NaN
            return 0;

        if (value >= (double) largestPosition)
            return largestPosition;

        return (int64_t) value;
    }

    bool positiveAndFinite (double value) noexcept
    {
        return value > 0.0 && std::isfinite (value);
    }
} // namespace

int64_t samplePosition (const ScoreTime& t, double tempo, double rate) noexcept
{
    if (! positiveAndFinite (tempo) || ! positiveAndFinite (rate))
        return 0;

    return clampPosition (std::floor (totalBeats (t) * (60.0 / tempo) * rate));
}

float sampleGainFactor (const Sample& sample) noexcept
{
    if (sample.mute)
        return 0.0f;

    const float shifted = sample.gain + 100.0f;
    const float decibels = shifted - 100.0f;
    return (float) std::exp ((double) decibels * 0.11512925464970002);
}

EventRenderer::EventRenderer()
{
    formatManager.registerBasicFormats();
}

EventRenderer::~EventRenderer() = default;

void EventRenderer::releaseBuffers()
{
    for (auto* group : { table, resampled })
        for (int64_t c = 0; c < maxSongChannels; ++c)
            std::vector<float>().swap (group[c]);

    for (auto& buffer : readBuffer)
        std::vector<int>().swap (buffer);

    std::vector<float>().swap (positions);
    std::vector<float>().swap (fade);
    std::vector<float>().swap (faded);
}

void EventRenderer::readTable (juce::AudioFormatReader& reader, int channels, int64_t frameCount)
{
    const auto chunk = std::min (readChunk, frameCount);
    int* destinations[maxSongChannels] {};

    for (int c = 0; c < channels; ++c)
    {
        table[c].assign ((size_t) frameCount, 0.0f);
        readBuffer[c].resize ((size_t) chunk);
        destinations[c] = readBuffer[c].data();
    }

    constexpr float integerScale = 1.0f / 2147483648.0f; // 2^−31, exact

    for (int64_t done = 0; done < frameCount; done += chunk)
    {
        const auto count = (int) std::min (chunk, frameCount - done);

        if (! reader.read (destinations, channels, done, count, false))
            return;

        for (int c = 0; c < channels; ++c)
        {
            auto* dst = table[c].data() + done;
            const auto* src = readBuffer[c].data();

            if (reader.usesFloatingPointData)
                std::memcpy (dst, src, (size_t) count * sizeof (float));
            else
                for (int i = 0; i < count; ++i)
                    dst[i] = (float) src[i] * integerScale;
        }
    }
}

void EventRenderer::makeFade (int64_t fadeLength, int64_t count)
{
    fade.resize ((size_t) count);
    const float slope = -1.0f / (float) fadeLength;
    vectorRamp (fade.data(), (int32_t) count, 1.0f, slope);
    vectorMultiply (fade.data(), fade.data(), fade.data(), (int32_t) count);
}

void EventRenderer::renderEvent (Track& track, const ScoreEvent& event, double tempo)
{
    if (event.sample == nullptr)
        return;

    const auto& sample = *event.sample;
    const auto rate = track.getRate();
    const auto trackLength = (int64_t) std::min<uint64_t> (track.getLength(), (uint64_t) largestPosition);
    const auto channels = (int) std::min (track.getNumChannels(), maxSongChannels);

    // A sample without data renders nothing: no file, no frames or no rate to resample from.
    const auto frames = (int64_t) std::min<uint64_t> (sample.length, (uint64_t) std::numeric_limits<int64_t>::max());

    if (trackLength == 0 || channels <= 0 || frames == 0 || ! positiveAndFinite (sample.fileRate)
        || ! positiveAndFinite (tempo) || ! juce::File::isAbsolutePath (sample.localPath))
        return;

    const auto startPos = samplePosition (event.start, tempo, rate);
    const auto lengthPos = samplePosition (event.length, tempo, rate);
    const auto loopInPos = samplePosition (sample.loopIn, tempo, rate);
    const auto loopOutPos = samplePosition (sample.loopOut, tempo, rate);
    const auto fadePos = samplePosition (event.fadeOutTime, tempo, rate);

    // How much of the event reaches the track: it ends at the position of start + length, and
    // at the end of the track.
    const auto end = std::min (samplePosition (event.start + event.length, tempo, rate), trackLength);
    auto count = lengthPos;

    if (startPos + lengthPos > end)
        count = std::max<int64_t> (end - startPos, 0);

    if (count <= 0)
        return;

    // The resampled length of the file, and the passes that fill the event: the first plays the
    // file from its start, later ones (loops only) from loopIn, each up to the loop end.
    const auto resampledLength = clampPosition (std::floor ((double) frames * (rate / sample.fileRate)));
    const auto loopEnd = loopOutPos > 0 ? loopOutPos : resampledLength;
    const bool isLoop = sample.type == loopSample;

    // Later passes read below loopEnd, and they happen only when the first pass, which reads
    // [0, loopEnd), ends before the part that reaches the track: so the first pass bounds
    // everything that is needed.
    const auto firstPass = std::min (std::max<int64_t> (loopEnd, 0), lengthPos);
    const auto needed = std::min ({ resampledLength, firstPass, count });

    if (needed <= 0)
        return;

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (juce::File (sample.localPath)));

    if (reader == nullptr || reader->numChannels == 0)
        return;

    const auto fileChannels = std::min (channels, (int) reader->numChannels);

    // Read positions in the file: a ramp from 0 in steps of fileRate / rate (single precision),
    // and only as many frames of the file as those positions touch.
    const float step = (float) sample.fileRate / (float) rate;
    positions.resize ((size_t) needed);
    vectorRamp (positions.data(), (int32_t) needed, 0.0f, step);

    const auto lastPosition = (double) positions[(size_t) needed - 1];
    const auto touched = lastPosition < 0.0 ? 1 : (int64_t) std::min ((double) frames, std::floor (lastPosition) + 2.0);
    const auto tableLength = std::clamp<int64_t> (touched, 1, frames);

    readTable (*reader, fileChannels, tableLength);
    reader.reset();

    const auto gain = sampleGainFactor (sample);

    for (int c = 0; c < fileChannels; ++c)
    {
        resampled[c].resize ((size_t) needed);
        interpolateLinear (positions.data(), table[c].data(), tableLength, resampled[c].data(), needed);
        vectorMultiplyByConstant (resampled[c].data(), gain, resampled[c].data(), (int32_t) needed);
    }

    // The fade covers the event's last fadePos samples (all of it when it is shorter), counted
    // from the end of the whole event even when the track cuts the event short.
    const bool fades = fadePos > 0 && lengthPos > 0;
    const auto fadeStart = fades ? std::max<int64_t> (lengthPos - fadePos, 0) : count;
    const auto fadeCount = fades ? std::clamp<int64_t> (count - fadeStart, 0, std::min (fadePos, lengthPos)) : 0;

    if (fadeCount > 0)
        makeFade (fadePos, fadeCount);

    if (fadeCount > 0)
        faded.resize ((size_t) std::min (mixChunk, fadeCount));

    // Adds event samples [from, from + n), which are resampled samples [r, r + n), into the
    // track; the ones inside the fade are multiplied by it first.
    auto mix = [&] (int64_t from, int64_t r, int64_t n) {
        const auto plainEnd = std::clamp (fadeStart, from, from + n);

        for (int c = 0; c < fileChannels; ++c)
        {
            auto* dst = track.getChannel (c) + startPos;
            const auto* src = resampled[c].data();

            if (plainEnd > from)
                vectorAdd (dst + from, src + r, dst + from, (int32_t) (plainEnd - from));

            for (auto i = plainEnd; i < from + n; i += mixChunk)
            {
                const auto len = (int32_t) std::min (mixChunk, from + n - i);
                vectorMultiply (src + r + (i - from), fade.data() + (i - fadeStart), faded.data(), len);
                vectorAdd (dst + i, faded.data(), dst + i, len);
            }
        }
    };

    int64_t written = 0;

    for (int pass = 0;; ++pass)
    {
        const auto r = pass == 0 ? 0 : loopInPos;
        const auto n = std::min (std::max<int64_t> (loopEnd - r, 0), std::max<int64_t> (lengthPos - written, 0));
        const auto fromFile = std::min (n, std::max<int64_t> (resampledLength - r, 0));
        const auto reaching = std::min (fromFile, count - written);

        if (reaching > 0)
            mix (written, r, reaching);

        written += n;

        // Past the part that reaches the track, further passes change nothing.
        if (! isLoop || n == 0 || written >= lengthPos || written >= count)
            break;
    }
}

void EventRenderer::applyTailFade (Track& track, double tempo)
{
    if (! positiveAndFinite (tempo))
        return;

    const auto secondsPerBeat = 60.0 / tempo;
    const auto twoBeats = clampPosition (std::floor ((secondsPerBeat + secondsPerBeat) * track.getRate()));
    const auto length = (int64_t) std::min<uint64_t> (track.getLength(), (uint64_t) largestPosition);
    const auto n = std::min (twoBeats, length);

    if (n <= 0)
        return;

    makeFade (n, n);

    for (int64_t c = 0; c < track.getNumChannels(); ++c)
        if (auto* channel = track.getChannel (c))
            vectorMultiply (channel + (length - n), fade.data(), channel + (length - n), (int32_t) n);
}

} // namespace orlavo
