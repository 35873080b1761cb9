#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orlavo::test
{

// A small catalogue with real audio files, written into a data folder the local backend serves
// (catalogue.json and files/). Three packages:
//   1 "Empty"  no samples; sonic logo logo1.wav
//   2 "Alpha"  kick.wav, bass.mp3, crash.wav, kick.mp3 (kick.wav encoded, a ".wav"/".mp3" pair);
//              sonic logo logo2.wav
//   3 "Beta"   pad.wav, hit.wav; sonic logo logo3.mp3
// The loops bass.mp3 and pad.wav carry riser points, of two beats and of four bars, as loops of
// real catalogues do.
// and orphan.wav, whose package 9 does not exist. The WAV files are written by the framework,
// the MP3 files by ffmpeg.
struct TestUniverse
{
    explicit TestUniverse (const juce::File& dataFolder);

    // Rewrites catalogue.json with the given JSON.
    void writeCatalogue (const nlohmann::json& catalogue) const;

    // The served path of a file ("files/<name>").
    static std::string filePath (const std::string& name) { return "files/" + name; }

    // Where the store keeps a sample of the given package.
    static juce::File storedFile (const juce::File& assetFolder, int package, const std::string& name);

    juce::File folder;
    nlohmann::json catalogue;

    // The sonic logo of the package without samples, which the store drops once its files are in.
    static constexpr const char* droppedPackageLogo = "logo1.wav";

    // Every file the store downloads into an empty asset folder: {package, name}.
    std::vector<std::pair<int, std::string>> downloads;
};

// A short stereo WAV file; false when it could not be written.
bool writeWav (const juce::File& file, double seconds, double sampleRate = 44100.0);

// A short stereo MP3 file made by ffmpeg.
bool writeMp3 (const juce::File& file, double seconds);

// The MP3 twin of an audio file, encoded by ffmpeg.
bool encodeMp3 (const juce::File& source, const juce::File& file);

} // namespace orlavo::test
