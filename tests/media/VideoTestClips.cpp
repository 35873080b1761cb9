/*
 * Makes the clips the video tests read, once per process, with the real ffmpeg run through
 * runFfmpeg, and compares decoded images with the raw test pattern. The first call to get runs
 * make. make encodes the playable and audio-only clips and writes the text, empty and pipe files.
 * It then derives the truncated and corrupted copies from clips already encoded and loads the raw
 * RGB frames into pattern. Later calls return that same object. closestPatternFrame and
 * largestBarError judge a decoded frame against pattern and the pattern's fixed layout.
 */
#include "VideoTestClips.h"

#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace orlavo::test
{

namespace
{
void ffmpeg (const juce::StringArray& arguments)
{
    std::vector<std::string> rest;
    for (const auto& a : arguments)
        rest.push_back (a.toStdString());

    const auto result = runFfmpeg (rest);
    // ASSERT_TRUE returns only from this helper, so a failed encode is recorded as a failure while
    // make goes on to its next step.
    ASSERT_TRUE (result.succeeded()) << arguments.joinIntoString (" ") << ": " << result.describe() << "\n"
                                     << result.output;
}

juce::String testPattern()
{
    // 4 seconds at 25 frames per second give the 100 frames that frameCount and the size check on
    // the raw pattern expect.
    return "testsrc=size=" + juce::String (VideoTestClips::width) + "x" + juce::String (VideoTestClips::height)
           + ":rate=" + juce::String (VideoTestClips::frameRate) + ":duration=4";
}

void copyStart (const juce::File& from, const juce::File& to, double fraction)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (from.loadFileAsData (data));
    // The size is cut down, not rounded: 0.6 of a 1001-byte file keeps 600 bytes.
    data.setSize (static_cast<size_t> (static_cast<double> (data.getSize()) * fraction));
    ASSERT_TRUE (to.replaceWithData (data.getData(), data.getSize()));
}

void overwriteMiddle (const juce::File& from, const juce::File& to)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (from.loadFileAsData (data));
    juce::Random noise (1234);
    auto* bytes = static_cast<unsigned char*> (data.getData());

    // Only the middle from 30 % to 70 % is touched, and each byte there has a one in four chance.
    // For 10,000 bytes that is indices 3000 to 6999, and the fixed seed above gives the same
    // damage on every run.
    for (auto i = data.getSize() * 3 / 10; i < data.getSize() * 7 / 10; ++i)
        if (noise.nextInt (4) == 0)
            bytes[i] = static_cast<unsigned char> (noise.nextInt (256));

    ASSERT_TRUE (to.replaceWithData (data.getData(), data.getSize()));
}

void make (VideoTestClips& clips)
{
    // HOME is a temporary folder of the test run, removed when it ends.
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("video-clips");
    ASSERT_TRUE (folder.createDirectory());

    clips.mp4 = folder.getChildFile ("testsrc.mp4");
    clips.avi = folder.getChildFile ("testsrc.avi");
    clips.audioOnlyM4a = folder.getChildFile ("tone.m4a");
    clips.audioOnlyWav = folder.getChildFile ("tone.wav");
    clips.text = folder.getChildFile ("notes.txt");
    clips.empty = folder.getChildFile ("empty.mp4");
    clips.missing = folder.getChildFile ("missing.mp4");
    clips.pipe = folder.getChildFile ("pipe.mp4");
    clips.truncatedMp4 = folder.getChildFile ("truncated.mp4");
    clips.truncatedStreamableMp4 = folder.getChildFile ("truncated-streamable.mp4");
    clips.truncatedAvi = folder.getChildFile ("truncated.avi");
    clips.corruptedMp4 = folder.getChildFile ("corrupted.mp4");

    const auto streamable = folder.getChildFile ("streamable.mp4");
    const auto raw = folder.getChildFile ("pattern.rgb");

    // A keyframe every 25 frames is one per second at 25 fps.
    ffmpeg ({ "-f", "lavfi", "-i", testPattern(), "-f", "lavfi", "-i", "sine=frequency=440:duration=4",
              "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25", "-c:a", "aac", "-shortest",
              clips.mp4.getFullPathName() });
    // +faststart puts the index before the pictures, so cutting off the tail of this file keeps
    // the index.
    ffmpeg ({ "-f", "lavfi", "-i", testPattern(), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25",
              "-movflags", "+faststart", streamable.getFullPathName() });
    ffmpeg ({ "-f", "lavfi", "-i", testPattern(), "-c:v", "mpeg4", "-q:v", "3", "-g", "25",
              clips.avi.getFullPathName() });
    ffmpeg ({ "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", clips.audioOnlyM4a.getFullPathName() });
    ffmpeg ({ "-f", "lavfi", "-i", "sine=frequency=440:duration=1", clips.audioOnlyWav.getFullPathName() });
    ffmpeg ({ "-f", "lavfi", "-i", testPattern(), "-f", "rawvideo", "-pix_fmt", "rgb24", raw.getFullPathName() });

    juce::String notes;
    for (int i = 0; i < 200; ++i)
        notes << "Line " << i << ": these are notes about a video, not a video.\n";
    ASSERT_TRUE (clips.text.replaceWithText (notes));
    ASSERT_TRUE (clips.empty.create());
    // mkfifo gives 0 on success, and nothing ever opens the pipe for writing.
    ASSERT_EQ (mkfifo (clips.pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // The copies come after the encodes because they read the encoded files.
    copyStart (clips.mp4, clips.truncatedMp4, 0.5);
    copyStart (streamable, clips.truncatedStreamableMp4, 0.6);
    copyStart (clips.avi, clips.truncatedAvi, 0.6);
    overwriteMiddle (streamable, clips.corruptedMp4);

    juce::MemoryBlock pixels;
    ASSERT_TRUE (raw.loadFileAsData (pixels));
    // 320 × 240 pixels × 3 bytes × 100 frames must come to 23,040,000 bytes, or the raw output
    // does not match the constants.
    ASSERT_EQ (pixels.getSize(), static_cast<size_t> (VideoTestClips::width * VideoTestClips::height * 3 * VideoTestClips::frameCount));
    const auto* bytes = static_cast<const unsigned char*> (pixels.getData());
    clips.pattern.assign (bytes, bytes + pixels.getSize());
}

// Rows of the pattern's scrolling colour band.
constexpr int bandTop = 184;
// Both bounds are inclusive, so the band spans 24 rows.
constexpr int bandBottom = 207;
} // namespace

const VideoTestClips& VideoTestClips::get()
{
    // A function-local static is built on the first call only, and the unique_ptr keeps the clips
    // for the rest of the process.
    static const auto clips = []
    {
        auto made = std::make_unique<VideoTestClips>();
        make (*made);
        return made;
    }();

    return *clips;
}

int VideoTestClips::closestPatternFrame (const juce::Image& image) const
{
    // -1 marks an image of another size or a pattern that was never loaded.
    if (image.getWidth() != width || image.getHeight() != height || pattern.empty())
        return -1;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int best = -1;
    long bestError = std::numeric_limits<long>::max();

    // Each frame is scored by the sum of absolute RGB differences over the band rows only, and the
    // strict < keeps the earliest frame on a tie. A frame can score at most 24 × 320 × 3 × 255 =
    // 5,875,200.
    for (int n = 0; n < frameCount; ++n)
    {
        long error = 0;

        for (int y = bandTop; y <= bandBottom; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);
                // Frame n starts n × height × width pixels into pattern, at three bytes a pixel.
                const auto* expected = &pattern[(static_cast<size_t> (n) * height * width + static_cast<size_t> (y) * width + static_cast<size_t> (x)) * 3];
                error += std::abs (colour.getRed() - expected[0]) + std::abs (colour.getGreen() - expected[1])
                         + std::abs (colour.getBlue() - expected[2]);
            }
        }

        if (error < bestError)
        {
            bestError = error;
            best = n;
        }
    }

    return best;
}

int VideoTestClips::largestBarError (const juce::Image& image) const
{
    const juce::Colour bars[] = { juce::Colours::black, juce::Colour (0xffff0000), juce::Colour (0xffff00ff),
                                  juce::Colour (0xff0000ff), juce::Colour (0xffffff00), juce::Colour (0xff00ff00),
                                  juce::Colour (0xff00ffff), juce::Colour (0xffffffff) };
    int largest = 0;

    for (int i = 0; i < 8; ++i)
    {
        // Eight bars of 40 pixels fill the 320-pixel width, so x = i × 40 + 20 samples each bar's
        // centre (20, 60 … 300) on row 20.
        const auto colour = image.getPixelAt (i * 40 + 20, 20);
        largest = std::max ({ largest, std::abs (colour.getRed() - bars[i].getRed()),
                              std::abs (colour.getGreen() - bars[i].getGreen()),
                              std::abs (colour.getBlue() - bars[i].getBlue()) });
    }

    return largest;
}

} // namespace orlavo::test
