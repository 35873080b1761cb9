#include "model/PackagesReader.h"

#include "model/CatalogueText.h"
#include "model/JsonValues.h"
#include "model/ProjectLimits.h"
#include "model/ProjectTextCount.h"

#include <algorithm>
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
// The diagnostic line for a package that is read whole but left out of the list.
void leaveOut (const PackagesReader& reader, const Package& package, const std::string& why)
{
    if (auto* reporter = reader.getReporter())
        reporter->writeDiagnosticLine ("Package " + package.name + ": " + why + "; the audio universe is left out.");
}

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
    const auto sonicLogoUrl = reader.getString (element, "sonicLogoUrl");

    // Projects are bounded by what the editor makes at the fastest tempo the limits allow and
    // with part names of a bounded length; a universe beyond either would let the editor make
    // projects that no file carries.
    if (! isTempoWithinLimits (package.tempo))
    {
        leaveOut (reader, package, "a tempo of " + std::to_string (package.tempo) + " beats per minute is beyond " + std::to_string ((int) ProjectLimits::fastestTempo));
        return;
    }

    if (const auto bytes = std::max (longestWrittenPartName (package.introParts), longestWrittenPartName (package.climaxParts));
        bytes > projectNameAllowance)
    {
        leaveOut (reader, package, "a part name of " + std::to_string (bytes) + " bytes is beyond " + std::to_string (projectNameAllowance));
        return;
    }

    auto sonicLogo = std::make_unique<Sample>();
    sonicLogo->name = sonicLogoName;
    sonicLogo->sampleUrl = sonicLogoUrl;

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
