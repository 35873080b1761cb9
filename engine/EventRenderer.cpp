#include "engine/EventRenderer.h"

#include "engine/VectorOperations.h"
#include "media/SampleFileReader.h"
#include "model/NameTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <thread>
#include <unordered_map>

namespace orlavo
{

namespace
{
// A number for the samples a render leaves in a track, unique in the process.
uint64_t newContentsNumber() noexcept
{
    static std::atomic<uint64_t> last { 0 };
    return last.fetch_add (1, std::memory_order_relaxed) + 1;
}

constexpr int64_t largestPosition = std::numeric_limits<int32_t>::max();
constexpr int64_t readChunk = 1 << 16;
constexpr int64_t mixChunk = 4096;
// Frames of the track mixed at a time: two channels of it stay in a core's second-level cache.
constexpr int64_t mixBlock = 1 << 15;

// Hashes the fields of a footprint that differ between events, for finding identical ones.
struct FootprintHash
{
    size_t operator() (const EventFootprint& f) const noexcept
    {
        size_t h = std::hash<std::string> {}(f.sample.path);

        for (const auto v : { f.startPos, f.lengthPos, f.loopInPos, f.loopOutPos, f.fadePos, f.count,
                              static_cast<int64_t> (f.sample.gainBits), static_cast<int64_t> (f.isLoop) })
            h = h * 1000003u ^ std::hash<int64_t> {}(v);

        return h;
    }
};

// ln (10) / 20: one decibel of amplitude in nepers, as the gain conversion writes it.
constexpr double nepersPerDecibel = 0.11512925464970002;
// The offset of the gain's single-precision round trip.
constexpr float gainOffsetDecibels = 100.0f;
// The largest magnitude a decoded sample keeps once its gain is applied (+60 dB over full
// scale): far above any sound a file and its gain can mean, and low enough that no number of
// events mixed on one spot can add up to infinity. What lies beyond (a float file's infinities,
// huge values) is held at it, and a NaN becomes silence, so the track only ever holds finite
// samples. The output to the device and the export limit to full scale later.
constexpr float decodedSampleLimit = 1024.0f;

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
    const auto bounded = std::isnan (sample.gain) ? 0.0f : std::min (sample.gain, maxSampleGainDecibels);
    const float shifted = bounded + gainOffsetDecibels;
    const float decibels = shifted - gainOffsetDecibels;
    return (float) std::exp ((double) decibels * nepersPerDecibel);
}

//==============================================================================
struct EventRenderer::Plan
{
    const Sample* sample = nullptr;
    EventFootprint footprint; // the file's key and the positions below
    double rate = 0.0;
    int channels = 0; // the track's, at most maxSongChannels
    int64_t frames = 0; // the sample's length in frames
    int64_t startPos = 0; // where the event starts in the track
    int64_t lengthPos = 0; // the event's length
    int64_t loopInPos = 0; // where later passes of a loop start reading
    int64_t loopOutPos = 0; // the loop's end, 0 for the end of the file
    int64_t loopEnd = 0; // where every pass stops reading
    int64_t fadePos = 0; // the fade's length
    int64_t count = 0; // how much of the event reaches the track
    int64_t resampledLength = 0;
    int64_t needed = 0; // resampled samples that can reach the track
    bool isLoop = false;
};

struct EventRenderer::Memory
{
    bool valid = false; // the track holds the render of `events` below
    bool silent = true; // otherwise: the track is all zeros
    uint64_t length = 0;
    double rate = 0.0;
    int64_t channels = 0;
    double tempo = 0.0;
    std::vector<EventFootprint> events;
    uint64_t contents = 0; // the number of the samples the track holds (see TrackChange)
};

class EventRenderer::Decoder
{
public:
    Decoder() { formatManager.registerBasicFormats(); }

    // Reads the frames of the file that `needed` resampled samples touch and resamples them to
    // the rate with the sample's gain. nullptr when the file cannot be opened; throws
    // std::bad_alloc or std::length_error when the memory cannot be had.
    std::shared_ptr<DecodedSample> decode (const Sample& sample, double rate, int channels, int64_t needed)
    {
        auto file = openSampleFile (formatManager, juce::File (sample.localPath));
        auto& reader = file.reader;

        if (reader == nullptr || reader->numChannels == 0)
            return nullptr;

        auto out = std::make_shared<DecodedSample>();

        // Past the end of an MP3's sound lies the encoder's padding: the sound is all there is
        // to read, even when the sample's length counted the padding in.
        out->frames = (int64_t) std::min<uint64_t> (sample.length, (uint64_t) 1 << 62);

        if (file.withoutEncoderGap && (int64_t) reader->lengthInSamples < out->frames)
            out->frames = std::max<int64_t> ((int64_t) reader->lengthInSamples, 0);

        out->resampledLength = clampPosition (std::floor ((double) out->frames * (rate / sample.fileRate)));
        out->length = std::min (needed, out->resampledLength);
        out->channels = std::min (channels, (int) reader->numChannels);

        if (out->length <= 0)
        {
            out->length = 0;
            return out;
        }

        // Read positions in the file: a ramp from 0 in steps of fileRate / rate (single
        // precision), and only as many frames of the file as those positions touch: up to an
        // index n − 1 of at least floor (last position) + 1 that also stays above the last
        // position once rounded to a float, since interpolateLinear compares positions with n − 1
        // in single precision (past 2^24 frames, floor + 1 alone can round down onto the
        // position). Every position then reads what it would read from the whole file.
        const float step = (float) sample.fileRate / (float) rate;
        const auto gain = sampleGainFactor (sample);
        bool haveTable = false;

        // At equal rates the file's frames are the resampled samples (see copyableLength): they
        // are read straight into the entry, unless the file holds an infinity or a NaN.
        if (step == 1.0f && out->length <= copyLimit)
        {
            const auto tableLength = std::min (out->length + 1, out->frames);
            readTable (*reader, out->channels, tableLength, out->samples);

            const auto finite = std::all_of (out->samples, out->samples + out->channels, [&] (const std::vector<float>& channel)
                                             {
                                                 return copyableLength (channel.data(), tableLength, out->length) == out->length;
                                             });

            if (finite)
            {
                for (int c = 0; c < out->channels; ++c)
                {
                    out->samples[c].resize ((size_t) out->length);
                    vectorMultiplyByConstant (out->samples[c].data(), gain, out->samples[c].data(), (int32_t) out->length);
                    vectorLimit (out->samples[c].data(), decodedSampleLimit, (int32_t) out->length);
                }

                return out;
            }

            for (int c = 0; c < out->channels; ++c)
                std::swap (table[c], out->samples[c]);

            haveTable = true;
        }

        positions.resize ((size_t) out->length);
        vectorRamp (positions.data(), (int32_t) out->length, 0.0f, step);

        const auto last = positions[(size_t) out->length - 1];
        const auto lastPosition = last > 0.0f ? last : 0.0f; // also NaN
        const auto lastIndex = std::max (std::floor ((double) lastPosition) + 1.0,
                                         (double) std::nextafter (lastPosition, std::numeric_limits<float>::infinity()));
        const auto tableLength = (int64_t) std::clamp (lastIndex + 1.0, 1.0, (double) out->frames);

        if (! haveTable)
            readTable (*reader, out->channels, tableLength, table);

        reader.reset();

        for (int c = 0; c < out->channels; ++c)
        {
            auto& resampled = out->samples[c];
            resampled.resize ((size_t) out->length);
            const auto copied = step == 1.0f ? copyableLength (table[c].data(), tableLength, out->length) : 0;

            std::memcpy (resampled.data(), table[c].data(), (size_t) copied * sizeof (float));
            interpolateLinear (positions.data() + copied, table[c].data(), tableLength, resampled.data() + copied,
                               out->length - copied);
            vectorMultiplyByConstant (resampled.data(), gain, resampled.data(), (int32_t) out->length);
            vectorLimit (resampled.data(), decodedSampleLimit, (int32_t) out->length);
        }

        return out;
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
    // At equal rates the read positions are the whole numbers 0, 1, 2, ..., exact in single
    // precision below 2^24, and interpolation at a whole position k gives table[k] (plus a
    // zero, which can only turn a −0 into +0 and so changes no sum the track holds). The copy
    // stops at 2^24 and does not start when the table holds an infinity or a NaN, where the zero
    // weight of the neighbour would not be zero.
    static int64_t copyableLength (const float* values, int64_t tableLength, int64_t wanted) noexcept
    {
        for (int64_t i = 0; i < tableLength; ++i)
            if (! std::isfinite (values[i]))
                return 0;

        return std::min<int64_t> (wanted, copyLimit);
    }

    static constexpr int64_t copyLimit = (int64_t) 1 << 24;

    // Reads the first frameCount frames of the file into into[0 .. channels), scaling integer
    // data by 2^−31. Frames the read does not deliver stay 0.
    void readTable (juce::AudioFormatReader& reader, int channels, int64_t frameCount, std::vector<float>* into)
    {
        const auto chunk = std::min (readChunk, frameCount);
        int* destinations[maxSongChannels] {};

        for (int c = 0; c < channels; ++c)
        {
            into[c].assign ((size_t) frameCount, 0.0f);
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
                auto* dst = into[c].data() + done;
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
EventRenderer::EventRenderer (std::shared_ptr<DecodedSampleCache> cacheToUse)
    : cache (cacheToUse != nullptr ? std::move (cacheToUse) : std::make_shared<DecodedSampleCache>()),
      decoder (std::make_unique<Decoder>()),
      memory (std::make_unique<Memory>())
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
    std::vector<float>().swap (fade);
    std::vector<float>().swap (faded);
}

void EventRenderer::forgetTrack (bool silent) noexcept
{
    memory->valid = false;
    memory->silent = silent;
    memory->events.clear();
}

void EventRenderer::takeOver (EventRenderer& other) noexcept
{
    std::swap (memory, other.memory);
    other.forgetTrack (false);
}

bool EventRenderer::makePlan (const Track& track, const ScoreEvent& event, double tempo, Plan& plan, FileStamps& stamps)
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

    if (! sizePlan (plan, plan.frames))
        return false;

    // What decides the event's samples: the file as it is on disk now, and the positions. The
    // file is looked at once per render, however many events play it.
    auto [stamp, isNew] = stamps.try_emplace (&sample);

    if (isNew)
    {
        const juce::File file (sample.localPath);
        stamp->second = { file.getSize(), file.getLastModificationTime().toMilliseconds() };
    }

    auto& key = plan.footprint.sample;
    key.path = sample.localPath;
    key.fileSize = stamp->second.first;
    key.modified = stamp->second.second;
    key.sampleLength = sample.length;
    key.fileRate = sample.fileRate;
    const auto gain = sampleGainFactor (sample);
    std::memcpy (&key.gainBits, &gain, sizeof (gain));
    key.rate = plan.rate;
    key.channels = plan.channels;

    auto& footprint = plan.footprint;
    footprint.isLoop = plan.isLoop;
    footprint.startPos = plan.startPos;
    footprint.lengthPos = plan.lengthPos;
    footprint.loopInPos = plan.loopInPos;
    footprint.loopOutPos = plan.loopOutPos;
    footprint.fadePos = plan.fadePos;
    footprint.count = plan.count;
    return true;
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

void EventRenderer::mixWindow (Track& track, const Plan& eventPlan, const DecodedSample& decoded, int64_t from, int64_t to, float copies)
{
    // The decoded file may be shorter than the sample's length says (an MP3's padding).
    Plan resized;
    const auto* chosen = &eventPlan;

    if (decoded.frames != eventPlan.frames)
    {
        resized = eventPlan;

        if (! sizePlan (resized, decoded.frames))
            return;

        chosen = &resized;
    }

    const auto& plan = *chosen;

    // [lo, hi): the event's own positions that fall in the window.
    const auto lo = std::max<int64_t> (from - plan.startPos, 0);
    const auto hi = std::min<int64_t> (to - plan.startPos, plan.count);

    if (hi <= lo || decoded.channels <= 0)
        return;

    // The fade covers the event's last fadePos samples (all of it when it is shorter), counted
    // from the end of the whole event even when the track cuts the event short.
    const bool fades = plan.fadePos > 0 && plan.lengthPos > 0;
    const auto fadeStart = fades ? std::max<int64_t> (plan.lengthPos - plan.fadePos, 0) : plan.count;
    const auto fadeCount = fades ? std::clamp<int64_t> (hi - fadeStart, 0, std::min (plan.fadePos, plan.lengthPos)) : 0;

    if (fadeCount > 0)
        makeFade (plan.fadePos, fadeCount);

    // A single event is added as it is, so that a list without copies mixes exactly as before;
    // copies go through the working buffer, scaled by their count.
    const auto single = copies == 1.0f;

    if (fadeCount > 0 || ! single)
        faded.resize ((size_t) std::min (mixChunk, std::max (fadeCount, single ? int64_t { 0 } : hi - lo)));

    // Adds event samples [start, start + n), which are resampled samples [r, r + n), into the
    // track, as far as they fall in [lo, hi); the ones inside the fade are multiplied by it first.
    auto add = [&] (int64_t start, int64_t r, int64_t n)
    {
        const auto first = std::max (start, lo);
        const auto last = std::min (start + n, hi);

        if (last <= first)
            return;

        r += first - start;
        const auto plainEnd = std::clamp (fadeStart, first, last);
        mixedSamples += (last - first) * decoded.channels;

        for (int c = 0; c < decoded.channels; ++c)
        {
            auto* dst = track.getChannel (c) + plan.startPos;
            const auto* src = decoded.samples[c].data();

            if (plainEnd > first && single)
                vectorAdd (dst + first, src + r, dst + first, (int32_t) (plainEnd - first));

            for (auto i = first; i < plainEnd && ! single; i += mixChunk)
            {
                const auto len = (int32_t) std::min (mixChunk, plainEnd - i);
                vectorMultiplyByConstant (src + r + (i - first), copies, faded.data(), len);
                vectorAdd (dst + i, faded.data(), dst + i, len);
            }

            for (auto i = plainEnd; i < last; i += mixChunk)
            {
                const auto len = (int32_t) std::min (mixChunk, last - i);
                vectorMultiply (src + r + (i - first), fade.data() + (i - fadeStart), faded.data(), len);

                if (! single)
                    vectorMultiplyByConstant (faded.data(), copies, faded.data(), len);

                vectorAdd (dst + i, faded.data(), dst + i, len);
            }
        }
    };

    int64_t written = 0;

    for (int64_t pass = 0;; ++pass)
    {
        const auto r = pass == 0 ? 0 : plan.loopInPos;
        const auto n = std::min (std::max<int64_t> (plan.loopEnd - r, 0), std::max<int64_t> (plan.lengthPos - written, 0));
        const auto fromFile = std::min (n, std::max<int64_t> (plan.resampledLength - r, 0));
        const auto reaching = std::min (fromFile, plan.count - written);

        if (reaching > 0 && written + reaching > lo)
            add (written, r, reaching);

        written += n;

        // Past the part of the window, further passes change nothing.
        if (! plan.isLoop || n == 0 || written >= plan.lengthPos || written >= hi)
            break;

        // Every later pass is as long as the loop until the event's end cuts one short: the
        // passes that end before the window are skipped in one step.
        const auto period = plan.loopEnd - plan.loopInPos;

        if (period > 0 && lo - written >= period)
        {
            const auto skipped = std::min ((lo - written) / period, (plan.lengthPos - written) / period);
            written += skipped * period;
        }
    }
}

bool EventRenderer::mixPlans (Track& track, const std::vector<Plan>& plans, const std::vector<TrackSpan>& spans)
{
    // The plans that touch a span, and one decoding job per sample file among them, in the
    // order of first use, each for the most any of its events needs.
    struct Job
    {
        const Sample* sample = nullptr;
        const DecodedSampleCache::Key* key = nullptr;
        int64_t needed = 0;
        std::shared_ptr<const DecodedSample> decoded;
        bool ready = false;
        bool failed = false; // for want of memory
    };

    auto touches = [&] (const Plan& plan)
    {
        const auto first = plan.startPos, last = plan.startPos + plan.count;
        return std::any_of (spans.begin(), spans.end(), [&] (const TrackSpan& s)
                            {
                                return s.first < last && first < s.second;
                            });
    };

    // One entry per distinct event, at the place of its first copy: identical events (the same
    // file, gain, positions, length and fade) add the same samples, so they are mixed once with
    // their count as a factor. However many copies pile up on one beat, the mix costs one.
    struct Work
    {
        const Plan* plan = nullptr;
        size_t job = 0;
        float copies = 1.0f;
    };

    std::vector<Job> jobs;
    std::vector<Work> work;
    std::unordered_map<EventFootprint, size_t, FootprintHash> firstCopy;

    for (const auto& plan : plans)
    {
        if (! touches (plan))
            continue;

        if (const auto [found, isNew] = firstCopy.emplace (plan.footprint, work.size()); ! isNew)
        {
            work[found->second].copies += 1.0f;
            continue;
        }

        const auto same = std::find_if (jobs.begin(), jobs.end(), [&] (const Job& j)
                                        {
                                            return *j.key == plan.footprint.sample;
                                        });
        const auto index = (size_t) (same - jobs.begin());

        if (same == jobs.end())
            jobs.push_back ({ plan.sample, &plan.footprint.sample, plan.needed, nullptr, false, false });
        else
            same->needed = std::max (same->needed, plan.needed);

        work.push_back ({ &plan, index });
    }

    // What the cache holds needs no decoding; the rest is decoded in the order the mixing
    // below first needs it (by the earliest track position its events touch).
    std::vector<int64_t> firstTouch (jobs.size(), std::numeric_limits<int64_t>::max());

    for (const auto& [plan, index, copies] : work)
        for (const auto& span : spans)
            if (span.first < plan->startPos + plan->count && plan->startPos < span.second)
                firstTouch[index] = std::min (firstTouch[index], std::max (span.first, plan->startPos));

    std::vector<size_t> toDecode;

    for (size_t i = 0; i < jobs.size(); ++i)
    {
        jobs[i].decoded = cache->find (*jobs[i].key, jobs[i].needed);
        jobs[i].ready = jobs[i].decoded != nullptr;

        if (! jobs[i].ready)
            toDecode.push_back (i);
    }

    std::stable_sort (toDecode.begin(), toDecode.end(), [&] (size_t a, size_t b)
                      {
                          return firstTouch[a] < firstTouch[b];
                      });

    auto decodeJob = [this] (Decoder& with, Job& job)
    {
        try
        {
            job.decoded = with.decode (*job.sample, job.key->rate, job.key->channels, job.needed);

            if (job.decoded != nullptr)
                cache->insert (*job.key, job.decoded);
        }
        catch (...)
        {
            job.decoded = nullptr;
            job.failed = true;
        }
    };

    // Workers decode the missing files in order of first use while this thread mixes; this
    // thread decodes a file itself when no worker has taken it yet, so it never waits for a
    // worker that could not start.
    std::mutex lock;
    std::condition_variable changed;
    size_t nextToDecode = 0;
    bool stopping = false;
    std::vector<std::thread> threads;

    auto workerLoop = [&]
    {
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
                const std::lock_guard<std::mutex> guard (lock);

                if (stopping || nextToDecode >= toDecode.size())
                    return;

                index = toDecode[nextToDecode++];
            }

            decodeJob (*own, jobs[index]);
            {
                const std::lock_guard<std::mutex> guard (lock);
                jobs[index].ready = true;
            }
            changed.notify_all();
        }
    };

    const auto workers = std::min (workerCount(), (int) toDecode.size() - 1);

    try
    {
        for (int i = 0; i < workers; ++i)
            threads.emplace_back (workerLoop);
    }
    catch (...)
    {
        // Fewer workers: this thread decodes what they do not take.
    }

    auto stopWorkers = [&]
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }

        changed.notify_all();

        for (auto& thread : threads)
            thread.join();
    };

    // Waits until the job is decoded, decoding it here when no worker has taken it.
    auto ready = [&] (size_t index) -> Job&
    {
        auto& job = jobs[index];
        bool mine = false;
        {
            std::unique_lock<std::mutex> guard (lock);

            if (! job.ready)
            {
                const auto queued = std::find (toDecode.begin() + (std::ptrdiff_t) nextToDecode, toDecode.end(), index);

                if (queued != toDecode.end())
                {
                    std::iter_swap (queued, toDecode.begin() + (std::ptrdiff_t) nextToDecode);
                    ++nextToDecode;
                    mine = true;
                }
                else
                {
                    changed.wait (guard, [&]
                                  {
                                      return job.ready;
                                  });
                }
            }
        }

        if (mine)
        {
            decodeJob (*decoder, job);
            const std::lock_guard<std::mutex> guard (lock);
            job.ready = true;
        }

        return job;
    };

    // The entries by start: the blocks below go forward through the track (the spans are sorted),
    // so each block takes on the events that start in it and drops those that have ended,
    // rather than looking at every event of the piece.
    std::vector<size_t> byStart (work.size());
    std::iota (byStart.begin(), byStart.end(), size_t { 0 });
    std::stable_sort (byStart.begin(), byStart.end(), [&work] (size_t a, size_t b)
                      {
                          return work[a].plan->startPos < work[b].plan->startPos;
                      });
    size_t nextToStart = 0;
    std::vector<size_t> sounding; // entries that may reach the block, in list order

    // Block by block, every event of the block in list order: the block of the track stays in
    // the processor's cache while all its events are added.
    try
    {
        for (const auto& span : spans)
        {
            for (auto from = span.first; from < span.second; from += mixBlock)
            {
                const auto to = std::min (from + mixBlock, span.second);
                const auto started = sounding.size();

                while (nextToStart < byStart.size() && work[byStart[nextToStart]].plan->startPos < to)
                    sounding.push_back (byStart[nextToStart++]);

                std::sort (sounding.begin() + (std::ptrdiff_t) started, sounding.end());
                std::inplace_merge (sounding.begin(), sounding.begin() + (std::ptrdiff_t) started, sounding.end());

                const auto ended = [&work, from] (size_t entry)
                {
                    return work[entry].plan->startPos + work[entry].plan->count <= from;
                };
                sounding.erase (std::remove_if (sounding.begin(), sounding.end(), ended), sounding.end());

                for (const auto entry : sounding)
                {
                    const auto& [plan, index, copies] = work[entry];

                    if (plan->startPos >= to || plan->startPos + plan->count <= from)
                        continue;

                    const auto& job = ready (index);

                    if (job.decoded != nullptr)
                        mixWindow (track, *plan, *job.decoded, from, to, copies);
                }
            }
        }
    }
    catch (...)
    {
        stopWorkers();
        throw;
    }

    stopWorkers();

    return std::none_of (jobs.begin(), jobs.end(), [] (const Job& job)
                         {
                             return job.failed;
                         });
}

void EventRenderer::renderEvent (Track& track, const ScoreEvent& event, double tempo)
{
    renderEvents (track, { &event }, tempo);
}

void EventRenderer::renderEvents (Track& track, const std::vector<const ScoreEvent*>& events, double tempo)
{
    std::vector<Plan> plans;
    plans.reserve (events.size());
    FileStamps stamps;

    for (const auto* event : events)
    {
        Plan plan;

        if (event != nullptr && makePlan (track, *event, tempo, plan, stamps))
            plans.push_back (std::move (plan));
    }

    const auto length = (int64_t) std::min<uint64_t> (track.getLength(), (uint64_t) largestPosition);
    mixPlans (track, plans, { { 0, length } });

    // Someone else's events are in the track now.
    forgetTrack (false);
}

void EventRenderer::renderPiece (Track& track, const std::vector<const ScoreEvent*>& events, double tempo)
{
    const auto length = (int64_t) std::min<uint64_t> (track.getLength(), (uint64_t) largestPosition);
    std::vector<Plan> plans;
    plans.reserve (events.size());
    FileStamps stamps;

    for (const auto* event : events)
    {
        Plan plan;

        if (event != nullptr && makePlan (track, *event, tempo, plan, stamps))
            plans.push_back (std::move (plan));
    }

    std::vector<EventFootprint> footprints;
    footprints.reserve (plans.size());

    for (const auto& plan : plans)
        footprints.push_back (plan.footprint);

    const auto same = memory->valid && memory->length == track.getLength() && memory->rate == track.getRate()
                      && memory->channels == track.getNumChannels() && memory->tempo == tempo;

    std::vector<TrackSpan> spans;

    if (same)
        spans = changedSpans (memory->events, footprints, length);
    else if (length > 0)
        spans = { { 0, length } };

    const auto before = same ? memory->contents : 0;

    // Nothing the track holds is known from here on until the render is complete.
    const auto silent = ! same && memory->silent;
    forgetTrack (false);

    if (! silent)
        for (int64_t c = 0; c < track.getNumChannels(); ++c)
            if (auto* channel = track.getChannel (c))
                for (const auto& span : spans)
                    std::memset (channel + span.first, 0, (size_t) (span.second - span.first) * sizeof (float));

    const auto complete = mixPlans (track, plans, spans);

    for (const auto& span : spans)
        applyTailFade (track, tempo, span.first, span.second);

    lastChange.before = before;
    lastChange.after = newContentsNumber();
    lastChange.spans = std::move (spans);

    if (! complete)
        return;

    memory->valid = true;
    memory->length = track.getLength();
    memory->rate = track.getRate();
    memory->channels = track.getNumChannels();
    memory->tempo = tempo;
    memory->events = std::move (footprints);
    memory->contents = lastChange.after;
}

void EventRenderer::applyTailFade (Track& track, double tempo)
{
    applyTailFade (track, tempo, 0, (int64_t) std::min<uint64_t> (track.getLength(), (uint64_t) largestPosition));
}

void EventRenderer::applyTailFade (Track& track, double tempo, int64_t from, int64_t to)
{
    if (! positiveAndFinite (tempo))
        return;

    const auto secondsPerBeat = 60.0 / tempo;
    const auto twoBeats = clampPosition (std::floor ((secondsPerBeat + secondsPerBeat) * track.getRate()));
    const auto length = (int64_t) std::min<uint64_t> (track.getLength(), (uint64_t) largestPosition);
    const auto n = std::min (twoBeats, length);
    const auto start = length - n;
    from = std::max (from, start);
    to = std::min (to, length);

    if (n <= 0 || to <= from)
        return;

    makeFade (n, to - start);

    for (int64_t c = 0; c < track.getNumChannels(); ++c)
        if (auto* channel = track.getChannel (c))
            vectorMultiply (channel + from, fade.data() + (from - start), channel + from, (int32_t) (to - from));
}

} // namespace orlavo
