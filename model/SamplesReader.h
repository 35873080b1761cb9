#pragma once

#include "model/JsonDocument.h"
#include "model/Sample.h"

#include <memory>
#include <string>
#include <vector>

namespace orlavo
{

// The samples read from one catalogue text. The reader owns them; samples is the list of their
// addresses in catalogue order, which stay valid for the reader's life.
class SamplesReader final : public JsonDocument
{
public:
    using JsonDocument::JsonDocument;

    // Takes ownership of a sample, appends its address to samples and returns it.
    Sample* adopt (std::unique_ptr<Sample> sample);

    std::vector<Sample*> samples;

private:
    std::vector<std::unique_ptr<Sample>> ownedSamples;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplesReader)
};

// Reads the catalogue's sample list. Missing optional keys and unknown type names are reported
// and reading goes on; a sample whose name is not a plain file name is reported and left out; a
// gain above maxSampleGainDecibels is lowered to it, with a diagnostic line to the reporter; a
// sample with a part name longer than projectNameAllowance bytes as a project writes it is left
// out, with a diagnostic line.
// A text that is not JSON, or a value the format refuses, fails the whole list: the result is
// then empty, everything read so far is freed, and the reason goes to *failure when given.
// Writes one line to standard output for every theme sample.
std::unique_ptr<SamplesReader> parseSamples (const std::string& text, AlertBase* reporter,
                                             std::string* failure = nullptr);

} // namespace orlavo
