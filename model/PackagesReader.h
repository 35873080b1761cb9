#pragma once

#include "model/JsonDocument.h"
#include "model/Package.h"

#include <memory>
#include <string>
#include <vector>

namespace orlavo
{

// The packages read from one catalogue text, with the sonic-logo samples it created. The reader
// owns those samples; the packages point at them.
class PackagesReader final : public JsonDocument
{
public:
    using JsonDocument::JsonDocument;

    // Takes ownership of a sample and returns its address, which stays valid for the reader's life.
    Sample* adopt (std::unique_ptr<Sample> sample);

    std::vector<Package> packages;

private:
    std::vector<std::unique_ptr<Sample>> ownedSamples;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackagesReader)
};

// Reads the catalogue's package list. Missing optional keys are reported and reading goes on;
// a text that is not JSON, or a value of a type the format refuses, fails the whole list:
// the result is then empty, everything read so far is freed, and the reason goes to *failure
// when it is given. A package faster than the limits allow (isTempoWithinLimits), or with a part
// name longer than projectNameAllowance bytes as a project writes it, is read whole, then left
// out of the list with a diagnostic line that names it: its samples attach to nothing. Call on any one thread; it touches only the new reader and the reporter.
std::unique_ptr<PackagesReader> parsePackages (const std::string& text, AlertBase* reporter,
                                               std::string* failure = nullptr);

// Appends to the package's samples, in list order, every sample whose package id is the
// package's id.
void attachSamples (const std::vector<Sample*>& samples, Package& package);

// The same as attachSamples for every package of the list, in one walk of the samples: the time
// grows as (packages + samples) × log (packages), not as their product.
void attachSamplesToPackages (const std::vector<Sample*>& samples, std::vector<Package>& packages);

} // namespace orlavo
