// The generated demo universes: a catalogue the asset store can read and files that decode.
#include "engine/SectionArrangement.h"
#include "engine/SamplePool.h"
#include "engine/Song.h"
#include "model/NameTables.h"
#include "model/PackagesReader.h"
#include "model/SamplesReader.h"
#include "support/RecordingReporter.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>

namespace
{
// The demo universe folder, fixed at build time; catalogue.json and the files/ tree are under it.
const juce::File root (ORLAVO_DEMO_UNIVERSES_DIR);

// A missing or malformed file makes parse throw, which fails the calling test.
nlohmann::json readCatalogue()
{
    std::ifstream in (root.getChildFile ("catalogue.json").getFullPathName().toStdString());
    return nlohmann::json::parse (in);
}

// Splits on ';' and drops empty pieces: "a;;b;" gives {"a", "b"}, and "" gives {}. The extra ';'
// appended to the text flushes the last piece.
std::vector<std::string> split (const std::string& text)
{
    std::vector<std::string> pieces;
    std::string current;
    for (const auto c : text + ";")
    {
        if (c != ';')
            current += c;
        else if (! current.empty())
            pieces.push_back (std::exchange (current, {}));
    }
    return pieces;
}

// Beats in the "bar.beat" text form.
double beatsOf (const std::string& text)
{
    // Empty text counts as beat 0, the same as no point at all.
    if (text.empty())
        return 0.0;
    const auto dot = text.find ('.');
    // Counts four beats per bar: "3.2" gives 3 * 4 + 2 = 14 beats, and "2" gives 8. Text that is
    // not a number makes stoi throw.
    return std::stoi (text.substr (0, dot)) * 4.0 + (dot == std::string::npos ? 0 : std::stoi (text.substr (dot + 1)));
}
} // namespace

TEST (DemoUniverses, CatalogueDescribesEveryFileAndEveryFileDecodes)
{
    const auto catalogue = readCatalogue();
    ASSERT_TRUE (catalogue.at ("packages").is_array());
    ASSERT_TRUE (catalogue.at ("samples").is_array());
    // At least two universes, so the check below that tempos differ has something to compare.
    ASSERT_GE (catalogue["packages"].size(), 2u);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Maps package id to tempo; its keys are also the package ids that samples may name.
    std::map<int, int> tempoOf;
    std::map<int, std::set<double>> loopRiserPoints; // in beats, by universe
    std::set<int> tempos;
    std::set<std::string> extensions;

    for (const auto& package : catalogue["packages"])
    {
        SCOPED_TRACE (package.dump());
        // at() throws if a key is missing; each key's value must be a non-empty string.
        for (const auto* key : { "name", "brand", "sonicLogo", "sonicLogoUrl", "introParts", "climaxParts" })
            EXPECT_FALSE (package.at (key).get<std::string>().empty()) << key;

        tempoOf[package.at ("id").get<int>()] = package.at ("tempo").get<int>();
        tempos.insert (package["tempo"].get<int>());

        // The logo path is relative to the universe root, and its file name must equal sonicLogo.
        const auto logo = root.getChildFile (package["sonicLogoUrl"].get<std::string>());
        EXPECT_EQ (logo.getFileName().toStdString(), package["sonicLogo"]);
        // createReaderFor gives null for a file that cannot be opened or whose format is not
        // registered.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (logo));
        EXPECT_NE (reader, nullptr) << logo.getFullPathName();
        extensions.insert (logo.getFileExtension().toStdString());
    }

    // The set has as many entries as there are packages only when no two universes share a tempo.
    EXPECT_EQ (tempos.size(), catalogue["packages"].size()) << "universes differ in tempo";

    std::map<int, int> themes;
    std::set<int> ids;

    for (const auto& sample : catalogue["samples"])
    {
        SCOPED_TRACE (sample["name"].get<std::string>());
        const auto package = sample.at ("package").get<int>();
        // The sample must name a known package. The ASSERT stops the test, because
        // tempoOf[package] below would otherwise insert 0 and divide by it.
        ASSERT_EQ (tempoOf.count (package), 1u);
        EXPECT_TRUE (ids.insert (sample.at ("id").get<int>()).second) << "ids are unique";

        const auto url = sample.at ("sampleUrl").get<std::string>();
        // Package 3 with name "x.wav" must have the url "files/3/x.wav".
        EXPECT_EQ (url, "files/" + std::to_string (package) + "/" + sample.at ("name").get<std::string>());

        const auto file = root.getChildFile (url);
        extensions.insert (file.getFileExtension().toStdString());
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << file.getFullPathName();

        // Frames per beat at the universe's tempo: a 44100 Hz file at 120 bpm gives 22050.
        const auto framesPerBeat = reader->sampleRate * 60.0 / tempoOf[package];
        // For example, 88200 frames at 22050 frames per beat make 4 beats, one bar.
        const auto fileBeats = static_cast<double> (reader->lengthInSamples) / framesPerBeat;

        if (sample.at ("isTheme").get<int>() != 0)
            ++themes[package];

        if (sample.at ("type") == "loop")
        {
            // Tempo-locked: one or two whole bars, looped whole, onsets inside the file in order.
            EXPECT_EQ (static_cast<double> (reader->lengthInSamples), std::round (beatsOf (sample["loopOut"]) * framesPerBeat));
            // Exact equality, so the length must be a whole number of bars, 4 or 8 beats.
            EXPECT_TRUE (fileBeats == 4.0 || fileBeats == 8.0) << fileBeats;

            // A riser point of 0 means the loop has none.
            if (const auto riserPoint = beatsOf (sample.at ("riserPoint").get<std::string>()); riserPoint != 0.0)
                loopRiserPoints[package].insert (riserPoint);

            const auto transients = split (sample.at ("transients").get<std::string>());
            EXPECT_GE (transients.size(), 2u);
            // Starting at -1 lets a transient at frame 0 pass the increasing-order check.
            long long previous = -1;
            for (const auto& t : transients)
            {
                const auto frame = std::stoll (t);
                EXPECT_GT (frame, previous);
                EXPECT_LT (frame, reader->lengthInSamples);
                previous = frame;
            }
        }
        else
        {
            EXPECT_EQ (sample.at ("type"), "event");
            const auto riserPoint = beatsOf (sample.at ("riserPoint").get<std::string>());
            // An event's riser point must fall inside its file.
            EXPECT_LT (riserPoint, fileBeats);
            // Only risers carry a positive riser point, and every riser carries one.
            EXPECT_EQ (riserPoint > 0.0, sample.at ("subType") == "riser");
        }
    }

    // themes[package] defaults to 0, so a universe with no theme fails here.
    for (const auto& [package, tempo] : tempoOf)
        EXPECT_EQ (themes[package], 1) << "one theme in universe " << package;

    // Loops with riser points, as real catalogues have: one that lands its point less than a bar
    // into it, and one four bars or more.
    for (const auto& [package, tempo] : tempoOf)
    {
        SCOPED_TRACE ("universe " + std::to_string (package));
        const auto& points = loopRiserPoints[package];
        ASSERT_FALSE (points.empty());
        // The set is ordered, so begin is the earliest point, which must come within one bar (4
        // beats).
        EXPECT_LT (*points.begin(), 4.0);
        // The latest point must be at 16 beats or more, four bars.
        EXPECT_GE (*points.rbegin(), 16.0);
    }

    // The logos and samples together use exactly .mp3 and .wav.
    EXPECT_EQ (extensions, (std::set<std::string> { ".mp3", ".wav" }));
}

TEST (DemoUniverses, EveryPartNameHasEnoughDistinctLoopsAndEveryEventKind)
{
    const auto catalogue = readCatalogue();

    for (const auto& package : catalogue["packages"])
    {
        const auto id = package["id"].get<int>();
        SCOPED_TRACE (package["name"].get<std::string>());

        std::set<std::string> partNames;
        std::set<std::string> eventKinds;
        for (const auto& sample : catalogue["samples"])
            if (sample["package"] == id)
            {
                // The JSON string converts implicitly, so split gets the ';'-separated part names.
                for (const auto& name : split (sample["parts"]))
                    partNames.insert (name);
                if (sample["type"] == "event")
                    eventKinds.insert (sample["subType"].get<std::string>());
            }

        EXPECT_GE (partNames.size(), 4u);
        // Each universe has exactly these four event sub-types, no more and no fewer.
        EXPECT_EQ (eventKinds, (std::set<std::string> { "crash", "riser", "fill", "phrase" }));

        // A full climax takes four drums loops on different instruments, a bass line and three
        // chords loops; a build-down takes three loops that are neither drums nor bass.
        for (const auto& part : partNames)
        {
            SCOPED_TRACE (part);
            std::map<std::string, std::set<std::string>> instrumentsByKind;

            for (const auto& sample : catalogue["samples"])
            {
                const auto parts = split (sample["parts"]);
                // A loop with an empty parts list counts for every part name; any other loop
                // counts only for the parts it lists.
                if (sample["package"] != id || sample["type"] != "loop"
                    || (! parts.empty() && std::find (parts.begin(), parts.end(), part) == parts.end()))
                    continue;

                // Collects distinct instruments per loop sub-type, so several loops on one
                // instrument count once.
                for (const auto& instrument : split (sample["instruments"]))
                    instrumentsByKind[sample["subType"].get<std::string>()].insert (instrument);
            }

            EXPECT_GE (instrumentsByKind["drums"].size(), 4u);
            EXPECT_GE (instrumentsByKind["bassLine"].size(), 1u);
            EXPECT_GE (instrumentsByKind["chords"].size(), 3u);
        }
    }
}

TEST (DemoUniverses, TheCatalogueReadersReadItWithoutAReport)
{
    const auto catalogue = readCatalogue();
    // Collects any reports the readers raise; failure receives a reader's failure text.
    orlavo::RecordingReporter alert;
    std::string failure;

    // dump turns each array back into the JSON text that the readers take.
    const auto packages = orlavo::parsePackages (catalogue["packages"].dump(), &alert, &failure);
    ASSERT_TRUE (failure.empty()) << failure;
    const auto samples = orlavo::parseSamples (catalogue["samples"].dump(), &alert, &failure);
    ASSERT_TRUE (failure.empty()) << failure;
    EXPECT_EQ (alert.take(), std::vector<orlavo::RecordingReporter::Report>());
    // The readers write no report lines either.
    EXPECT_EQ (alert.takeLines(), std::vector<std::string>()); // no universe left out, no gain lowered

    ASSERT_EQ (packages->packages.size(), catalogue["packages"].size());
    ASSERT_EQ (samples->samples.size(), catalogue["samples"].size());

    for (auto& package : packages->packages)
    {
        SCOPED_TRACE (package.name);
        // The checks below look at the package after attachSamples has been given the whole sample
        // list.
        orlavo::attachSamples (samples->samples, package);
        EXPECT_GT (package.tempo, 0);
        EXPECT_FALSE (package.introParts.empty());
        EXPECT_FALSE (package.climaxParts.empty());
        ASSERT_NE (package.sonicLogo, nullptr);
        EXPECT_FALSE (package.sonicLogo->sampleUrl.empty());
        EXPECT_GE (package.samples.size(), 20u);

        int themes = 0;
        for (const auto* sample : package.samples)
        {
            EXPECT_NE (sample->type, 0) << sample->name;
            // Which sub-type field must be non-zero depends on whether the sample is a loop.
            EXPECT_NE (sample->type == orlavo::loopSample ? sample->loopSubType : sample->eventSubType, 0) << sample->name;
            themes += sample->isTheme ? 1 : 0;
        }
        EXPECT_EQ (themes, 1);
    }
}

TEST (DemoUniverses, TheArrangementFillsEverySectionType)
{
    const auto catalogue = readCatalogue();
    const auto packages = orlavo::parsePackages (catalogue["packages"].dump(), nullptr);
    const auto samples = orlavo::parseSamples (catalogue["samples"].dump(), nullptr);

    // Every section type, none of them first at position 0 except "Start", and a closing
    // "Build Down": the last part takes only crashes, one of each kind, so it is checked apart.
    const std::pair<orlavo::ScorePartType, int> layout[] = {
        { orlavo::startType, 0 },
        { orlavo::buildUpType, 4 },
        { orlavo::climaxType, 8 },
        { orlavo::silenceType, 16 },
        { orlavo::climaxType, 17 },
        { orlavo::sonicLogoType, 25 },
        { orlavo::buildDownType, 27 },
    };

    for (auto& package : packages->packages)
    {
        SCOPED_TRACE (package.name);
        orlavo::attachSamples (samples->samples, package);

        std::vector<orlavo::TimeMarker> markers;
        for (const auto& [type, bar] : layout)
        {
            // Each marker gets its candidate part names before any arranging starts.
            auto marker = orlavo::makeTimeMarker (type, "");
            marker->scoreTime = { bar, 0, 0.0 };
            orlavo::collectCandidatePartNames (package, *marker);
            markers.push_back (*marker);
        }

        // The choices are random: arrange many times.
        for (int round = 0; round < 40; ++round)
        {
            orlavo::Score score;
            // The piece lasts 31 bars of 4 beats; at 120 bpm that is 31 * 4 * 60 / 120 = 62
            // seconds, four bars past the last marker.
            orlavo::Arranger arranger (package.tempo, 31 * 4 * 60.0 / package.tempo, &score);
            orlavo::rebuildScoreParts (arranger, orlavo::collectSamplePool (package), markers, true);
            // One score part for each marker.
            ASSERT_EQ (score.parts.size(), markers.size());

            for (const auto& part : score.parts)
            {
                SCOPED_TRACE (orlavo::sectionTypeName (part.marker.type) + " at bar " + std::to_string (part.marker.scoreTime.bar)
                              + " named " + part.currentPartName);
                EXPECT_EQ (static_cast<int> (part.loopList.size()), part.loopCount);

                // The last part must hold exactly one event, whatever its eventCount says.
                const auto expectedEvents = part.isLastPart ? 1 : part.eventCount;
                EXPECT_EQ (static_cast<int> (part.eventList.size()), expectedEvents);

                // Only the sonic logo section may lack a theme.
                if (part.marker.type != orlavo::sonicLogoType)
                {
                    EXPECT_NE (part.theme, nullptr);
                }
            }
        }
    }
}

TEST (DemoUniverses, AWholePieceRendersAudiblyWithoutClipping)
{
    const auto catalogue = readCatalogue();
    const auto packages = orlavo::parsePackages (catalogue["packages"].dump(), nullptr);
    const auto samples = orlavo::parseSamples (catalogue["samples"].dump(), nullptr);

    // What the asset store does once the files are on disk.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Fills in what the asset store would. A fatal failure inside the lambda returns only from the
    // lambda, so the loop goes on to the next sample.
    const auto resolve = [&] (orlavo::Sample& sample, const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << file.getFullPathName();
        sample.localPath = file.getFullPathName().toStdString();
        sample.length = static_cast<uint64_t> (reader->lengthInSamples);
        sample.fileRate = reader->sampleRate;
    };

    // Sample files are at files/<package id>/<name>.
    for (auto* sample : samples->samples)
        resolve (*sample, root.getChildFile ("files").getChildFile (std::to_string (sample->package)).getChildFile (sample->name));

    for (auto& package : packages->packages)
    {
        SCOPED_TRACE (package.name);
        orlavo::attachSamples (samples->samples, package);
        // The logo is looked up by name directly under files/, not in the package's folder.
        resolve (*package.sonicLogo, root.getChildFile ("files").getChildFile (package.sonicLogo->name));

        std::vector<orlavo::TimeMarker> markers;
        for (const auto& [type, bar] : { std::pair { orlavo::startType, 0 }, { orlavo::buildUpType, 4 }, { orlavo::climaxType, 8 }, { orlavo::buildDownType, 16 }, { orlavo::sonicLogoType, 20 } })
        {
            auto marker = orlavo::makeTimeMarker (type, "");
            marker->scoreTime = { bar, 0, 0.0 };
            // Only climax sections ask for the theme.
            marker->usesTheme = type == orlavo::climaxType;
            markers.push_back (*marker);
        }

        orlavo::Score score;
        orlavo::Song song (nullptr);
        // Two channels at 44.1 kHz; the rms below divides by two channels to match.
        song.setFormat (2, 44100.0);
        // 23 bars; at 120 bpm that is 46 seconds, three bars past the sonic logo marker.
        song.prepare (package, 23 * 4 * 60.0 / package.tempo, markers, &score, false);

        const auto& track = song.getTrack();
        ASSERT_GT (track.getLength(), 0u);
        float peak = 0.0f;
        double energy = 0.0;
        for (int64_t channel = 0; channel < track.getNumChannels(); ++channel)
            for (uint64_t i = 0; i < track.getLength(); ++i)
            {
                const auto value = track.getChannel (channel)[i];
                peak = std::max (peak, std::abs (value));
                energy += static_cast<double> (value) * value;
            }

        const auto rms = std::sqrt (energy / static_cast<double> (track.getLength() * 2));
        // A peak below full scale means no clipping, and an rms above 0.05 means the piece is
        // audible.
        EXPECT_LT (peak, 1.0f);
        EXPECT_GT (rms, 0.05);
    }
}
