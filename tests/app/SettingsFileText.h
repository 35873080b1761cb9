#pragma once

#include <juce_core/juce_core.h>

namespace orlavo::test
{

// Every byte of a compressed settings file after decompression, the zero bytes between its
// strings turned into line feeds, so tests can search it for text that must (not) be there.
inline juce::String settingsFileText (const juce::File& file)
{
    juce::FileInputStream input (file);

    if (! input.openedOk())
        return {};

    input.readInt(); // the format's magic number
    juce::GZIPDecompressorInputStream gzip (input);
    juce::MemoryBlock bytes;
    gzip.readIntoMemoryBlock (bytes);

    auto* data = static_cast<char*> (bytes.getData());

    for (size_t i = 0; i < bytes.getSize(); ++i)
        if (data[i] == 0)
            data[i] = '\n';

    return juce::String::fromUTF8 (data, (int) bytes.getSize());
}

} // namespace orlavo::test
