// Draws the editor's PNG resources and writes them into a folder (resources/ of the source tree
// when run through the orlavo_regenerate_resource_images target).
//   orlavo_make_resource_images --out FOLDER
#include "ResourceImages.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

int main (int argc, char** argv)
{
    juce::String outFolder;

    // The loop stops one short of argc, so argv[i + 1] always exists. A trailing "--out" with no
    // value is ignored, and when "--out" appears more than once the last value wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--out")
            outFolder = argv[i + 1];

    // A relative path is refused, so the output folder never depends on the working directory.
    // Exit code 2 marks a usage error and 1 a failure to create or write.
    if (outFolder.isEmpty() || ! juce::File::isAbsolutePath (outFolder))
    {
        std::cerr << "usage: orlavo_make_resource_images --out ABSOLUTE_FOLDER" << std::endl;
        return 2;
    }

    // Initialised before any drawing, since the header requires the message thread for the
    // wordmarks' embedded typefaces.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (outFolder);

    // Also succeeds when the folder already exists; the files in it are then replaced one by one.
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    for (const auto& resource : orlavo::resourceImages())
    {
        const auto image = orlavo::drawResourceImage (resource.fileName);
        const auto file = folder.getChildFile (resource.fileName);
        juce::MemoryOutputStream png;

        // Stops at the first image that cannot be encoded or written, so images later in the list
        // are not written by this run.
        if (! juce::PNGImageFormat().writeImageToStream (image, png) || ! file.replaceWithData (png.getData(), png.getDataSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << std::endl;
            return 1;
        }

        std::cout << file.getFullPathName() << " (" << png.getDataSize() << " bytes)" << std::endl;
    }

    return 0;
}
