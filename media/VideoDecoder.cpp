/*
 * Decodes the pictures of one video stream from a local file with FFmpeg and turns them into JUCE
 * images. open checks the file, feeds it to FFmpeg through a custom I/O context backed by a
 * juce::FileInputStream, refuses demuxers outside a fixed list, opens the decoder and decodes the
 * first frame. readNextFrame pulls frames through the send/receive loop. seek moves the demuxer to
 * a keyframe and decodes forward, keeping the last frame at or before the target and stashing the
 * next one for the following read. convertFrame scales the current frame to BGRA with a cached
 * scaler and keeps a reference to it, so convertLastFrame can draw it again.
 */
#include "media/VideoDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace orlavo
{

namespace
{
// Demuxers a file may be read with. Everything else is refused before it parses a byte: among
// them playlists and concatenation lists that open further files or network addresses, and
// demuxers that take any text for a picture.
constexpr const char* acceptedFormats[] = {
    "mov,mp4,m4a,3gp,3g2,mj2", "avi", "matroska,webm", "mpeg", "mpegts", "flv", "asf", "ogg",
    "wav", "mp3", "flac", "aiff"
};

// The demuxer's whole comma-separated name must match an entry exactly, so a name listing the same
// formats in another order is refused; a null format is refused too.
bool isAcceptedFormat (const AVInputFormat* format)
{
    if (format == nullptr || format->name == nullptr)
        return false;

    return std::any_of (std::begin (acceptedFormats), std::end (acceptedFormats),
                        [format] (const char* name)
                        {
                            return std::strcmp (format->name, name) == 0;
                        });
}

// Size of the buffer handed to the custom I/O context; FFmpeg asks readPacket for at most this
// many bytes at a time.
constexpr int ioBufferSize = 1 << 16;

// So many undecodable pictures in a row end the stream.
constexpr int maxFailuresInARow = 64;

// Decoding threads chosen for pictures up to 1080p.
constexpr int threadsUpTo1080p = 2;

// Larger pictures are refused rather than given images of hundreds of megabytes.
constexpr int maxDimension = 8192;

// Differences in time below this count as equal (timestamps are rounded to their time base).
constexpr double timeTolerance = 1.0e-4;

// Lowers FFmpeg's process-wide log level once, leaving only fatal messages; call_once keeps
// decoders constructed on several threads from racing on it.
void quietenLibraryLog()
{
    static std::once_flag once;
    std::call_once (once, []
                    {
                        av_log_set_level (AV_LOG_FATAL);
                    });
}

// Keeps time arithmetic usable: a NaN or infinity, say from a bad time base, becomes 0.
double finiteOrZero (double value)
{
    return std::isfinite (value) ? value : 0.0;
}

// A nested open from inside the file (external references, playlists) is never allowed.
int refuseNestedOpen (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    // Installed as the format context's io_open, so any attempt by a demuxer to open another URL
    // fails with EPERM.
    return AVERROR (EPERM);
}
} // namespace

// Holds every FFmpeg object and the decoding state; VideoDecoder only forwards its calls here.
struct VideoDecoder::Impl
{
    ~Impl()
    {
        close();
    }

    // Frees the scaler, frames, packet and codec first, then the format context, and the custom
    // I/O context last, since the format context reads through it. The fields the getters return
    // go back to their empty values, and codec becomes null, so isOpen turns false.
    void close()
    {
        sws_freeContext (scaler);
        scaler = nullptr;
        av_frame_free (&frame);
        av_frame_free (&held);
        av_frame_free (&ahead);
        av_frame_free (&converted);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        avformat_close_input (&format);

        if (io != nullptr)
        {
            // The buffer is freed through io rather than by the pointer first handed in, because
            // FFmpeg may replace the buffer while reading.
            av_freep (&io->buffer);
            avio_context_free (&io);
        }

        input.reset();
        streamIndex = -1;
        duration = frameRate = frameDuration = 0.0;
        aspectRatio = 1.0;
        frameTime = aheadTime = -1.0;
        scalerShape = {};
        scalerSpace = scalerRange = -1;
        haveAhead = draining = haveFrame = packetWaiting = false;
        width = height = 0;
    }

    // options.stop is optional; when it is empty nothing ever stops.
    bool shouldStop() const
    {
        return options.stop && options.stop();
    }

    // FFmpeg's read callback: a stop request becomes AVERROR_EXIT, a stream error EIO, and a read
    // of zero bytes AVERROR_EOF, the value FFmpeg expects for end of file.
    static int readPacket (void* opaque, uint8_t* buffer, int size)
    {
        auto& self = *static_cast<Impl*> (opaque);

        if (self.shouldStop())
            return AVERROR_EXIT;

        const auto got = self.input->read (buffer, size);

        if (got < 0)
            return AVERROR (EIO);

        return got == 0 ? AVERROR_EOF : got;
    }

    // FFmpeg's seek callback. AVSEEK_SIZE only asks for the total length; AVSEEK_FORCE is masked
    // off and otherwise ignored. Returns the new absolute position, or EINVAL for a negative
    // target or one the stream refuses.
    static int64_t seekInput (void* opaque, int64_t offset, int whence)
    {
        auto& self = *static_cast<Impl*> (opaque);
        const auto length = self.input->getTotalLength();

        int64_t target = 0;

        switch (whence & ~AVSEEK_FORCE)
        {
            case AVSEEK_SIZE:
                return length;
            case SEEK_SET:
                target = offset;
                break;
            case SEEK_CUR:
                target = self.input->getPosition() + offset;
                break;
            case SEEK_END:
                target = length + offset;
                break;
            default:
                return AVERROR (EINVAL);
        }

        if (target < 0 || ! self.input->setPosition (target))
            return AVERROR (EINVAL);

        return target;
    }

    // Interrupt callback FFmpeg polls during probing, opening and stream-info reading; a non-zero
    // return aborts them, and open then reports cancelled.
    static int interrupted (void* opaque)
    {
        return static_cast<Impl*> (opaque)->shouldStop() ? 1 : 0;
    }

    // Seconds since the stream's start time: with time base 1/90000 and start 900, timestamp 90900
    // gives 1.0.
    double secondsOf (int64_t timestamp) const
    {
        return finiteOrZero ((static_cast<double> (timestamp) - static_cast<double> (startTimestamp)) * timeBase);
    }

    // Inverse of secondsOf; the clamp keeps very large values inside int64_t before the cast. With
    // time base 1/1000 and start 0, 2.0005 s gives 2000.
    int64_t timestampOf (double seconds) const
    {
        const auto value = static_cast<double> (startTimestamp) + seconds / timeBase;
        // Rounded down: a seek lands on the keyframe at or before the timestamp, never after it.
        return static_cast<int64_t> (std::floor (std::clamp (value, -9.0e18, 9.0e18)));
    }

    // Opens the file's container and reads its streams' facts; the decoder for playing is not
    // opened yet.
    juce::Result openContainer (const juce::File& file)
    {
        if (! file.exists())
            return juce::Result::fail (VideoErrors::fileNotFound);

        // Only a regular file: opening a pipe or a device could block or never end.
        struct stat status
        {};

        if (stat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
            return juce::Result::fail (VideoErrors::unreadableFile);

        // readPacket and seekInput reach this stream through the opaque pointer, so it must stay
        // alive as long as io does; close frees it last.
        input = std::make_unique<juce::FileInputStream> (file);

        if (input->failedToOpen())
            return juce::Result::fail (VideoErrors::unreadableFile);

        auto* buffer = static_cast<unsigned char*> (av_malloc (ioBufferSize));

        if (buffer == nullptr)
            return juce::Result::fail (VideoErrors::unreadableFile);

        // No write callback and write flag 0 make the context read-only. this is the opaque
        // pointer every callback gets back, so the Impl must stay at one address while open.
        io = avio_alloc_context (buffer, ioBufferSize, 0, this, &Impl::readPacket, nullptr, &Impl::seekInput);

        if (io == nullptr)
        {
            // Until avio_alloc_context succeeds nothing owns the buffer, so it is freed here;
            // afterwards close frees it through io.
            av_free (buffer);
            return juce::Result::fail (VideoErrors::unreadableFile);
        }

        const AVInputFormat* detected = nullptr;
        const auto fileName = file.getFileName();

        // Probing reads the start of the file through the callbacks and names a demuxer, so the
        // accept list is checked before any demuxer parses the file; the file name serves only as
        // a hint.
        if (av_probe_input_buffer2 (io, &detected, fileName.toRawUTF8(), nullptr, 0, 0) < 0)
            return juce::Result::fail (shouldStop() ? VideoErrors::cancelled : VideoErrors::unknownFileType);

        if (! isAcceptedFormat (detected))
            return juce::Result::fail (VideoErrors::unknownFileType);

        format = avformat_alloc_context();

        if (format == nullptr)
            return juce::Result::fail (VideoErrors::unreadableFile);

        // The format context reads only through io; AVFMT_FLAG_CUSTOM_IO keeps
        // avformat_close_input from freeing io, which close frees itself.
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->interrupt_callback = { &Impl::interrupted, this };
        format->io_open = &refuseNestedOpen;

        // On failure avformat_open_input frees the context (not our reader) and clears the pointer.
        if (avformat_open_input (&format, fileName.toRawUTF8(), detected, nullptr) < 0)
            return juce::Result::fail (shouldStop() ? VideoErrors::cancelled : VideoErrors::damagedFile);

        // Reads packets ahead to fill in facts the header lacks, such as frame rate or duration;
        // it honours the interrupt callback like opening does.
        if (avformat_find_stream_info (format, nullptr) < 0)
            return juce::Result::fail (shouldStop() ? VideoErrors::cancelled : VideoErrors::damagedFile);

        return juce::Result::ok();
    }

    // Opens the container, picks a stream, opens its decoder and decodes the first picture, so a
    // successful open always leaves a current frame to convert. On failure VideoDecoder::open
    // calls close to free whatever was built.
    juce::Result open (const juce::File& file)
    {
        const auto container = openContainer (file);

        if (container.failed())
            return container;

        const auto stream = findVideoStream();

        if (stream == nullptr)
            return juce::Result::fail (VideoErrors::unsupportedStream);

        const auto* parameters = stream->codecpar;
        const auto* decoder = avcodec_find_decoder (parameters->codec_id);

        // Zero, negative or oversized dimensions are refused here, before any frame is allocated
        // or decoded.
        if (decoder == nullptr || parameters->width <= 0 || parameters->height <= 0
            || parameters->width > maxDimension || parameters->height > maxDimension)
            return juce::Result::fail (VideoErrors::unsupportedStream);

        codec = avcodec_alloc_context3 (decoder);

        if (codec == nullptr || avcodec_parameters_to_context (codec, parameters) < 0)
            return juce::Result::fail (VideoErrors::unsupportedStream);

        codec->pkt_timebase = stream->time_base;
        // Example: 3840×2160 is 8294400 pixels, above 1920×1088 = 2088960, so thread_count is 0
        // and FFmpeg picks the count itself; a positive options.threads overrides both choices.
        const auto upTo1080p = static_cast<int64_t> (parameters->width) * parameters->height <= 1920 * 1088;
        codec->thread_count = options.threads > 0 ? options.threads : (upTo1080p ? threadsUpTo1080p : 0);
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;

        if (avcodec_open2 (codec, decoder, nullptr) < 0)
            return juce::Result::fail (VideoErrors::unsupportedStream);

        // Other streams are discarded, so the demuxer drops their packets rather than passing them
        // to readNextFrame.
        streamIndex = stream->index;

        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (static_cast<int> (i) != streamIndex)
                format->streams[i]->discard = AVDISCARD_ALL;

        readStreamFacts (*stream);

        frame = av_frame_alloc();
        held = av_frame_alloc();
        ahead = av_frame_alloc();
        converted = av_frame_alloc();
        packet = av_packet_alloc();

        if (frame == nullptr || held == nullptr || ahead == nullptr || converted == nullptr || packet == nullptr)
            return juce::Result::fail (VideoErrors::unreadableFile);

        // Decoding one frame proves the stream decodes; reaching the end or failing here means the
        // file has no picture to show.
        switch (readNextFrame ({}))
        {
            case ReadResult::frame:
                return juce::Result::ok();
            case ReadResult::aborted:
                return juce::Result::fail (VideoErrors::cancelled);
            case ReadResult::endOfStream:
            case ReadResult::failed:
                break;
        }

        return juce::Result::fail (shouldStop() ? VideoErrors::cancelled : VideoErrors::damagedFile);
    }

    // The first video stream that is a moving picture (cover art in audio files does not count).
    AVStream* findVideoStream() const
    {
        // av_find_best_stream may pick cover art; then the streams are scanned in order for the
        // first moving picture.
        const auto best = av_find_best_stream (format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);

        auto isMovingPicture = [] (const AVStream* s)
        {
            return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
                   && (s->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
        };

        if (best >= 0 && isMovingPicture (format->streams[best]))
            return format->streams[best];

        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (isMovingPicture (format->streams[i]))
                return format->streams[i];

        return nullptr;
    }

    void readStreamFacts (AVStream& stream)
    {
        const auto base = stream.time_base;
        // A zero or negative time base falls back to AV_TIME_BASE units, keeping secondsOf finite.
        timeBase = (base.num > 0 && base.den > 0) ? av_q2d (base) : 1.0 / AV_TIME_BASE;
        startTimestamp = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;

        // The container's duration, in AV_TIME_BASE units, wins over the stream's; when neither is
        // positive the 0 set by close stays.
        if (format->duration > 0)
            duration = static_cast<double> (format->duration) / AV_TIME_BASE;
        else if (stream.duration > 0)
            duration = static_cast<double> (stream.duration) * timeBase;

        duration = std::max (0.0, finiteOrZero (duration));

        const auto rate = av_guess_frame_rate (format, &stream, nullptr);

        // Rates outside (0, 1000] leave frameRate and frameDuration at 0, which turns off the
        // frame-span shortcut in seekFrom and makes frames without timestamps repeat the previous
        // time.
        if (rate.num > 0 && rate.den > 0)
        {
            const auto fps = av_q2d (rate);

            if (fps > 0.0 && fps <= 1000.0)
            {
                frameRate = fps;
                frameDuration = 1.0 / fps;
            }
        }

        width = stream.codecpar->width;
        height = stream.codecpar->height;
        // height is positive, checked in open. Example: 720×576 with sample aspect 16:15 gives
        // 1.25 × 1.0667 ≈ 1.333; results outside (0.01, 100) keep the plain pixel ratio.
        aspectRatio = static_cast<double> (width) / height;

        const auto sampleAspect = av_guess_sample_aspect_ratio (format, &stream, nullptr);

        if (sampleAspect.num > 0 && sampleAspect.den > 0)
        {
            const auto scaled = aspectRatio * av_q2d (sampleAspect);

            if (std::isfinite (scaled) && scaled > 0.01 && scaled < 100.0)
                aspectRatio = scaled;
        }
    }

    // A frame stashed by seek is returned first. Otherwise the loop takes a frame if the decoder
    // has one, else feeds it the next packet, and once the demuxer has nothing left sends the
    // flush packet and drains.
    ReadResult readNextFrame (const AbortCheck& interrupt)
    {
        if (codec == nullptr)
            return ReadResult::failed;

        if (haveAhead)
        {
            av_frame_unref (frame);
            av_frame_move_ref (frame, ahead);
            frameTime = aheadTime;
            haveAhead = false;
            haveFrame = true;
            return ReadResult::frame;
        }

        for (;;)
        {
            if (shouldStop() || (interrupt && interrupt()))
                return ReadResult::aborted;

            const auto received = avcodec_receive_frame (codec, frame);

            if (received == 0)
            {
                failuresInARow = 0;
                const auto timestamp = frame->best_effort_timestamp;

                // Frames timed before the stream start clamp to 0; a frame without a timestamp
                // follows the previous one by one frame duration, or counts as 0 when it is the
                // first.
                if (timestamp != AV_NOPTS_VALUE)
                    frameTime = std::max (0.0, secondsOf (timestamp));
                else
                    frameTime = haveFrame ? frameTime + frameDuration : 0.0;

                haveFrame = true;
                return ReadResult::frame;
            }

            if (received == AVERROR_EOF)
                return ReadResult::endOfStream;

            // The counter resets on every decoded frame: 65 failures in a row end with failed,
            // while 64 followed by a good frame do not.
            if (received != AVERROR (EAGAIN))
            {
                // A damaged picture is skipped; the decoder goes on with the next one.
                if (++failuresInARow > maxFailuresInARow)
                    return ReadResult::failed;

                continue;
            }

            // EAGAIN after the flush packet means the decoder has nothing left.
            if (draining)
                return ReadResult::endOfStream;

            // Any read failure, damaged data included, ends the stream: what was decoded stays.
            if (! packetWaiting && av_read_frame (format, packet) < 0)
            {
                // The null packet starts draining: receive then hands out the frames still
                // buffered and finally AVERROR_EOF.
                avcodec_send_packet (codec, nullptr);
                draining = true;
                continue;
            }

            // A packet refused earlier with EAGAIN is still in packet, so it is sent again instead
            // of a new one being read.
            packetWaiting = false;

            if (packet->stream_index == streamIndex && avcodec_send_packet (codec, packet) == AVERROR (EAGAIN))
            {
                packetWaiting = true; // sent again once a frame has been taken out
                continue;
            }

            av_packet_unref (packet); // a damaged packet is skipped
        }
    }

    // Three tries from most to least precise: the keyframe at or before the target, the stream's
    // start, then byte 0. After the later two seekFrom simply decodes forward from the beginning.
    bool seekDemuxer (double seconds)
    {
        if (av_seek_frame (format, streamIndex, timestampOf (seconds), AVSEEK_FLAG_BACKWARD) >= 0)
            return true;

        // Files without an index may still go back to their start and be decoded forwards.
        if (av_seek_frame (format, streamIndex, startTimestamp, AVSEEK_FLAG_BACKWARD) >= 0)
            return true;

        return av_seek_frame (format, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
    }

    ReadResult seek (double seconds, const AbortCheck& interrupt)
    {
        if (codec == nullptr)
            return ReadResult::failed;

        // Example: target 10 s tries from 10, 9, 8, 6, 2 and then 0, as 10 − 16 clamps to 0,
        // stopping at the first try that finds a frame not after the target. The try from 0
        // returns even if it overshot, as nothing earlier exists.
        auto target = std::max (0.0, finiteOrZero (seconds));

        if (duration > 0.0)
            target = std::min (target, duration);

        // When the demuxer lands after the target, or nothing decodes between its keyframe and
        // the end (a cut-off or damaged file), the search starts again further back, so that the frame on
        // show at the target, or the last picture that survived, is found.
        for (double back = 0.0;; back = back > 0.0 ? back * 2.0 : 1.0)
        {
            const auto from = std::max (0.0, target - back);
            bool overshot = false;
            const auto result = seekFrom (from, target, interrupt, overshot);

            const auto found = result == ReadResult::frame && ! overshot;

            if (found || result == ReadResult::aborted || from <= 0.0)
                return result;
        }
    }

    // Decodes forward from where the demuxer lands, holding the latest frame at or before the
    // target. The held frame becomes current when the next frame passes the target, which is
    // stashed as ahead, or when the stream ends. overshot is set when the very first frame is
    // already past the target.
    ReadResult seekFrom (double from, double target, const AbortCheck& interrupt, bool& overshot)
    {
        haveAhead = false;
        av_frame_unref (ahead);

        if (! seekDemuxer (from))
            return ReadResult::failed;

        // Drops decoder frames, the pending packet and the drain state from the old position, so
        // nothing decoded before the seek leaks into the new one.
        avcodec_flush_buffers (codec);
        av_packet_unref (packet);
        packetWaiting = false;
        draining = false;
        failuresInARow = 0;
        frameTime = -1.0;
        // With no frame current, a first frame without a timestamp counts as 0 rather than
        // following a frame from before the seek.
        haveFrame = false;

        bool haveHeld = false;
        double heldTime = -1.0;
        av_frame_unref (held);

        auto restoreHeld = [&]
        {
            av_frame_unref (frame);
            av_frame_move_ref (frame, held);
            frameTime = heldTime;
            haveFrame = true;
        };

        for (;;)
        {
            const auto result = readNextFrame (interrupt);

            // A stream that ends or fails after a candidate was held still yields that candidate.
            if ((result == ReadResult::endOfStream || result == ReadResult::failed) && haveHeld)
            {
                restoreHeld();
                return ReadResult::frame;
            }

            if (result != ReadResult::frame)
                return result;

            // Example at 25 fps (0.04 s frames), target 1.00: a frame at 0.98 reaches 1.02 and is
            // returned at once; one at 0.96 reaches only 1.00, so it is held and decoding goes on.
            if (frameTime <= target + timeTolerance)
            {
                // With a known frame rate, a frame whose span covers the target ends the search
                // without decoding one frame too many.
                if (frameDuration > 0.0 && frameTime + frameDuration > target + timeTolerance)
                    return ReadResult::frame;

                av_frame_unref (held);
                av_frame_move_ref (held, frame);
                heldTime = frameTime;
                haveHeld = true;
                // frame no longer holds a picture, so convertFrame refuses it until a new frame or
                // restoreHeld fills it.
                haveFrame = false;
                continue;
            }

            if (! haveHeld)
            {
                overshot = true;
                return ReadResult::frame;
            }

            // The held frame is the one on show at the target; the one just decoded comes next.
            av_frame_move_ref (ahead, frame);
            aheadTime = frameTime;
            haveFrame = false;
            // The next readNextFrame hands this frame out without decoding anything.
            haveAhead = true;
            restoreHeld();
            return ReadResult::frame;
        }
    }

    // Takes a new reference to the current frame into converted, so convertLastFrame can repeat
    // the conversion, say at another size, after frame has moved on.
    bool convertFrame (juce::Image& target, int outWidth, int outHeight)
    {
        if (! haveFrame || frame == nullptr || frame->data[0] == nullptr)
            return false;

        av_frame_unref (converted);

        if (av_frame_ref (converted, frame) < 0)
            return false;

        return convert (target, outWidth, outHeight);
    }

    // False before any convertFrame and after close, when converted is null or empty.
    bool convertLastFrame (juce::Image& target, int outWidth, int outHeight)
    {
        return converted != nullptr && converted->data[0] != nullptr && convert (target, outWidth, outHeight);
    }

    // Points the scaler at the colour matrix and range the picture declares, as ffmpeg's scale
    // filter does: an unknown matrix counts as BT.601, an unknown range keeps the pixel
    // format's own.
    void applyColourDetails (const AVFrame& picture)
    {
        int* inverseTable = nullptr;
        int* table = nullptr;
        int sourceRange = 0, destinationRange = 0, brightness = 0, contrast = 0, saturation = 0;

        if (sws_getColorspaceDetails (scaler, &inverseTable, &sourceRange, &table, &destinationRange, &brightness,
                                      &contrast, &saturation)
            < 0)
            return;

        const int space = picture.colorspace;
        // Values outside the accepted set fall back to SWS_CS_DEFAULT; a range the picture leaves
        // unspecified keeps the source range the scaler already had.
        const auto known = space >= 1 && space <= 10 && space != 8;

        if (picture.color_range == AVCOL_RANGE_JPEG)
            sourceRange = 1;
        else if (picture.color_range == AVCOL_RANGE_MPEG)
            sourceRange = 0;

        // Only the input matrix and range change; the output table, range, brightness, contrast
        // and saturation go back exactly as they were read.
        sws_setColorspaceDetails (scaler, sws_getCoefficients (known ? space : SWS_CS_DEFAULT), sourceRange, table,
                                  destinationRange, brightness, contrast, saturation);
    }

    bool convert (juce::Image& target, int wantedWidth, int wantedHeight)
    {
        const auto& picture = *converted;
        const auto w = picture.width;
        const auto h = picture.height;
        const auto pixelFormat = static_cast<AVPixelFormat> (picture.format);

        if (w <= 0 || h <= 0 || w > maxDimension || h > maxDimension)
            return false;

        // A width or height of 0 or less means the picture's own size; each side is capped at
        // maxDimension. The aspect is not kept: 1920×1080 into 640×640 stretches.
        const auto scaled = wantedWidth > 0 && wantedHeight > 0;
        const auto outWidth = scaled ? std::min (wantedWidth, maxDimension) : w;
        const auto outHeight = scaled ? std::min (wantedHeight, maxDimension) : h;
        const std::array<int, 5> shape { w, h, picture.format, outWidth, outHeight };

        // A context made anew (it may come back at the old address) starts with default colours.
        if (shape != scalerShape)
            scalerSpace = scalerRange = -1;

        scalerShape = shape;
        // sws_getCachedContext keeps the scaler when every parameter matches and builds a new one
        // otherwise.
        scaler = sws_getCachedContext (scaler, w, h, pixelFormat, outWidth, outHeight, AV_PIX_FMT_BGRA,
                                       SWS_BICUBIC, nullptr, nullptr, nullptr);

        if (scaler == nullptr)
            return false;

        // Colour details are set again only when the picture's matrix or range differs from the
        // scaler's, or after a new shape reset both to -1.
        if (picture.colorspace != scalerSpace || picture.color_range != scalerRange)
        {
            applyColourDetails (picture);
            scalerSpace = picture.colorspace;
            scalerRange = picture.color_range;
        }

        // The target is reused only when it is a valid ARGB image of the output size that no other
        // Image shares; otherwise a fresh software image replaces it, so writing never changes
        // pixels another holder sees.
        if (! target.isValid() || target.getWidth() != outWidth || target.getHeight() != outHeight
            || target.getFormat() != juce::Image::ARGB || target.getReferenceCount() > 1)
            target = juce::Image (juce::Image::ARGB, outWidth, outHeight, false, juce::SoftwareImageType());

        juce::Image::BitmapData pixels (target, juce::Image::BitmapData::writeOnly);
        // BGRA is one packed plane, so only the first pointer and stride are used.
        uint8_t* const destination[4] = { pixels.data, nullptr, nullptr, nullptr };
        const int strides[4] = { pixels.lineStride, 0, 0, 0 };

        // juce::Image::ARGB is B, G, R, A in memory on little-endian machines, as BGRA here.
        sws_scale (scaler, picture.data, picture.linesize, 0, h, destination, strides);

        // A picture with its own transparency must be premultiplied, as juce::Image keeps it.
        const auto* description = av_pix_fmt_desc_get (pixelFormat);

        // Premultiplies every output pixel in place, one by one, after scaling.
        if (description != nullptr && (description->flags & AV_PIX_FMT_FLAG_ALPHA) != 0)
            for (int y = 0; y < outHeight; ++y)
                for (int x = 0; x < outWidth; ++x)
                    reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->premultiply();

        return true;
    }

    Options options;
    std::unique_ptr<juce::FileInputStream> input;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr; // the current frame
    AVFrame* held = nullptr; // the best candidate while seeking
    AVFrame* ahead = nullptr; // a frame decoded past a seek target, returned by the next read
    AVFrame* converted = nullptr; // a reference to the picture convertFrame converted last
    std::array<int, 5> scalerShape {}; // source size and format, output size
    int scalerSpace = -1; // the colour matrix and range the scaler was set up for
    int scalerRange = -1;
    AVPacket* packet = nullptr;
    int streamIndex = -1;
    // Seconds per timestamp tick of the chosen stream.
    double timeBase = 1.0 / AV_TIME_BASE;
    int64_t startTimestamp = 0;
    double duration = 0.0;
    double frameRate = 0.0;
    double frameDuration = 0.0;
    double aspectRatio = 1.0;
    int width = 0;
    int height = 0;
    // Seconds of the current frame; -1 when closed.
    double frameTime = -1.0;
    double aheadTime = -1.0;
    // Consecutive decode errors, reset by each decoded frame and by every seek.
    int failuresInARow = 0;
    // True while packet holds a packet the decoder refused with EAGAIN.
    bool packetWaiting = false;
    bool haveFrame = false;
    bool haveAhead = false;
    // True once the null packet has been sent; cleared only by a seek or close.
    bool draining = false;
};

VideoDecoder::VideoDecoder()
    : impl (std::make_unique<Impl>())
{
    quietenLibraryLog();
}

VideoDecoder::~VideoDecoder() = default;

// Closes any previous file and replaces the options first, so two files' state never mixes; a
// failed open closes again, leaving isOpen false.
juce::Result VideoDecoder::open (const juce::File& file, Options options)
{
    impl->close();
    impl->options = std::move (options);
    auto result = impl->open (file);

    if (result.failed())
        impl->close();

    return result;
}

juce::Result VideoDecoder::open (const juce::File& file)
{
    return open (file, Options());
}

void VideoDecoder::close()
{
    impl->close();
}

bool VideoDecoder::isOpen() const
{
    // codec is non-null only after a successful open, since a failed one is closed.
    return impl->codec != nullptr;
}

double VideoDecoder::getDuration() const
{
    return impl->duration;
}

double VideoDecoder::getFrameRate() const
{
    return impl->frameRate;
}

double VideoDecoder::getFrameDuration() const
{
    return impl->frameDuration;
}

int VideoDecoder::getWidth() const
{
    return impl->width;
}

int VideoDecoder::getHeight() const
{
    return impl->height;
}

double VideoDecoder::getDisplayAspectRatio() const
{
    return impl->aspectRatio;
}

VideoDecoder::ReadResult VideoDecoder::readNextFrame (const AbortCheck& interrupt)
{
    return impl->readNextFrame (interrupt);
}

VideoDecoder::ReadResult VideoDecoder::seek (double seconds, const AbortCheck& interrupt)
{
    return impl->seek (seconds, interrupt);
}

double VideoDecoder::getFrameTime() const
{
    return impl->frameTime;
}

bool VideoDecoder::convertFrame (juce::Image& target, int width, int height)
{
    return impl->convertFrame (target, width, height);
}

bool VideoDecoder::convertLastFrame (juce::Image& target, int width, int height)
{
    return impl->convertLastFrame (target, width, height);
}

} // namespace orlavo
