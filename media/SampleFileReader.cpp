#include "media/SampleFileReader.h"

#include "media/Mp3EncoderGap.h"

#include <algorithm>
#include <vector>

namespace orlavo
{

namespace
{
// The name the framework gives its MP3 reader.
const juce::String mp3FormatName ("MP3 file");
} // namespace

SampleFile openSampleFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    SampleFile result;
    result.reader.reset (formats.createReaderFor (file));
    auto& reader = result.reader;

    if (reader == nullptr || reader->getFormatName() != mp3FormatName)
        return result;

    std::optional<Mp3EncoderGap> gap;

    if (auto stream = file.createInputStream())
        gap = readMp3EncoderGap (*stream);

    if (! gap.has_value() || gap->length <= 0 || gap->start >= reader->lengthInSamples || reader->numChannels == 0)
        return result;

    // The framework's MP3 reader seeks by starting again a frame early, which need not give
    // the same samples as decoding in order: read up to the sound's start first, so that the
    // reads that follow go on in order.
    constexpr int chunk = 4096;
    std::vector<float> skipped ((size_t) chunk * reader->numChannels);
    std::vector<float*> channels (reader->numChannels);

    for (size_t c = 0; c < channels.size(); ++c)
        channels[c] = skipped.data() + c * chunk;

    for (int64_t done = 0; done < gap->start; done += chunk)
        reader->read (channels.data(), (int) channels.size(), done, (int) std::min<int64_t> (chunk, gap->start - done));

    const auto length = std::min<int64_t> (gap->length, reader->lengthInSamples - gap->start);
    reader = std::make_unique<juce::AudioSubsectionReader> (reader.release(), gap->start, length, true);
    result.withoutEncoderGap = true;
    return result;
}

} // namespace orlavo
