#pragma once

#include "model/Package.h"
#include "model/PackagesReader.h"
#include "model/SamplesReader.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace orlavo
{

// The audio universes and their samples, and which one is current. Everything outside the asset
// store reaches packages and samples through these operations; the asset manager adds the part
// that fills the list from the backend and the asset folder.
//
// Ownership: the library keeps every catalogue reader it is given until it is destroyed, and
// the readers own the Sample records. A Sample's address therefore stays valid for the library's
// whole life, whatever later happens to the package list. Package values live in the newest
// package reader's list; a pointer to one (the current package, a picker's button) stays valid
// until that list is next changed, which happens only while the asset store is refreshed.
//
// Thread contract: the catalogue is set and the list changed only while the asset store is
// being filled, before it reports that it is ready; everything else runs on the message thread.
class AssetLibrary
{
public:
    AssetLibrary() = default;
    virtual ~AssetLibrary() = default;

    // Takes both readers for good. The package list becomes the package reader's list, every
    // package receives its samples (attachSamples, in sample-list order), and no package is
    // current. Either reader may be empty; an empty package reader leaves no list at all.
    void setCatalogue (std::unique_ptr<PackagesReader> packageReader, std::unique_ptr<SamplesReader> sampleReader);

    // The package list, or nullptr before the first catalogue.
    std::vector<Package>* getPackages() noexcept { return packages; }
    const std::vector<Package>* getPackages() const noexcept { return packages; }

    // The current package, or nullptr.
    Package* getCurrentPackage() const noexcept { return currentPackage; }

    // Makes a package of the list current; nullptr makes none current. A pointer that is not
    // into the list is ignored.
    void setCurrentPackage (Package* package) noexcept;

    // The last package of the list with this id, or nullptr.
    Package* findPackageById (int32_t id) const noexcept;

    // A current-package sample with this id, or nullptr. When several share the id, one of them
    // at random. The sonic logo is not among the samples and is never found this way.
    Sample* findSampleById (int32_t id) const;

    // A copy of the current package's samples in random order (a freshly seeded MT19937; the
    // rand sequence is not touched); empty with no current package.
    std::vector<Sample*> shuffledSamples() const;

private:
    std::vector<std::unique_ptr<PackagesReader>> packageReaders;
    std::vector<std::unique_ptr<SamplesReader>> sampleReaders;
    std::vector<Package>* packages = nullptr;
    Package* currentPackage = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetLibrary)
};

} // namespace orlavo
