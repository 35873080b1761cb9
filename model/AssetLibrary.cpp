#include "model/AssetLibrary.h"

#include "model/Random.h"

namespace orlavo
{

void AssetLibrary::setCatalogue (std::unique_ptr<PackagesReader> packageReader, std::unique_ptr<SamplesReader> sampleReader)
{
    currentPackage = nullptr;
    packages = nullptr;

    if (packageReader != nullptr)
    {
        packages = &packageReader->packages;

        if (sampleReader != nullptr)
            attachSamplesToPackages (sampleReader->samples, *packages);

        packageReaders.push_back (std::move (packageReader));
    }

    if (sampleReader != nullptr)
        sampleReaders.push_back (std::move (sampleReader));
}

void AssetLibrary::setCurrentPackage (Package* package) noexcept
{
    if (package == nullptr)
    {
        currentPackage = nullptr;
        return;
    }

    if (packages == nullptr)
        return;

    for (auto& candidate : *packages)
    {
        if (&candidate == package)
        {
            currentPackage = package;
            return;
        }
    }
}

Package* AssetLibrary::findPackageById (int32_t id) const noexcept
{
    if (packages == nullptr)
        return nullptr;

    for (auto it = packages->rbegin(); it != packages->rend(); ++it)
        if (it->id == id)
            return &*it;

    return nullptr;
}

Sample* AssetLibrary::findSampleById (int32_t id) const
{
    if (currentPackage == nullptr)
        return nullptr;

    // The first match in a shuffled copy of the samples is a uniform pick among the matches.
    // Only the matches are shuffled, with the one seed a shuffle of the whole list would draw,
    // so a project read costs no copy of the package per id and later seeds stay as they were.
    std::vector<Sample*> matches;

    for (auto* sample : currentPackage->samples)
        if (sample != nullptr && sample->id == id)
            matches.push_back (sample);

    shuffleVector (matches);
    return matches.empty() ? nullptr : matches.front();
}

std::vector<Sample*> AssetLibrary::shuffledSamples() const
{
    if (currentPackage == nullptr)
        return {};

    auto samples = currentPackage->samples;
    shuffleVector (samples);
    return samples;
}

} // namespace orlavo
