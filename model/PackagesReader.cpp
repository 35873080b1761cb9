#include "model/PackagesReader.h"

#include "model/CatalogueText.h"
#include "model/JsonValues.h"

#include <map>

namespace orlavo
{

Sample* PackagesReader::adopt (std::unique_ptr<Sample> sample)
{
    ownedSamples.push_back (std::move (sample));
    return ownedSamples.back().get();
}

namespace
{
void readPackage (PackagesReader& reader, const nlohmann::json& element)
{
    Package package;
    package.name = readString (memberOrNull (element, "name"), "a package's \"name\"");
    package.id = readInt32 (memberOrNull (element, "id"), "a package's \"id\"");
    package.tempo = readInt32 (memberOrNull (element, "tempo"), "a package's \"tempo\"");
    const auto sonicLogoName = reader.getString (element, "sonicLogo");
    package.brand = readString (memberOrNull (element, "brand"), "a package's \"brand\"");
    package.introParts = splitString (reader.getString (element, "introParts"), ';');
    package.climaxParts = splitString (reader.getString (element, "climaxParts"), ';');

    auto sonicLogo = std::make_unique<Sample>();
    sonicLogo->name = sonicLogoName;
    sonicLogo->sampleUrl = reader.getString (element, "sonicLogoUrl");

    // The name becomes a file name in the asset folder. An unsafe one leaves a sonic logo
    // without name or address, which is never downloaded and never found on disk.
    if (! isPlainFileName (sonicLogo->name))
    {
        reportUnsafeFileName (reader, sonicLogo->name);
        sonicLogo->name.clear();
        sonicLogo->sampleUrl.clear();
    }

    package.sonicLogo = reader.adopt (std::move (sonicLogo));
    reader.packages.push_back (std::move (package));
}
} // namespace

std::unique_ptr<PackagesReader> parsePackages (const std::string& text, AlertBase* reporter, std::string* failure)
{
    try
    {
        auto reader = std::make_unique<PackagesReader> (text, reporter);
        forEachElement (reader->getValue(), [&] (const nlohmann::json& element)
                        {
                            readPackage (*reader, element);
                        });
        reader->releaseValue();
        return reader;
    }
    catch (const std::exception& e)
    {
        if (failure != nullptr)
            *failure = e.what();

        return {};
    }
}

void attachSamples (const std::vector<Sample*>& samples, Package& package)
{
    for (auto* sample : samples)
        if (sample != nullptr && sample->package == package.id)
            package.samples.push_back (sample);
}

void attachSamplesToPackages (const std::vector<Sample*>& samples, std::vector<Package>& packages)
{
    // Packages may share an id: each of them receives the samples of that id.
    std::map<int32_t, std::vector<Package*>> packagesById;

    for (auto& package : packages)
        packagesById[package.id].push_back (&package);

    for (auto* sample : samples)
    {
        if (sample == nullptr)
            continue;

        const auto found = packagesById.find (sample->package);

        if (found != packagesById.end())
            for (auto* package : found->second)
                package->samples.push_back (sample);
    }
}

} // namespace orlavo
