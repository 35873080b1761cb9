/*
 * Prepares a demo project from a folder. loadDemoUniverse reads catalogue.json into the library,
 * makes the first package current and fills its samples from audio files under files, failing on
 * the first missing or unreadable one. layOutDemoSections places section markers over a piece of
 * given tempo and length.
 */
#include "tools/common/DemoProject.h"

#include "media/SampleFileReader.h"
#include "model/NameTables.h"
#include "model/PackagesReader.h"
#include "model/SamplesReader.h"
#include "model/SectionTemplate.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orlavo
{

namespace
{
int64_t nearest (double x)
{
    return (int64_t) std::round (x); // halves away from zero
}
} // namespace

bool loadDemoUniverse (AssetLibrary& library, const juce::File& root, AlertBase& reporter)
{
    const auto text = root.getChildFile ("catalogue.json").loadFileAsString().toStdString();

    if (text.empty())
        return false;

    // Parsing without exceptions, so malformed text gives a discarded value instead of throwing.
    const auto catalogue = nlohmann::json::parse (text, nullptr, false);

    if (catalogue.is_discarded() || ! catalogue.contains ("packages") || ! catalogue.contains ("samples"))
        return false;

    // The readers take JSON text, so each list is dumped back to a string; problems they find go
    // to reporter.
    library.setCatalogue (parsePackages (catalogue["packages"].dump(), &reporter), parseSamples (catalogue["samples"].dump(), &reporter));
    auto* packages = library.getPackages();

    if (packages == nullptr || packages->empty())
        return false;

    library.setCurrentPackage (&packages->front());
    auto& package = packages->front();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto files = root.getChildFile ("files");

    auto resolve = [&] (Sample& sample)
    {
        // Samples of package 0 or below sit in files itself, others in a subfolder named after the
        // package number, such as files/3.
        auto file = sample.package > 0 ? files.getChildFile (juce::String (sample.package)) : files;
        file = file.getChildFile (juce::String::fromUTF8 (sample.name.c_str()));
        const auto reader = std::move (openSampleFile (formats, file).reader);

        if (reader == nullptr)
            return false;

        sample.localPath = file.getFullPathName().toStdString();
        // A negative length from the reader counts as 0.
        sample.length = (uint64_t) std::max<juce::int64> (reader->lengthInSamples, 0);
        sample.fileRate = reader->sampleRate;
        return true;
    };

    // A null entry or a file that will not open ends the load, leaving earlier samples already
    // filled.
    for (auto* sample : package.samples)
        if (sample == nullptr || ! resolve (*sample))
            return false;

    // A package without a sonic logo succeeds here; one with a logo also needs that file.
    return package.sonicLogo == nullptr || resolve (*package.sonicLogo);
}

void layOutDemoSections (SectionSettingsManager& manager, double tempo, double duration, int sectionCount)
{
    auto& sections = manager.getProject().sections;
    const auto secondsPerBeat = 60.0 / tempo;

    auto place = [&] (TimeMarker& marker, double fraction)
    {
        // At tempo 120, duration 60 and fraction 0.5 this gives 60 beats, and the first score-time
        // field becomes 15.
        const auto beats = nearest (duration * fraction / secondsPerBeat);
        marker.scoreTime = { (int32_t) nearest ((double) beats / 4.0), 0, 0.0 };
    };

    if (sectionCount <= 0)
    {
        // At tempo 120 and duration 60, g is 1 - 4.5 / 60 = 0.925, giving fractions 0, 0.185,
        // 0.444, 0.777 and 0.925.
        const auto g = 1.0 - (secondsPerBeat * 9.0) / duration;
        const double fractions[] = { 0.0, 0.2 * g, 0.48 * g, 0.84 * g, g };

        // Only existing markers are moved, at most five; none are added or removed.
        for (size_t i = 0; i < sections.size() && i < 5; ++i)
            place (*sections[i], fractions[i]);

        sections[2]->usesTheme = true;
        return;
    }

    sections.clear();
    const ScorePartType middle[] = { buildUpType, climaxType, buildDownType };

    for (int i = 0; i < sectionCount; ++i)
    {
        // The first is a start, the last a sonic logo, the rest cycle build-up, climax,
        // build-down; with one section only the start remains.
        const auto type = i == 0 ? startType : (i == sectionCount - 1 ? sonicLogoType : middle[(i - 1) % 3]);
        auto marker = makeTimeMarker (type, "");
        place (*marker, (double) i / sectionCount);
        marker->usesTheme = type == climaxType;
        sections.push_back (std::move (marker));
    }

    sortTimeMarkers (sections);
}

} // namespace orlavo
