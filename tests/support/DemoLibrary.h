#pragma once

#include "media/SampleFileReader.h"
#include "model/AssetLibrary.h"
#include "model/PackagesReader.h"
#include "model/SamplesReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace orlavo::test
{

// Fills the library with the demo universes the build generates (their folder is
// ORLAVO_DEMO_UNIVERSES_DIR), with their files resolved as the asset store leaves them; the first
// universe becomes current. The catalogue ({"packages": [...], "samples": [...]}) may be changed
// before the readers see it, and what they report goes to the reporter when one is given.
inline void loadDemoUniverses (AssetLibrary& library, const juce::File& root, AlertBase* reporter = nullptr,
                               const std::function<void (nlohmann::json& catalogue)>& change = {})
{
    std::ifstream in (root.getChildFile ("catalogue.json").getFullPathName().toStdString());
    auto catalogue = nlohmann::json::parse (in);

    if (change)
        change (catalogue);

    auto packages = parsePackages (catalogue.at ("packages").dump(), reporter);
    auto samples = parseSamples (catalogue.at ("samples").dump(), reporter);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto resolve = [&] (Sample& sample, const juce::File& file)
    {
        const auto reader = std::move (openSampleFile (formats, file).reader);

        if (reader == nullptr)
            return;

        sample.localPath = file.getFullPathName().toStdString();
        sample.length = static_cast<uint64_t> (reader->lengthInSamples);
        sample.fileRate = reader->sampleRate;
    };

    const auto files = root.getChildFile ("files");

    for (auto* sample : samples->samples)
        resolve (*sample, files.getChildFile (std::to_string (sample->package)).getChildFile (sample->name));

    for (auto& package : packages->packages)
        if (package.sonicLogo != nullptr)
            resolve (*package.sonicLogo, files.getChildFile (package.sonicLogo->name));

    library.setCatalogue (std::move (packages), std::move (samples));
    library.setCurrentPackage (&library.getPackages()->front());
}

// A library of the demo universes.
class DemoLibrary
{
public:
    explicit DemoLibrary (const juce::File& root) { loadDemoUniverses (library, root); }

    Package& package (size_t index) { return library.getPackages()->at (index); }

    AssetLibrary library;
};

} // namespace orlavo::test
