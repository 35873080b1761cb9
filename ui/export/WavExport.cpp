/*
 * Produces the WAV that every export starts from. renderMainSong sizes a buffer to the kernel's
 * main piece and has the kernel process it block by block. writeWav streams that buffer into a
 * 24-bit WAV file in fixed chunks, reporting progress between them. It then reopens the file to
 * check the header. renderMainSongToWav chains the two without progress reports.
 */
#include "ui/export/WavExport.h"

#include "ui/export/ExportRules.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <memory>
#include <new>

namespace orlavo
{

namespace
{
// The read-back check also requires this depth, so a writer that falls back to another depth
// fails.
constexpr int bitsPerSample = 24;
constexpr size_t streamBufferSize = 16384;
// For a 200000-sample piece the blocks are 65536, 65536, 65536 and 3392 samples long, with
// progress reports of 0.33, 0.66, 0.98 and 1.0.
constexpr int writeBlockSize = 65536; // samples per channel between two progress reports

// Whether the finished file reads back as the header promises.
bool readsBackAs (const juce::File& file, int channels, double rate, uint64_t length)
{
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat format;
    // The true argument gives the reader ownership of the released stream.
    const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));

    return reader != nullptr && static_cast<int> (reader->numChannels) == channels && reader->sampleRate == rate
           && reader->bitsPerSample == bitsPerSample && static_cast<uint64_t> (reader->lengthInSamples) == length;
}
} // namespace

bool renderMainSong (AudioKernel& kernel, RenderedPiece& piece)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto length = kernel.getMainSongLength();
    const auto blocks = exportBlocks (length, AudioKernel::maxBlockSize);
    const auto channels = static_cast<int> (kernel.getNumChannels());
    const auto rate = kernel.getMainSongRate();

    // An empty block list, no channels or no rate all mean there is no piece to copy.
    if (blocks.empty() || channels <= 0 || rate <= 0.0)
        return false;

    try
    {
        // A long piece may not fit in memory; the exception leaves the piece empty rather than
        // half sized.
        piece.samples.setSize (channels, static_cast<int> (length));
    }
    catch (const std::bad_alloc&)
    {
        piece = RenderedPiece();
        return false;
    }

    // Zeroed before the kernel processes each block into it.
    piece.samples.clear();
    piece.rate = rate;

    for (const auto& block : blocks)
        kernel.process (piece.samples.getArrayOfWritePointers(), piece.samples.getNumChannels(), block.length, block.start, true);

    return true;
}

bool writeWav (const RenderedPiece& piece, const juce::File& file, const std::function<bool (double)>& keepGoing)
{
    const auto channels = piece.samples.getNumChannels();
    const auto length = piece.samples.getNumSamples();

    if (channels <= 0 || length <= 0 || piece.rate <= 0.0)
        return false;

    // A FileOutputStream appends to an existing file, hence the rule that the file must be empty
    // or missing.
    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferSize);

    if (stream->failedToOpen())
        return false;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), piece.rate, juce::AudioChannelSet::canonicalChannelSet (channels), bitsPerSample, {}, 0));

    if (writer == nullptr)
        return false; // the stream is still ours and closes here

    auto* output = stream.release(); // the writer owns it now
    auto written = true;

    for (int start = 0; written && start < length; start += writeBlockSize)
    {
        // Only the last chunk can be shorter than writeBlockSize.
        const auto count = std::min (writeBlockSize, length - start);
        written = writer->writeFromAudioSampleBuffer (piece.samples, start, count);

        // A false answer ends the loop; the writer is still reset below, so the stream is closed
        // either way.
        if (written && keepGoing)
            written = keepGoing (static_cast<double> (start + count) / static_cast<double> (length));
    }

    // The writer is flushed first, then its stream, whose status catches a failed disk write.
    written = written && writer->flush();
    output->flush();
    written = written && output->getStatus().wasOk();
    writer.reset(); // writes the header once more and closes the file

    // Reopening compares channels, rate, bit depth and length with what was written.
    return written && readsBackAs (file, channels, piece.rate, static_cast<uint64_t> (length));
}

bool renderMainSongToWav (AudioKernel& kernel, const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    RenderedPiece piece;
    // The && order means nothing is written when rendering fails.
    return renderMainSong (kernel, piece) && writeWav (piece, file);
}

} // namespace orlavo
