#include "engine/EventRenderer.h"

#include "engine/SampleFileReader.h"
#include "engine/VectorOperations.h"
#include "model/NameTables.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace orlavo
{

namespace
{
    constexpr int64_t largestPosition = std::numeric_limits<int32_t>::max();
    constexpr int64_t readChunk = 1 << 16;
    constexpr int64_t mixChunk = 4096;

    // ln (10) / 20: one decibel of amplitude in nepers, as the gain conversion writes it.
    constexpr double nepersPerDecibel = 0.11512925464970002;
    // The offset of the gain's single-precision round trip.
    constexpr float gainOffsetDecibels = 100.0f;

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

    // Worker threads for renderEvents: one fewer than the cores, at most 4, none on one core.
    int workerCount() noexcept
    {
        const auto cores = (int) std::thread::hardware_concurrency();
        return std::clamp (cores - 1, 0, 4);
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

    // Decibels to a factor through e^(dB × ln (10) / 20). The gain first takes a round trip
    // through single precision offset by 100 dB, which rounds it to the float grid near 100
    // (steps of about 8e-6 dB); both that rounding and this 16-digit value of ln (10) / 20 (not
    // the closest double) are how gains have always been computed, kept so that every saved
    // gain sounds bit for bit as it did.
    const float shifted = sample.gain + gainOffsetDecibels;
    const float decibels = shifted - gainOffsetDecibels;
    return (float) std::exp ((double) decibels * nepersPerDecibel);
}

//==============================================================================
struct EventRenderer::Plan
{
    const Sample* sample = nullptr;
    double rate = 0.0;
    int channels = 0;         // the track's, at most maxSongChannels
    int64_t frames = 0;       // the sample's length in frames
    int64_t startPos = 0;     // where the event starts in the track
    int64_t lengthPos = 0;    // the event's length
    int64_t loopInPos = 0;    // where later passes of a loop start reading
    int64_t loopOutPos = 0;   // the loop's end, 0 for the end of the file
    int64_t loopEnd = 0;      // where every pass stops reading
    int64_t fadePos = 0;      // the fade's length
    int64_t count = 0;        // how much of the event reaches the track
    int64_t resampledLength = 0;
    int64_t needed = 0;       // resampled samples that can reach the track
    bool isLoop = false;
};

struct EventRenderer::Decoded
{
    Plan plan; // the event's plan, sized to the file's sound
    int channels = 0;
    std::vector<float> resampled[maxSongChannels];
};

class EventRenderer::Decoder
{
public:
    Decoder() { formatManager.registerBasicFormats(); }

    // Reads the frames of the file that the plan's positions touch and resamples them to the
    // track's rate with its gain. False, leaving nothing to mix, when the file cannot be opened
    // or the memory cannot be had.
    bool decode (const Plan& plan, Decoded& out)
    {
        out.channels = 0;

        try
        {
            return decodeOrThrow (plan, out);
        }
        catch (const std::bad_alloc&)
        {
        }
        catch (const std::length_error&)
        {
        }

        out.channels = 0;
        return false;
    }

    void releaseBuffers()
    {
        for (auto& buffer : table)
            std::vector<float>().swap (buffer);

        for (auto& buffer : readBuffer)
            std::vector<int>().swap (buffer);

        std::vector<float>().swap (positions);
    }

    juce::AudioFormatManager formatManager;

private:
    bool decodeOrThrow (const Plan& eventPlan, Decoded& out)
    {
        const auto& sample = *eventPlan.sample;
        auto file = openSampleFile (formatManager, juce::File (sample.localPath));
        auto& reader = file.reader;

        if (reader == nullptr || reader->numChannels == 0)
            return false;

        // Past the end of an MP3's sound lies the encoder's padding: the sound is all there is
        // to read, even when the sample's length counted the padding in.
        out.plan = eventPlan;
        auto& plan = out.plan;

        if (file.withoutEncoderGap && (int64_t) reader->lengthInSamples < plan.frames
            && ! sizePlan (plan, std::max<int64_t> ((int64_t) reader->lengthInSamples, 0)))
            return false;

        const auto fileChannels = std::min (plan.channels, (int) reader->numChannels);

        // Read positions in the file: a ramp from 0 in steps of fileRate / rate (single
        // precision), and only as many frames of the file as those positions touch: up to an
        // index n − 1 of at least floor (last position) + 1 that also stays above the last
        // position once rounded to a float, since interpolateLinear compares positions with n − 1
        // in single precision (past 2^24 frames, floor + 1 alone can round down onto the
        // position). Every position then reads what it would read from the whole file.
        const float step = (float) sample.fileRate / (float) plan.rate;
        positions.resize ((size_t) plan.needed);
        vectorRamp (positions.data(), (int32_t) plan.needed, 0.0f, step);

        const auto last = positions[(size_t) plan.needed - 1];
        const auto lastPosition = last > 0.0f ? last : 0.0f; // also NaN
        const auto lastIndex = std::max (std::floor ((double) lastPosition) + 1.0,
                                         (double) std::nextafter (lastPosition, std::numeric_limits<float>::infinity()));
        const auto tableLength = (int64_t) std::clamp (lastIndex + 1.0, 1.0, (double) plan.frames);

        readTable (*reader, fileChannels, tableLength);
        reader.reset();

        const auto gain = sampleGainFactor (sample);

        for (int c = 0; c < fileChannels; ++c)
        {
            out.resampled[c].resize ((size_t) plan.needed);
            interpolateLinear (positions.data(), table[c].data(), tableLength, out.resampled[c].data(), plan.needed);
            vectorMultiplyByConstant (out.resampled[c].data(), gain, out.resampled[c].data(), (int32_t) plan.needed);
        }

        out.channels = fileChannels;
        return true;
    }

    // Reads the first frameCount frames of the file into table[0 .. channels), scaling integer
    // data by 2^−31. Frames the read does not deliver stay 0.
    void readTable (juce::AudioFormatReader& reader, int channels, int64_t frameCount)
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

    std::vector<float> table[maxSongChannels];
    std::vector<int> readBuffer[maxSongChannels];
    std::vector<float> positions;
};

//==============================================================================
EventRenderer::EventRenderer()
    : decoder (std::make_unique<Decoder>())
    , current (std::make_unique<Decoded>())
{
}

EventRenderer::~EventRenderer() = default;

juce::AudioFormatManager& EventRenderer::getFormatManager() noexcept
{
    return decoder->formatManager;
}

void EventRenderer::releaseBuffers()
{
    decoder->releaseBuffers();

    for (auto& buffer : current->resampled)
        std::vector<float>().swap (buffer);

    std::vector<float>().swap (fade);
    std::vector<float>().swap (faded);
}

bool EventRenderer::makePlan (const Track& track, const ScoreEvent& event, double tempo, Plan& plan)
{
    if (event.sample == nullptr)
        return false;

    const auto& sample = *event.sample;
    plan.sample = &sample;
    plan.rate = track.getRate();
    plan.channels = (int) std::min (track.getNumChannels(), maxSongChannels);
    const auto trackLength = (int64_t) std::min<uint64_t> (track.getLength(), (uint64_t) largestPosition);

    // A sample without data renders nothing: no file, no frames or no rate to resample from.
    // (Capped at 2^62 frames, far beyond any file, so that it converts to and from double exactly.)
    plan.frames = (int64_t) std::min<uint64_t> (sample.length, (uint64_t) 1 << 62);

    if (trackLength == 0 || plan.channels <= 0 || plan.frames == 0 || ! positiveAndFinite (sample.fileRate)
        || ! positiveAndFinite (tempo) || ! juce::File::isAbsolutePath (sample.localPath))
        return false;

    plan.startPos = samplePosition (event.start, tempo, plan.rate);
    plan.lengthPos = samplePosition (event.length, tempo, plan.rate);
    plan.loopInPos = samplePosition (sample.loopIn, tempo, plan.rate);
    plan.fadePos = samplePosition (event.fadeOutTime, tempo, plan.rate);

    // How much of the event reaches the track: it ends at the position of start + length, and
    // at the end of the track.
    const auto end = std::min (samplePosition (event.start + event.length, tempo, plan.rate), trackLength);
    plan.count = plan.lengthPos;

    if (plan.startPos + plan.lengthPos > end)
        plan.count = std::max<int64_t> (end - plan.startPos, 0);

    plan.loopOutPos = samplePosition (sample.loopOut, tempo, plan.rate);
    plan.isLoop = sample.type == loopSample;
    return sizePlan (plan, plan.frames);
}

bool EventRenderer::sizePlan (Plan& plan, int64_t frames)
{
    // The resampled length of the file, and the passes that fill the event: the first plays the
    // file from its start, later ones (loops only) from loopIn, each up to the loop end.
    plan.frames = frames;
    plan.resampledLength = clampPosition (std::floor ((double) plan.frames * (plan.rate / plan.sample->fileRate)));
    plan.loopEnd = plan.loopOutPos > 0 ? plan.loopOutPos : plan.resampledLength;

    // Later passes read below loopEnd, and they happen only when the first pass, which reads
    // [0, loopEnd), ends before the part that reaches the track: so the first pass bounds
    // everything that is needed.
    const auto firstPass = std::min (std::max<int64_t> (plan.loopEnd, 0), plan.lengthPos);
    plan.needed = std::min ({ plan.resampledLength, firstPass, plan.count });
    return plan.needed > 0;
}

void EventRenderer::makeFade (int64_t fadeLength, int64_t count)
{
    fade.resize ((size_t) count);
    const float slope = -1.0f / (float) fadeLength;
    vectorRamp (fade.data(), (int32_t) count, 1.0f, slope);
    vectorMultiply (fade.data(), fade.data(), fade.data(), (int32_t) count);
}

void EventRenderer::mix (Track& track, const Plan& plan, const Decoded& decoded)
{
    // The fade covers the event's last fadePos samples (all of it when it is shorter), counted
    // from the end of the whole event even when the track cuts the event short.
    const bool fades = plan.fadePos > 0 && plan.lengthPos > 0;
    const auto fadeStart = fades ? std::max<int64_t> (plan.lengthPos - plan.fadePos, 0) : plan.count;
    const auto fadeCount = fades ? std::clamp<int64_t> (plan.count - fadeStart, 0, std::min (plan.fadePos, plan.lengthPos)) : 0;

    if (fadeCount > 0)
    {
        makeFade (plan.fadePos, fadeCount);
        faded.resize ((size_t) std::min (mixChunk, fadeCount));
    }

    // Adds event samples [from, from + n), which are resampled samples [r, r + n), into the
    // track; the ones inside the fade are multiplied by it first.
    auto add = [&] (int64_t from, int64_t r, int64_t n) {
        const auto plainEnd = std::clamp (fadeStart, from, from + n);

        for (int c = 0; c < decoded.channels; ++c)
        {
            auto* dst = track.getChannel (c) + plan.startPos;
            const auto* src = decoded.resampled[c].data();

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
        const auto r = pass == 0 ? 0 : plan.loopInPos;
        const auto n = std::min (std::max<int64_t> (plan.loopEnd - r, 0), std::max<int64_t> (plan.lengthPos - written, 0));
        const auto fromFile = std::min (n, std::max<int64_t> (plan.resampledLength - r, 0));
        const auto reaching = std::min (fromFile, plan.count - written);

        if (reaching > 0)
            add (written, r, reaching);

        written += n;

        // Past the part that reaches the track, further passes change nothing.
        if (! plan.isLoop || n == 0 || written >= plan.lengthPos || written >= plan.count)
            break;
    }
}

void EventRenderer::renderEvent (Track& track, const ScoreEvent& event, double tempo)
{
    Plan plan;

    if (makePlan (track, event, tempo, plan) && decoder->decode (plan, *current))
        mix (track, current->plan, *current);
}

void EventRenderer::renderEvents (Track& track, const std::vector<const ScoreEvent*>& events, double tempo)
{
    std::vector<Plan> plans;
    plans.reserve (events.size());

    for (const auto* event : events)
    {
        Plan plan;

        if (event != nullptr && makePlan (track, *event, tempo, plan))
            plans.push_back (plan);
    }

    const auto workers = std::min (workerCount(), (int) plans.size() - 1);

    if (workers <= 0)
    {
        for (const auto& plan : plans)
            if (decoder->decode (plan, *current))
                mix (track, current->plan, *current);

        return;
    }

    // Workers decode events in list order, at most `window` ahead of the mixing; the calling
    // thread mixes each as soon as it is ready, and decodes an event itself when no worker has
    // taken it (so it never waits for a worker that could not start). A worker that has taken
    // an event always marks it ready, failed or not.
    struct Slot
    {
        std::unique_ptr<Decoded> decoded;
        bool ready = false;
        bool ok = false;
    };

    const auto total = plans.size();
    const auto window = (size_t) workers * 2;
    std::vector<Slot> slots (total);
    std::mutex lock;
    std::condition_variable changed;
    size_t nextToDecode = 0;
    size_t mixed = 0;

    auto work = [&] {
        std::unique_ptr<Decoder> own;

        try
        {
            own = std::make_unique<Decoder>();
        }
        catch (...)
        {
            return;
        }

        for (;;)
        {
            size_t index = 0;
            {
                std::unique_lock<std::mutex> guard (lock);
                changed.wait (guard, [&] { return nextToDecode >= total || nextToDecode < mixed + window; });

                if (nextToDecode >= total)
                    return;

                index = nextToDecode++;
            }

            std::unique_ptr<Decoded> decoded;
            bool ok = false;

            try
            {
                decoded = std::make_unique<Decoded>();
                ok = own->decode (plans[index], *decoded);
            }
            catch (...)
            {
                ok = false;
            }

            {
                const std::lock_guard<std::mutex> guard (lock);
                slots[index].decoded = std::move (decoded);
                slots[index].ok = ok;
                slots[index].ready = true;
            }

            changed.notify_all();
        }
    };

    std::vector<std::thread> threads;

    auto stopWorkers = [&] {
        {
            const std::lock_guard<std::mutex> guard (lock);
            nextToDecode = total;
        }

        changed.notify_all();

        for (auto& thread : threads)
            thread.join();
    };

    // Whatever stops a worker from starting (no thread, no memory) leaves fewer workers, never
    // an exception past the ones already running: the calling thread decodes what they do not
    // take.
    try
    {
        threads.reserve ((size_t) workers);

        for (int i = 0; i < workers; ++i)
            threads.emplace_back (work);
    }
    catch (...)
    {
    }

    try
    {
        for (size_t index = 0; index < total; ++index)
        {
            std::unique_ptr<Decoded> decoded;
            bool mine = false;
            bool ok = false;
            {
                std::unique_lock<std::mutex> guard (lock);

                if (nextToDecode <= index)
                {
                    nextToDecode = index + 1;
                    mine = true;
                }
                else
                {
                    changed.wait (guard, [&] { return slots[index].ready; });
                    decoded = std::move (slots[index].decoded);
                    ok = slots[index].ok;
                }
            }

            if (mine)
            {
                if (decoder->decode (plans[index], *current))
                    mix (track, current->plan, *current);
            }
            else if (ok)
            {
                mix (track, decoded->plan, *decoded);
            }

            decoded.reset();
            {
                const std::lock_guard<std::mutex> guard (lock);
                mixed = index + 1;
            }

            changed.notify_all();
        }
    }
    catch (...)
    {
        stopWorkers();
        throw;
    }

    stopWorkers();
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
