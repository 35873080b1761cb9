#pragma once

#include "engine/Track.h"
#include "model/Sample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <string>
#include <vector>

namespace orlavo::test
{

// A folder of audio files written by a test, deleted with it.
class AudioFolder
{
public:
    AudioFolder();
    ~AudioFolder();

    juce::File file (const std::string& name) const { return folder.getChildFile (name); }

    // Writes a 16-bit WAV file whose sample (channel, frame) is value (channel, frame) / 32768,
    // and returns a sample record for it, filled in as the asset store would (path, frames,
    // rate), as a one-off event at 0 dB.
    Sample writeWav (const std::string& name, double rate, int channels, int frames,
                     const std::function<int (int, int)>& value) const;

    // Encodes a WAV file of this folder to MP3 with ffmpeg and returns its record, filled in as
    // the asset store does: the frames of the sound, without the encoder's delay and padding.
    // Fails the test when ffmpeg fails.
    Sample makeMp3 (const std::string& wavName, const std::string& mp3Name) const;

    // The frame count of the framework's own reader, which counts an MP3's encoder delay and
    // padding in.
    static uint64_t framesWithEncoderGap (const juce::File& file);

    // The file's channels as the engine reads them (floats; an MP3 without its encoder's gap).
    static std::vector<std::vector<float>> readAll (const juce::File& file);

private:
    juce::File folder;
};

// The samples of one channel of a track; empty for a channel the track does not have.
std::vector<float> channelOf (const Track& track, int channel);

} // namespace orlavo::test

#include "model/AlertBase.h"
#include "model/AssetLibrary.h"

namespace orlavo::test
{

// An asset library with one current package (tempo 120) whose samples are WAV files written
// into a folder: every loop and event kind the arrangement places, and a sonic logo.
class TestCatalogue
{
public:
    explicit TestCatalogue (const AudioFolder& folder, double fileRate = 44100.0);

    Package& package() { return *library.getCurrentPackage(); }

    AlertBase reporter;
    AssetLibrary library;
};

} // namespace orlavo::test
