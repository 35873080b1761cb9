#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orlavo::test
{

// Clips made once per run by the real ffmpeg from its testsrc pattern (320 × 240, 25 fps, 4 s),
// with the raw pattern itself for comparing decoded pixels.
struct VideoTestClips
{
    static constexpr int width = 320;
    static constexpr int height = 240;
    static constexpr int frameRate = 25;
    static constexpr int frameCount = 100;

    juce::File mp4; // H.264 with an AAC sound track
    juce::File avi; // MPEG-4 part 2
    juce::File audioOnlyM4a;
    juce::File audioOnlyWav;
    juce::File text;
    juce::File empty;
    juce::File missing;
    juce::File pipe; // a named pipe that nothing writes to
    juce::File truncatedMp4; // index at the end, cut off
    juce::File truncatedStreamableMp4; // index first, pictures cut off after about 60 %
    juce::File truncatedAvi;
    juce::File corruptedMp4; // index first, the middle overwritten with noise

    // The pattern's pixels, frame after frame, as RGB bytes.
    std::vector<unsigned char> pattern;

    static const VideoTestClips& get();

    // The pattern frame whose scrolling colour band is closest to the image's.
    int closestPatternFrame (const juce::Image& image) const;

    // The largest channel difference between the image and the colour bars at the top of the
    // pattern (black, red, magenta, blue, yellow, green, cyan, white), sampled at bar centres.
    int largestBarError (const juce::Image& image) const;
};

} // namespace orlavo::test
