#include "ui/export/WavExport.h"

#include "ui/export/ExportRules.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <new>

namespace orlavo
{

namespace
{
constexpr int bitsPerSample = 24;
constexpr size_t streamBufferSize = 16384;

// Whether the finished file reads back as the header promises.
bool readsBackAs (const juce::File& file, int channels, double rate, uint64_t length)
{
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat format;
    const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));

    return reader != nullptr && static_cast<int> (reader->numChannels) == channels && reader->sampleRate == rate
           && reader->bitsPerSample == bitsPerSample && static_cast<uint64_t> (reader->lengthInSamples) == length;
}
} // namespace

bool renderMainSongToWav (AudioKernel& kernel, const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto length = kernel.getMainSongLength();
    const auto blocks = exportBlocks (length, AudioKernel::maxBlockSize);
    const auto channels = static_cast<int> (kernel.getNumChannels());
    const auto rate = kernel.getMainSongRate();

    if (blocks.empty() || channels <= 0 || rate <= 0.0)
        return false;

    juce::AudioBuffer<float> buffer;

    try
    {
        buffer.setSize (channels, static_cast<int> (length));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    buffer.clear();

    for (const auto& block : blocks)
        kernel.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), block.length, block.start, true);

    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferSize);

    if (stream->failedToOpen())
        return false;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, juce::AudioChannelSet::canonicalChannelSet (channels), bitsPerSample, {}, 0));

    if (writer == nullptr)
        return false; // the stream is still ours and closes here

    auto* output = stream.release(); // the writer owns it now

    auto written = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()) && writer->flush();
    output->flush();
    written = written && output->getStatus().wasOk();
    writer.reset(); // writes the header once more and closes the file

    return written && readsBackAs (file, channels, rate, length);
}

} // namespace orlavo
