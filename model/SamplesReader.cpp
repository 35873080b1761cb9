/*
 * Builds the sample catalogue from a JSON text. parseSamples makes a SamplesReader over the text,
 * hands each element of its value to readSample, and calls releaseValue once every element is
 * read, so afterwards only the adopted samples remain. readSample fills a Sample field by field
 * using the reader's getString and reporting helpers. It then leaves out a sample whose name is
 * not a plain file name, or whose longest written part name is beyond projectNameAllowance; only
 * samples that pass both checks are adopted. Any exception thrown while reading ends the whole
 * parse, and the reader, with every sample adopted so far, is destroyed.
 */
#include "model/SamplesReader.h"

#include "model/CatalogueText.h"
#include "model/JsonValues.h"
#include "model/ProjectLimits.h"
#include "model/ProjectTextCount.h"

#include <iostream>

namespace orlavo
{

// The unique_ptr is stored before its address is appended, so samples only ever holds addresses
// that ownedSamples owns. When ownedSamples grows it moves the pointers and not the Sample
// objects, so earlier addresses stay valid.
Sample* SamplesReader::adopt (std::unique_ptr<Sample> sample)
{
    ownedSamples.push_back (std::move (sample));
    samples.push_back (ownedSamples.back().get());
    return samples.back();
}

namespace
{
// A number that may be absent (reported, 0) or null (0).
int32_t readReportedNumber (const SamplesReader& reader, const nlohmann::json& element, const char* key)
{
    // An absent key is reported and gives 0, and null gives 0 without a report. Any other value
    // goes to readInt32, and whatever that throws fails the whole list.
    if (! hasMember (element, key))
    {
        reader.reportMissingKey (key);
        return 0;
    }

    const auto& value = element[key];
    return value.is_null() ? 0 : readInt32 (value, key);
}

std::vector<int64_t> readTransients (const std::string& text)
{
    std::vector<int64_t> transients;

    // Each piece goes through std::stoi, so a piece that is not a number, or is outside int's
    // range, throws and fails the whole catalogue through parseSamples' catch.
    for (const auto& piece : splitString (text, ';'))
        transients.push_back (std::stoi (piece));

    return transients;
}

// Whole decibels: the catalogue's number is read as an integer first. A gain above the bound is
// lowered to it, with a diagnostic line that names the sample.
float readGain (const SamplesReader& reader, const nlohmann::json& element, const std::string& name)
{
    // The comparison is made on the value as a float. For example, 30 is above 24, so the sample
    // plays at 24 dB with the line "a gain of 30 dB is beyond 24 dB; it plays at 24 dB", while −60
    // is returned as it is.
    const auto decibels = readReportedNumber (reader, element, "gain");

    if ((float) decibels <= maxSampleGainDecibels)
        return (float) decibels;

    const auto bound = std::to_string ((int) maxSampleGainDecibels);

    // The diagnostic line is written only when a reporter is given; the gain is lowered either
    // way.
    if (auto* reporter = reader.getReporter())
        reporter->writeDiagnosticLine ("Sample " + name + ": a gain of " + std::to_string (decibels) + " dB is beyond "
                                       + bound + " dB; it plays at " + bound + " dB.");
    return maxSampleGainDecibels;
}

void readSample (SamplesReader& reader, const nlohmann::json& element)
{
    auto sample = std::make_unique<Sample>();

    // An absent name is reported, and a null name leaves the name empty.
    if (! hasMember (element, "name"))
        reader.reportMissingKey ("name");
    else if (! element["name"].is_null())
        sample->name = readString (element["name"], "a sample's \"name\"");

    // The sample's name is passed so that reports of unknown types can name it. A subtype is
    // looked up only for a loop or an event; for any other type both subtypes stay 0.
    sample->type = lookUpReportedType (sampleTypes(), reader.getString (element, "type"), reader, sample->name);

    const auto subType = reader.getString (element, "subType");

    if (sample->type == loopSample)
        sample->loopSubType = lookUpReportedType (trackTypes(), subType, reader, sample->name);
    else if (sample->type == eventSample)
        sample->eventSubType = lookUpReportedType (eventTypes(), subType, reader, sample->name);

    sample->id = readReportedNumber (reader, element, "id");
    sample->package = readReportedNumber (reader, element, "package");
    sample->loopIn = parseScoreTime (reader.getString (element, "loopIn"));
    sample->loopOut = parseScoreTime (reader.getString (element, "loopOut"));
    sample->gain = readGain (reader, element, sample->name);
    sample->parts = splitString (reader.getString (element, "parts"), ';');
    sample->instruments = splitString (reader.getString (element, "instruments"), ';');
    sample->riserPoint = parseScoreTime (reader.getString (element, "riserPoint"));
    sample->isTheme = readInt32 (memberOrNull (element, "isTheme"), "a sample's \"isTheme\"") != 0;
    sample->transients = readTransients (reader.getString (element, "transients"));

    // This prints before the name and part checks, so a sample that is then left out is still
    // announced.
    if (sample->isTheme)
        std::cout << sample->name << " is Theme !!" << std::endl;

    // The checks below come after every field is read, so a field that throws fails the whole list
    // even for a sample that would have been left out.
    sample->sampleUrl = reader.getString (element, "sampleUrl");

    // The name becomes a file name in the asset folder: anything else stays out of the catalogue.
    if (! isPlainFileName (sample->name))
    {
        reportUnsafeFileName (reader, sample->name);
        return;
    }

    // A part name becomes a part's name in the project, whose files are bounded for names of
    // this length at most.
    if (const auto bytes = longestWrittenPartName (sample->parts); bytes > projectNameAllowance)
    {
        if (auto* reporter = reader.getReporter())
            reporter->writeDiagnosticLine ("Sample " + sample->name + ": a part name of " + std::to_string (bytes) + " bytes is beyond "
                                           + std::to_string (projectNameAllowance) + "; the sample is left out.");
        return;
    }

    // Only samples that passed both checks get here, so samples keeps the catalogue's order
    // without the ones left out.
    reader.adopt (std::move (sample));
}
} // namespace

std::unique_ptr<SamplesReader> parseSamples (const std::string& text, AlertBase* reporter, std::string* failure)
{
    try
    {
        auto reader = std::make_unique<SamplesReader> (text, reporter);
        forEachElement (reader->getValue(), [&] (const nlohmann::json& element)
                        {
                            readSample (*reader, element);
                        });
        // This runs only after the loop, because readSample reads every field from the tree that
        // getValue returns.
        reader->releaseValue();
        return reader;
    }
    catch (const std::exception& e)
    {
        // The reason is stored only when a failure pointer is given; the caller gets an empty
        // pointer in either case.
        if (failure != nullptr)
            *failure = e.what();

        return {};
    }
}

} // namespace orlavo
