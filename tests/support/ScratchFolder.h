#pragma once

#include <juce_core/juce_core.h>

namespace orlavo::test
{

// A new folder in the temporary folder for one test's files, removed with all it holds when the
// object goes.
struct ScratchFolder
{
    explicit ScratchFolder (const juce::String& prefix = "orlavo-test")
        : file (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, ""))
    {
        file.createDirectory();
    }

    ~ScratchFolder() { file.deleteRecursively(); }

    juce::File file;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};

} // namespace orlavo::test
