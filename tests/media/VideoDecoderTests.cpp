#include "VideoTestClips.h"
#include "media/VideoDecoder.h"
#include "platform/ProcessRunner.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace orlavo
{
namespace
{
using test::VideoTestClips;
using Read = VideoDecoder::ReadResult;

std::vector<juce::File> playableClips()
{
    const auto& clips = VideoTestClips::get();
    return { clips.mp4, clips.avi };
}

TEST (VideoDecoder, OpensClipsWithTheirLengthSizeAndFirstFrame)
{
    for (const auto& file : playableClips())
    {
        SCOPED_TRACE (file.getFileName());
        VideoDecoder decoder;
        ASSERT_EQ (decoder.open (file), juce::Result::ok());
        EXPECT_TRUE (decoder.isOpen());
        EXPECT_NEAR (decoder.getDuration(), 4.0, 0.05);
        EXPECT_DOUBLE_EQ (decoder.getFrameRate(), 25.0);
        EXPECT_EQ (decoder.getWidth(), 320);
        EXPECT_EQ (decoder.getHeight(), 240);
        EXPECT_NEAR (decoder.getDisplayAspectRatio(), 4.0 / 3.0, 1.0e-9);
        EXPECT_DOUBLE_EQ (decoder.getFrameTime(), 0.0);

        juce::Image image;
        ASSERT_TRUE (decoder.convertFrame (image));
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (VideoTestClips::get().closestPatternFrame (image), 0);
        EXPECT_LE (VideoTestClips::get().largestBarError (image), 40);
    }
}

TEST (VideoDecoder, RefusesWhatItCannotPlayWithAClearText)
{
    const auto& clips = VideoTestClips::get();
    const struct
    {
        juce::File file;
        const char* error;
    } cases[] = {
        { clips.missing, VideoErrors::fileNotFound },
        { clips.missing.getParentDirectory(), VideoErrors::unreadableFile },
        { clips.pipe, VideoErrors::unreadableFile }, // opening it would wait for a writer
        { juce::File ("/dev/zero"), VideoErrors::unreadableFile },
        { clips.text, VideoErrors::unknownFileType },
        { clips.empty, VideoErrors::damagedFile }, // taken for MPEG-4 by its name
        { clips.audioOnlyM4a, VideoErrors::unsupportedStream },
        { clips.audioOnlyWav, VideoErrors::unsupportedStream },
        { clips.truncatedMp4, VideoErrors::damagedFile },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        VideoDecoder decoder;
        EXPECT_EQ (decoder.open (c.file), juce::Result::fail (c.error));
        EXPECT_FALSE (decoder.isOpen());
        EXPECT_EQ (decoder.readNextFrame(), Read::failed);

        juce::Image image;
        EXPECT_FALSE (decoder.convertFrame (image));
    }
}

TEST (VideoDecoder, AbandonsAnOpenWhenAskedToStop)
{
    VideoDecoder decoder;
    VideoDecoder::Options options;
    options.stop = []
    {
        return true;
    };
    EXPECT_EQ (decoder.open (VideoTestClips::get().mp4, options), juce::Result::fail (VideoErrors::cancelled));
    EXPECT_FALSE (decoder.isOpen());
}

TEST (VideoDecoder, SeekShowsTheFrameOnShowAtThatTime)
{
    const auto& clips = VideoTestClips::get();

    // Keyframes fall every second, so most targets are reached by decoding forwards.
    const struct
    {
        double seconds;
        int frame;
    } cases[] = { { 2.5, 62 }, { 0.0, 0 }, { 1.0, 25 }, { 0.999, 24 }, { 1.98, 49 }, { 3.97, 99 }, { 60.0, 99 }, { -2.0, 0 } };

    for (const auto& file : playableClips())
    {
        VideoDecoder decoder;
        ASSERT_EQ (decoder.open (file), juce::Result::ok());

        for (const auto& c : cases)
        {
            SCOPED_TRACE (file.getFileName() + " at " + juce::String (c.seconds));
            ASSERT_EQ (decoder.seek (c.seconds), Read::frame);
            EXPECT_NEAR (decoder.getFrameTime(), c.frame / 25.0, 1.0e-3);

            juce::Image image;
            ASSERT_TRUE (decoder.convertFrame (image));
            EXPECT_EQ (clips.closestPatternFrame (image), c.frame);
            EXPECT_LE (clips.largestBarError (image), 40);
        }
    }
}

TEST (VideoDecoder, ReadsOnInOrderAfterASeekUntilTheEnd)
{
    for (const auto& file : playableClips())
    {
        SCOPED_TRACE (file.getFileName());
        VideoDecoder decoder;
        ASSERT_EQ (decoder.open (file), juce::Result::ok());
        ASSERT_EQ (decoder.seek (1.5), Read::frame);
        EXPECT_NEAR (decoder.getFrameTime(), 1.48, 1.0e-3);

        int expected = 37;
        while (decoder.readNextFrame() == Read::frame)
            EXPECT_NEAR (decoder.getFrameTime(), ++expected / 25.0, 1.0e-3);

        EXPECT_EQ (expected, 99);
        EXPECT_EQ (decoder.readNextFrame(), Read::endOfStream);
    }
}

// Damaged files may open or not; either way every operation returns and nothing is read
// outside its buffers (the sanitizer builds check that).
TEST (VideoDecoder, DamagedFilesNeverCrashOrHang)
{
    const auto& clips = VideoTestClips::get();

    for (const auto& file : { clips.truncatedStreamableMp4, clips.truncatedAvi, clips.corruptedMp4 })
    {
        SCOPED_TRACE (file.getFileName());
        VideoDecoder decoder;

        if (decoder.open (file).failed())
            continue;

        juce::Image image;

        for (const auto seconds : { 3.9, 0.0, 1.0, 2.0, 3.0, decoder.getDuration(), 0.5 })
        {
            if (decoder.seek (seconds) == Read::frame)
            {
                EXPECT_TRUE (decoder.convertFrame (image));
            }
        }

        int frames = 0;
        while (decoder.readNextFrame() == Read::frame && frames < 10000)
            ++frames;

        EXPECT_LT (frames, 100);
    }
}

TEST (VideoDecoder, TruncatedStreamableClipPlaysWhatItHolds)
{
    VideoDecoder decoder;
    ASSERT_EQ (decoder.open (VideoTestClips::get().truncatedStreamableMp4), juce::Result::ok());
    EXPECT_NEAR (decoder.getDuration(), 4.0, 0.05); // the index still tells the full length

    // Past the last picture that survived, the last one decoded is shown.
    ASSERT_EQ (decoder.seek (3.9), Read::frame);
    EXPECT_GT (decoder.getFrameTime(), 0.0);
    EXPECT_LT (decoder.getFrameTime(), 3.9);
}

// Peak signal-to-noise ratio in dB of an image against raw BGRA pixels of the same size, over
// the three colour channels.
double psnr (const juce::Image& image, const juce::MemoryBlock& reference)
{
    const auto w = image.getWidth();
    const auto h = image.getHeight();

    if (reference.getSize() != static_cast<size_t> (w * h * 4))
        return 0.0;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto* expected = static_cast<const unsigned char*> (reference.getData());
    double squares = 0.0;

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto* got = pixels.getPixelPointer (x, y); // B, G, R, A as BGRA
            const auto* want = expected + (static_cast<size_t> (y) * static_cast<size_t> (w) + static_cast<size_t> (x)) * 4;

            for (int c = 0; c < 3; ++c)
                squares += juce::square (static_cast<double> (got[c]) - want[c]);
        }
    }

    const auto meanSquare = squares / (3.0 * w * h);
    return meanSquare > 0.0 ? 10.0 * std::log10 (255.0 * 255.0 / meanSquare) : 99.0;
}

// The first frame of the clip scaled by ffmpeg's own scale filter (its default scaler and colour
// handling), as raw BGRA.
juce::MemoryBlock ffmpegScaledFrame (const juce::File& clip, int width, int height)
{
    const auto raw = clip.getSiblingFile (clip.getFileNameWithoutExtension() + "-" + juce::String (width) + "x" + juce::String (height) + ".bgra");
    const auto result = runFfmpeg ({ "-i", clip.getFullPathName().toStdString(), "-frames:v", "1", "-vf",
                                     "scale=" + std::to_string (width) + ":" + std::to_string (height), "-pix_fmt", "bgra",
                                     "-f", "rawvideo", raw.getFullPathName().toStdString() });
    EXPECT_TRUE (result.succeeded()) << result.describe() << "\n"
                                     << result.output;
    juce::MemoryBlock data;
    raw.loadFileAsData (data);
    return data;
}

// Frames are scaled on the decoding thread so that painting only copies them; the picture must be
// as good as ffmpeg's own scaling of the same frame. The clip is 1080p with the BT.709 colours that
// cameras and phones tag their HD video with. Against ffmpeg's scale filter the decoder must reach
// 45 dB: above about 40 dB two 8-bit pictures cannot be told apart by eye, and the margin keeps
// out the faults that matter, which score far lower here: reading the BT.709 clip with BT.601
// colours, or drawing the full frame scaled by the renderer (bilinear samples, no filtering).
TEST (VideoDecoder, ScalesFramesAsWellAsFfmpeg)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("video-scaling");
    ASSERT_TRUE (folder.createDirectory());
    const auto clip = folder.getChildFile ("hd709.mp4");
    const auto made = runFfmpeg ({ "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=0.1", "-c:v", "libx264",
                                   "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries",
                                   "bt709", "-color_trc", "bt709", "-color_range", "tv", clip.getFullPathName().toStdString() });
    ASSERT_TRUE (made.succeeded()) << made.describe() << "\n"
                                   << made.output;

    // The player's frame at 1440 × 900, and one scaled up.
    const struct
    {
        int width, height;
    } sizes[] = { { 1068, 601 }, { 2560, 1440 } };

    VideoDecoder decoder;
    ASSERT_EQ (decoder.open (clip), juce::Result::ok());
    juce::Image full;
    ASSERT_TRUE (decoder.convertFrame (full));

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        const auto reference = ffmpegScaledFrame (clip, size.width, size.height);

        juce::Image scaled;
        ASSERT_TRUE (decoder.convertFrame (scaled, size.width, size.height));
        ASSERT_EQ (scaled.getWidth(), size.width);
        ASSERT_EQ (scaled.getHeight(), size.height);

        // The full frame drawn scaled by the software renderer, as the view did before.
        juce::Image drawn (juce::Image::ARGB, size.width, size.height, true);
        {
            juce::Graphics g (drawn);
            g.drawImage (full, drawn.getBounds().toFloat());
        }

        const auto ours = psnr (scaled, reference);
        const auto renderer = psnr (drawn, reference);
        std::cout << size.width << " x " << size.height << ": " << ours << " dB scaled where decoded, " << renderer
                  << " dB drawn scaled" << std::endl;
        EXPECT_GE (ours, 45.0);
        EXPECT_GT (ours, renderer);
    }
}

} // namespace
} // namespace orlavo
