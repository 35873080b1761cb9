/*
 * Writes, encodes and reads back audio files for engine tests, and builds a small catalogue on top
 * of them. AudioFolder makes a directory under the temp folder with a unique name and deletes it,
 * with its contents, when it is destroyed. writeWav and makeMp3 put files there and return Sample
 * records; makeMp3 encodes a WAV written earlier by writeWav. readAll and framesWithEncoderGap
 * read a file through two different readers so tests can compare them. TestCatalogue parses one
 * package and eight samples from JSON, writes a stereo WAV for each sample and for the sonic logo,
 * then hands both to its library and makes the package current.
 */
#include "AudioFixtures.h"

#include "media/SampleFileReader.h"
#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

#include <memory>

namespace orlavo::test
{

// The random UUID in the folder name keeps tests running at the same time from sharing a folder.
AudioFolder::AudioFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("orlavo-audio-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

AudioFolder::~AudioFolder()
{
    folder.deleteRecursively();
}

Sample AudioFolder::writeWav (const std::string& name, double rate, int channels, int frames,
                              const std::function<int (int, int)>& value) const
{
    const auto target = file (name);
    // A JUCE file output stream opens an existing file at its end, so without this delete the new
    // WAV would be appended to an older file of the same name.
    target.deleteFile();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (target.createOutputStream());
    EXPECT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) channels, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    stream.release(); // the writer owns it now

    // Integer data for the writer: the 16-bit value in the top bits of a 32-bit word.
    std::vector<std::vector<int>> data ((size_t) channels, std::vector<int> ((size_t) frames));
    std::vector<const int*> pointers;

    for (int c = 0; c < channels; ++c)
    {
        // Casting to uint32_t before the shift keeps negative values well defined: 8000 becomes
        // 524288000 and -1 becomes -65536, and the 16-bit writer keeps the top half of each word.
        for (int i = 0; i < frames; ++i)
            data[(size_t) c][(size_t) i] = (int) ((uint32_t) value (c, i) << 16);

        pointers.push_back (data[(size_t) c].data());
    }

    // The writer takes a null-terminated array of channel pointers, so this entry ends the list.
    pointers.push_back (nullptr);
    EXPECT_TRUE (writer->write (pointers.data(), frames));
    // Destroying the writer finishes the file before the record that points at it is returned.
    writer.reset();

    Sample sample;
    sample.name = name;
    sample.localPath = target.getFullPathName().toStdString();
    sample.type = 2;
    sample.length = (uint64_t) frames;
    sample.fileRate = rate;
    return sample;
}

Sample AudioFolder::makeMp3 (const std::string& wavName, const std::string& mp3Name) const
{
    const auto target = file (mp3Name);
    // The source must already be in this folder, for example from writeWav, because both paths are
    // resolved through file().
    const auto ffmpeg = runFfmpeg ({ "-i", file (wavName).getFullPathName().toStdString(), "-codec:a", "libmp3lame",
                                     "-b:a", "192k", target.getFullPathName().toStdString() });
    EXPECT_TRUE (ffmpeg.started) << ffmpeg.describe();
    EXPECT_TRUE (ffmpeg.succeeded()) << ffmpeg.describe() << "\n"
                                     << ffmpeg.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The length and rate come from the reader that openSampleFile gives back, the same path
    // readAll uses, rather than from the plain reader used in framesWithEncoderGap.
    const auto reader = std::move (openSampleFile (formats, target).reader);
    EXPECT_NE (reader, nullptr);

    Sample sample;
    sample.name = mp3Name;
    sample.localPath = target.getFullPathName().toStdString();
    sample.type = 2;

    // When no reader opens, length and file rate are left unset and only the failed expectation
    // reports the problem.
    if (reader != nullptr)
    {
        sample.length = (uint64_t) reader->lengthInSamples;
        sample.fileRate = reader->sampleRate;
    }

    return sample;
}

uint64_t AudioFolder::framesWithEncoderGap (const juce::File& source)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
    EXPECT_NE (reader, nullptr);
    // Returns 0 both for a file that cannot be read and for one that has no frames.
    return reader != nullptr && reader->lengthInSamples > 0 ? (uint64_t) reader->lengthInSamples : 0;
}

std::vector<std::vector<float>> AudioFolder::readAll (const juce::File& source)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The reader is opened through openSampleFile, as in makeMp3, so the returned frame count
    // matches the length stored in that record.
    const auto reader = std::move (openSampleFile (formats, source).reader);

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

    std::vector<std::vector<float>> channels;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());

    return channels;
}

std::vector<float> channelOf (const Track& track, int channel)
{
    const auto* data = track.getChannel (channel);
    // A null channel pointer means the track has no such channel, so the result is an empty vector
    // instead of a read.
    return data == nullptr ? std::vector<float>() : std::vector<float> (data, data + track.getLength());
}

} // namespace orlavo::test

#include "model/PackagesReader.h"
#include "model/SamplesReader.h"

#include <cmath>

namespace orlavo::test
{

TestCatalogue::TestCatalogue (const AudioFolder& folder, double fileRate)
{
    // Package 7 has tempo 120, so one beat lasts 0.5 s; every sample below points back to it
    // through its package field.
    auto packages = parsePackages (R"([{"name":"Test","id":7,"tempo":120,"sonicLogo":"logo.wav","sonicLogoUrl":"",
                                        "brand":"Test","introParts":"","climaxParts":""}])",
                                   &reporter);

    struct Kind
    {
        const char* name;
        const char* type;
        const char* subType;
        int beats;
    };

    // The beat counts set how long each file is. Ids are given in this order, 1 to 8, so id n
    // matches kinds[n - 1].
    const Kind kinds[] = { { "drums", "loop", "drums", 4 }, { "bass", "loop", "bassLine", 4 }, { "chords", "loop", "chords", 8 }, { "melody", "loop", "melody", 8 }, { "crash", "event", "crash", 2 }, { "riser", "event", "riser", 2 }, { "fill", "event", "fill", 1 }, { "phrase", "event", "phrase", 2 } };

    std::string json = "[";
    int id = 1;

    for (const auto& k : kinds)
    {
        // Only entries after the first get a leading comma, so the array is valid JSON.
        json += std::string (id > 1 ? "," : "") + R"({"name":")" + k.name + R"(.wav","type":")" + k.type
                + R"(","subType":")" + k.subType + R"(","id":)" + std::to_string (id)
                + R"(,"package":7,"gain":-3,"isTheme":0,"instruments":")" + k.name + R"(","parts":"",)"
                + R"("loopIn":"","loopOut":"","riserPoint":"","transients":"","sampleUrl":""})";
        ++id;
    }

    json += "]";
    auto samples = parseSamples (json, &reporter);

    // The files, as the asset store would have found them on disk.
    std::vector<Sample*> all (samples->samples.begin(), samples->samples.end());
    all.push_back (packages->packages.front().sonicLogo);
    uint32_t seed = 1;

    for (auto* sample : all)
    {
        // Indexing kinds by seed - 1 assumes parseSamples keeps the JSON order.
        const auto beats = sample == all.back() ? 4 : kinds[seed - 1].beats;
        // With drums at 4 beats and 44100 Hz this gives 4 × 0.5 × 44100 = 88200 frames.
        const auto frames = (int) (beats * 0.5 * fileRate);
        const auto written = folder.writeWav (sample->name, fileRate, 2, frames, [seed] (int c, int i)
                                              {
                                                  // The phase step, 0.01 × (seed × 7 + c) radians per
                                                  // frame, is different for every file and channel.
                                                  // The amplitude of 8000 is about a quarter of full
                                                  // scale.
                                                  return (int) (8000.0 * std::sin (0.01 * (static_cast<int> (seed) * 7 + c) * i));
                                              });
        // Only the disk fields are copied over, so the parsed record keeps its id, kind and
        // package.
        sample->localPath = written.localPath;
        sample->length = written.length;
        sample->fileRate = written.fileRate;
        ++seed;
    }

    library.setCatalogue (std::move (packages), std::move (samples));
    // The current package is taken from the library's own list after the move, so the pointer
    // refers to the copy the library holds.
    library.setCurrentPackage (&library.getPackages()->front());
}

} // namespace orlavo::test
