// orlavo_make_universes: writes the demo audio universes for the local backend.
//
//   orlavo_make_universes --out DIR [--ffmpeg PATH] [--if-missing]
//
// With --if-missing nothing is done when DIR/catalogue.json already exists.
#include "UniverseGenerator.h"

#include <filesystem>
#include <iostream>

int main (int argc, char** argv)
{
    orlavo::GeneratorOptions options;
    bool ifMissing = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        // Each flag takes the following argument as its value; a trailing flag with no value falls
        // through to the usage error. A repeated flag overwrites the earlier value.
        if ((arg == "--out" || arg == "--ffmpeg") && i + 1 < argc)
            (arg == "--out" ? options.outputDir : options.ffmpeg) = argv[++i];
        else if (arg == "--if-missing")
            ifMissing = true;
        else
        {
            std::cerr << "usage: orlavo_make_universes --out DIR [--ffmpeg PATH] [--if-missing]" << std::endl;
            return 2;
        }
    }

    // Checked after parsing because --out may appear anywhere; an explicit empty value is rejected
    // here too.
    if (options.outputDir.empty())
    {
        std::cerr << "orlavo_make_universes: --out is required" << std::endl;
        return 2;
    }

    // Only catalogue.json is checked, so its presence alone counts as done.
    if (ifMissing && std::filesystem::exists (std::filesystem::path (options.outputDir) / "catalogue.json"))
        return 0;

    std::string error;

    // Generation failures exit with 1, which keeps them apart from usage errors (2).
    if (! orlavo::generateUniverses (options, error))
    {
        std::cerr << "orlavo_make_universes: " << error << std::endl;
        return 1;
    }

    std::cout << "Demo universes written to " << options.outputDir << std::endl;
    return 0;
}
