#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orlavo
{

// A sample file opened for reading its sound.
struct SampleFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;

    // True when the reader leaves out the silence its encoder declared around the sound (an MP3
    // with a LAME/Xing header): its length is then the sound's, and whatever a plain decoder
    // gives past it is padding, not sound.
    bool withoutEncoderGap = false;
};

// Opens a sample file. The framework's readers serve every format; an MP3 whose LAME/Xing
// header declares the encoder's delay and padding is read without them (see Mp3EncoderGap), so
// that its frame 0 is the first frame of the sound and its length the sound's length, as for
// its WAV twin. No reader when no registered format opens the file.
//
// The reader is positioned for reading from frame 0 on: reading in order from there decodes
// the file once, front to back. Any thread; the format manager is only read.
SampleFile openSampleFile (juce::AudioFormatManager& formats, const juce::File& file);

} // namespace orlavo
