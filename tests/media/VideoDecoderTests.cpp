#include "VideoTestClips.h"
#include "media/VideoDecoder.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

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
} // namespace
} // namespace orlavo
