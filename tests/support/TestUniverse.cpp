/*
 * Builds the files and catalogue of the test data folder. writeWav renders sine tones with the
 * JUCE WAV writer, while writeMp3 and encodeMp3 hand the encoding to ffmpeg through runFfmpeg. The
 * TestUniverse constructor uses them to fill files/ and then writes catalogue.json. The local
 * sample and package helpers shape entries as the catalogue sends them, with sampleUrl and
 * sonicLogoUrl set to the served files/ paths. downloads pairs each file with the package number
 * that storedFile turns into its place in the asset folder.
 */
#include "support/TestUniverse.h"

#include "platform/ProcessRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace orlavo::test
{

bool writeWav (const juce::File& file, double seconds, double sampleRate)
{
    // The directory must exist before the stream can be opened. The old file is deleted because a
    // JUCE file output stream opens an existing file at its end and would append to it.
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    // Truncated to whole frames: 0.25 s at 44100 Hz gives 11025 frames.
    const auto frames = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, frames);

    for (int i = 0; i < frames; ++i)
    {
        // A 220 Hz sine at a quarter of full scale, the same on both channels.
        const auto value = 0.25f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / (float) sampleRate);
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }

    juce::WavAudioFormat format;
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    // Two channels of 16-bit samples. If no writer is made, stream still owns the stream and
    // deletes it on return.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

bool writeMp3 (const juce::File& file, double seconds)
{
    file.getParentDirectory().createDirectory();
    // ffmpeg generates a 330 Hz sine of the given length itself (lavfi), so no source file is
    // needed. It is written as stereo 44.1 kHz MP3 at 128 kbit/s.
    const auto ffmpeg = runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=330:duration=" + juce::String (seconds).toStdString(),
                                     "-ac", "2", "-ar", "44100", "-codec:a", "libmp3lame", "-b:a", "128k",
                                     file.getFullPathName().toStdString() });
    // A successful run alone is not enough: the output file must also exist and have some content.
    return ffmpeg.succeeded() && file.getSize() > 0;
}

bool encodeMp3 (const juce::File& source, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    const auto ffmpeg = runFfmpeg ({ "-i", source.getFullPathName().toStdString(), "-codec:a", "libmp3lame", "-b:a", "128k",
                                     file.getFullPathName().toStdString() });
    return ffmpeg.succeeded() && file.getSize() > 0;
}

juce::File TestUniverse::storedFile (const juce::File& assetFolder, int package, const std::string& name)
{
    // Packages above zero get a subfolder named by their number, and anything else uses the asset
    // folder itself. For example, package 2 and "kick.wav" give assetFolder/2/kick.wav, while
    // package -1 and "logo1.wav" give assetFolder/logo1.wav.
    const auto folder = package > 0 ? assetFolder.getChildFile (juce::String (package)) : assetFolder;
    return folder.getChildFile (name);
}

namespace
{
nlohmann::json sample (int id, const std::string& name, int package, const std::string& type, const std::string& subType,
                       const std::string& riserPoint = "")
{
    // Gain -3, and the served files/ path of the same name as sampleUrl, so each entry points at
    // the file written under that name.
    return { { "id", id }, { "name", name }, { "type", type }, { "subType", subType }, { "package", package }, { "loopIn", "" }, { "loopOut", "" }, { "gain", -3 }, { "parts", "" }, { "instruments", "" }, { "riserPoint", riserPoint }, { "isTheme", 0 }, { "transients", "" }, { "sampleUrl", TestUniverse::filePath (name) } };
}

nlohmann::json package (int id, const std::string& name, const std::string& logo)
{
    return { { "id", id }, { "name", name }, { "tempo", 120 }, { "brand", name + " Brand" }, { "sonicLogo", logo }, { "sonicLogoUrl", TestUniverse::filePath (logo) }, { "introParts", "intro;verse" }, { "climaxParts", "chorus" } };
}
} // namespace

TestUniverse::TestUniverse (const juce::File& dataFolder)
    : folder (dataFolder)
{
    const auto files = folder.getChildFile ("files");

    // Each WAV file is a quarter of a second long.
    for (const auto* name : { "logo1.wav", "kick.wav", "crash.wav", "logo2.wav", "pad.wav", "hit.wav", "orphan.wav" })
        writeWav (files.getChildFile (name), 0.25);

    for (const auto* name : { "bass.mp3", "logo3.mp3" })
        writeMp3 (files.getChildFile (name), 0.5);

    // Runs after the WAV loop, since kick.mp3 is encoded from the kick.wav written there.
    encodeMp3 (files.getChildFile ("kick.wav"), files.getChildFile ("kick.mp3"));

    catalogue = {
        { "packages", nlohmann::json::array ({ package (1, "Empty", "logo1.wav"),
                                               package (2, "Alpha", "logo2.wav"),
                                               package (3, "Beta", "logo3.mp3") }) },
        { "samples", nlohmann::json::array ({ sample (201, "kick.wav", 2, "loop", "drums"),
                                              sample (202, "bass.mp3", 2, "loop", "bassLine", "0.2"),
                                              sample (203, "crash.wav", 2, "event", "crash"),
                                              sample (204, "kick.mp3", 2, "loop", "drums"),
                                              sample (301, "pad.wav", 3, "loop", "chords", "4.0"),
                                              sample (302, "hit.wav", 3, "event", "fill"),
                                              sample (901, "orphan.wav", 9, "event", "fill") }) },
    };

    writeCatalogue (catalogue);

    // Sonic logos carry -1, so storedFile places them in the asset folder itself. orphan.wav is
    // not among the downloads.
    downloads = { { -1, "logo1.wav" }, { 2, "kick.wav" }, { 2, "bass.mp3" }, { 2, "crash.wav" }, { 2, "kick.mp3" }, { -1, "logo2.wav" }, { 3, "pad.wav" }, { 3, "hit.wav" }, { -1, "logo3.mp3" } };
}

void TestUniverse::writeCatalogue (const nlohmann::json& json) const
{
    // Indented by two spaces; replaceWithText overwrites the whole file.
    folder.getChildFile ("catalogue.json").replaceWithText (juce::String (json.dump (2)));
}

} // namespace orlavo::test
