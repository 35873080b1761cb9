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
            for (auto& package : *packages)
                attachSamples (sampleReader->samples, package);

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

    for (auto* sample : shuffledSamples())
        if (sample != nullptr && sample->id == id)
            return sample;

    return nullptr;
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
