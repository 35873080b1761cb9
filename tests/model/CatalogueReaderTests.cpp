/*
 * Tests the catalogue readers. parseSamples and parsePackages turn JSON text into a reader holding
 * samples or packages, or return nullptr with a failure text, and report problems on the way to an
 * AlertBase. A RecordingReporter is passed in: take gives its alerts in order, and takeLines gives
 * the diagnostic lines kept apart from them. Rows start from validSample or validPackage and
 * change or remove one key with with and without, so each row pins one rule: whether a fault only
 * reports, leaves one record out, or fails the whole list. The remaining tests cover splitString,
 * attaching samples to packages, isPlainFileName and alert titles.
 */
#include "model/AlertBase.h"
#include "model/CatalogueText.h"
#include "model/PackagesReader.h"
#include "model/SamplesReader.h"
#include "support/RecordingReporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace orlavo
{
namespace
{

using Reports = std::vector<RecordingReporter::Report>;
using testing::ElementsAre;
using testing::IsEmpty;

// A complete, valid sample description; rows change or remove single keys.
nlohmann::json validSample()
{
    // Gain -3.7 reads as -3 and "2.2" as ScoreTime { 2, 2, 0.0 }. "A;;B;" gives A and B, and "120;
    // 4410;9000x" gives 120, 4410 and 9000, so a space before a number and letters after it are
    // accepted.
    return {
        { "id", 11 },
        { "name", "kick.wav" },
        { "type", "loop" },
        { "subType", "drums" },
        { "package", 3 },
        { "loopIn", "1.0" },
        { "loopOut", "2.2" },
        { "gain", -3.7 },
        { "parts", "A;;B;" },
        { "instruments", "kick;snare" },
        { "riserPoint", "" },
        { "isTheme", 0 },
        { "transients", "120; 4410;9000x" },
        { "sampleUrl", "http://127.0.0.1/kick.wav" },
    };
}

nlohmann::json validPackage()
{
    // The sonic logo named here becomes a sample of its own with id -1 and package -1, and it
    // carries sonicLogoUrl.
    return {
        { "id", 3 },
        { "name", "Calm" },
        { "brand", "Brand" },
        { "tempo", 120 },
        { "sonicLogo", "logo.wav" },
        { "sonicLogoUrl", "http://127.0.0.1/logo.wav" },
        { "introParts", "intro;verse" },
        { "climaxParts", "chorus" },
    };
}

nlohmann::json list (nlohmann::json element)
{
    // Wraps one element in an array, since the readers take a list.
    return nlohmann::json::array ({ std::move (element) });
}

nlohmann::json without (nlohmann::json object, const char* key)
{
    // Both helpers take the object by value, so each row changes its own copy and validSample
    // stays as it is. with adds the key when it is absent, and a nullptr value gives JSON null.
    object.erase (key);
    return object;
}

nlohmann::json with (nlohmann::json object, const char* key, nlohmann::json value)
{
    object[key] = std::move (value);
    return object;
}

// The reports the readers make.
RecordingReporter::Report unknownType (const std::string& name, const std::string& text)
{
    // Reports are compared by equality, so these texts must match the readers' exactly, down to
    // the spaces around the colons.
    return { unknownSampleTypeAlert, "File : " + name + " / type : " + text };
}

RecordingReporter::Report missingKey (const std::string& key)
{
    return { jsonErrorAlert, "Cannot find key " + key };
}

RecordingReporter::Report unsafeName (const std::string& name)
{
    return { unreferencedAudioFileAlert, "File : " + name + " / not a plain file name" };
}

// Empty pieces are dropped, but spaces inside a piece are kept: " a ; b" gives " a " and " b".
TEST (SplitString, DropsEmptyPieces)
{
    const struct
    {
        const char* text;
        std::vector<std::string> pieces;
    } rows[] = {
        { "intro;verse", { "intro", "verse" } },
        { ";;a;", { "a" } },
        { "", {} },
        { ";", {} },
        { "A;;B;", { "A", "B" } },
        { " a ; b", { " a ", " b" } },
    };

    for (const auto& row : rows)
        EXPECT_EQ (splitString (row.text, ';'), row.pieces) << row.text;
}

TEST (CatalogueReader, ReadsEveryFieldOfAValidSample)
{
    RecordingReporter reporter;
    const auto reader = parseSamples (nlohmann::json::array ({ validSample() }).dump(), &reporter);

    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->samples.size(), 1u);
    const auto& s = *reader->samples[0];
    EXPECT_EQ (s.id, 11);
    EXPECT_EQ (s.name, "kick.wav");
    EXPECT_EQ (s.type, loopSample);
    EXPECT_EQ (s.loopSubType, drumsTrack);
    EXPECT_EQ (s.eventSubType, 0);
    EXPECT_EQ (s.package, 3);
    // "1.0" reads as ScoreTime { 1, 0, 0.0 }: the number after the point goes into the second
    // field.
    EXPECT_EQ (s.loopIn, (ScoreTime { 1, 0, 0.0 }));
    EXPECT_EQ (s.loopOut, (ScoreTime { 2, 2, 0.0 }));
    // -3.7 gives -3, so the fraction is dropped toward zero.
    EXPECT_FLOAT_EQ (s.gain, -3.0f);
    EXPECT_EQ (s.parts, (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ (s.instruments, (std::vector<std::string> { "kick", "snare" }));
    // An empty riserPoint text gives the default ScoreTime.
    EXPECT_EQ (s.riserPoint, ScoreTime {});
    EXPECT_FALSE (s.isTheme);
    EXPECT_EQ (s.transients, (std::vector<int64_t> { 120, 4410, 9000 }));
    EXPECT_EQ (s.sampleUrl, "http://127.0.0.1/kick.wav");
    EXPECT_TRUE (s.localPath.empty());
    // localPath, length and mute are not in the JSON and keep their starting values.
    EXPECT_EQ (s.length, 0u);
    EXPECT_FALSE (s.mute);
    EXPECT_THAT (reporter.take(), IsEmpty());
}

// A missing key reports and takes a default: a missing id gives 0, and a null id gives no report
// at all. A value of the wrong type fails the whole list without reports. A name that is missing
// or is not a plain file name reports and leaves only that sample out.
TEST (CatalogueReader, SampleDescriptionsGiveTheirReportsOrFail)
{
    const struct
    {
        const char* what;
        nlohmann::json samples;
        bool readable;
        // count is checked only when a reader comes back.
        size_t count;
        // Reports are listed in the order the reader makes them. An element that is not an object
        // reports each key the reader looks for, with unknownType right after type, before the
        // list fails.
        Reports reports;
    } rows[] = {
        { "empty array", nlohmann::json::array(), true, 0, {} },
        { "null", nullptr, true, 0, {} },
        { "object of samples", { { "b", validSample() }, { "a", validSample() } }, true, 2, {} },
        { "missing id gives 0", list (without (validSample(), "id")), true, 1, { missingKey ("id") } },
        { "null id", list (with (validSample(), "id", nullptr)), true, 1, {} },
        { "capital Loop", list (with (validSample(), "type", "Loop")), true, 1, { unknownType ("kick.wav", "Loop") } },
        { "unknown loop sub-type", list (with (validSample(), "subType", "bass")), true, 1, { unknownType ("kick.wav", "bass") } },
        { "unknown event sub-type", list (with (with (validSample(), "type", "event"), "subType", "boom")), true, 1, { unknownType ("kick.wav", "boom") } },
        { "missing type", list (without (validSample(), "type")), true, 1, { missingKey ("type"), unknownType ("kick.wav", "") } },
        { "missing gain", list (without (validSample(), "gain")), true, 1, { missingKey ("gain") } },
        { "missing package", list (without (validSample(), "package")), true, 1, { missingKey ("package") } },
        { "missing parts", list (without (validSample(), "parts")), true, 1, { missingKey ("parts") } },
        { "missing isTheme", list (without (validSample(), "isTheme")), false, 0, {} },
        { "null isTheme", list (with (validSample(), "isTheme", nullptr)), false, 0, {} },
        { "string isTheme", list (with (validSample(), "isTheme", "1")), false, 0, {} },
        { "string id", list (with (validSample(), "id", "11")), false, 0, {} },
        { "array gain", list (with (validSample(), "gain", nlohmann::json::array())), false, 0, {} },
        { "number in a text key", list (with (validSample(), "parts", 5)), false, 0, {} },
        { "number name", list (with (validSample(), "name", 5)), false, 0, {} },
        { "bad transient", list (with (validSample(), "transients", "12;x")), false, 0, {} },
        { "transient out of range", list (with (validSample(), "transients", "99999999999")), false, 0, {} },
        { "bad loop point", list (with (validSample(), "loopIn", "a.1")), false, 0, {} },
        { "loop point out of range", list (with (validSample(), "loopOut", "3000000000")), false, 0, {} },
        { "element not an object", list (5), false, 0, { missingKey ("name"), missingKey ("type"), unknownType ("", ""), missingKey ("subType"), missingKey ("id"), missingKey ("package"), missingKey ("loopIn"), missingKey ("loopOut"), missingKey ("gain"), missingKey ("parts"), missingKey ("instruments"), missingKey ("riserPoint") } },
        { "valid then broken", nlohmann::json::array ({ validSample(), with (validSample(), "isTheme", nullptr) }), false, 0, {} },
        { "missing name", list (without (validSample(), "name")), true, 0, { missingKey ("name"), unsafeName ("") } },
        { "path in name", list (with (validSample(), "name", "../../.bashrc")), true, 0, { unsafeName ("../../.bashrc") } },
        { "absolute name", list (with (validSample(), "name", "/etc/passwd")), true, 0, { unsafeName ("/etc/passwd") } },
        { "backslash", list (with (validSample(), "name", "a\\b.wav")), true, 0, { unsafeName ("a\\b.wav") } },
        { "colon", list (with (validSample(), "name", "c:x.wav")), true, 0, { unsafeName ("c:x.wav") } },
        { "dot dot", list (with (validSample(), "name", "..")), true, 0, { unsafeName ("..") } },
        { "control character", list (with (validSample(), "name", "a\nb.wav")), true, 0, { unsafeName ("a\nb.wav") } },
        { "changed by legal-name rule", list (with (validSample(), "name", "a?b.wav")), true, 0, { unsafeName ("a?b.wav") } },
        { "too long", list (with (validSample(), "name", std::string (200, 'a') + ".wav")), true, 0, { unsafeName (std::string (200, 'a') + ".wav") } },
        { "non-ASCII name is fine", list (with (validSample(), "name", "caf\xc3\xa9 loop.wav")), true, 1, {} },
    };

    for (const auto& row : rows)
    {
        RecordingReporter reporter;
        std::string failure;
        const auto reader = parseSamples (row.samples.dump(), &reporter, &failure);

        EXPECT_EQ (reader != nullptr, row.readable) << row.what;
        // A failure text is written exactly when the list cannot be read.
        EXPECT_EQ (failure.empty(), row.readable) << row.what << ": " << failure;

        if (reader != nullptr)
        {
            EXPECT_EQ (reader->samples.size(), row.count) << row.what;
        }

        // Reports are compared even for lists that fail, since some lists fail only after
        // reporting.
        EXPECT_EQ (reporter.take(), row.reports) << row.what;
    }
}

TEST (CatalogueReader, ValuesOfNumbersAndThemeFlags)
{
    const struct
    {
        // Any nonzero whole number or true reads as true, and 0.5 reads as false, like 0.
        nlohmann::json isTheme;
        bool expected;
    } themes[] = {
        { 1, true },
        { 2, true },
        { true, true },
        { 0, false },
        { false, false },
        { 0.5, false },
    };

    for (const auto& row : themes)
    {
        const auto reader = parseSamples (nlohmann::json::array ({ with (validSample(), "isTheme", row.isTheme) }).dump(), nullptr);
        ASSERT_NE (reader, nullptr) << row.isTheme;
        EXPECT_EQ (reader->samples[0]->isTheme, row.expected) << row.isTheme;
    }

    const auto event = parseSamples (nlohmann::json::array ({ with (with (validSample(), "type", "event"), "subType", "riser") }).dump(), nullptr);
    ASSERT_NE (event, nullptr);
    EXPECT_EQ (event->samples[0]->type, eventSample);
    EXPECT_EQ (event->samples[0]->eventSubType, riserEvent);
    // An event sample leaves loopSubType at 0, just as a loop sample leaves eventSubType at 0.
    EXPECT_EQ (event->samples[0]->loopSubType, 0);
}

TEST (CatalogueReader, GainsBeyondTheBoundAreLoweredToItWithADiagnosticLine)
{
    // Gains are read as whole numbers and then bounded above at 24. 24.9 becomes 24 with no line,
    // and 25 or more becomes 24 with one line. Below there is no bound but the int32 range, so
    // -1e30 gives its minimum.
    const std::string loweredLine = "Sample kick.wav: a gain of 1000 dB is beyond 24 dB; it plays at 24 dB.";
    const struct
    {
        const char* gain; // as the JSON text gives it (JSON has no infinity: the parser refuses 1e400)
        float expected;
        bool lowered;
    } rows[] = {
        { "0", 0.0f, false },
        { "-3.7", -3.0f, false },
        { "24", 24.0f, false },
        { "24.9", 24.0f, false },
        { "-1000", -1000.0f, false },
        { "-1e30", (float) std::numeric_limits<int32_t>::min(), false },
        { "25", 24.0f, true },
        { "120", 24.0f, true },
        { "1000", 24.0f, true },
        { "2147483648", 24.0f, true },
        { "1e30", 24.0f, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.gain);
        auto text = nlohmann::json::array ({ with (validSample(), "gain", "GAIN") }).dump();
        // The placeholder is a JSON string, so its 6 characters include both quotes. Replacing
        // them puts the raw number text, such as 1e30, into the JSON as written.
        text.replace (text.find ("\"GAIN\""), 6, row.gain);

        RecordingReporter reporter;
        const auto reader = parseSamples (text, &reporter);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->samples[0]->gain, row.expected);
        // A lowered gain makes a diagnostic line, never an alert.
        EXPECT_THAT (reporter.take(), IsEmpty());

        const auto lines = reporter.takeLines();
        ASSERT_EQ (lines.size(), row.lowered ? 1u : 0u);

        // The full wording is checked once, for the 1000 dB row; the other lowered rows check only
        // that one line came.
        if (row.lowered && std::string (row.gain) == "1000")
        {
            EXPECT_EQ (lines[0], loweredLine);
        }
    }
}

// A universe faster than projects are bounded for is left out whole, with a line that names it;
// the universes around it are read as ever, and a missing or wrong key still fails the list.
TEST (CatalogueReader, UniversesFasterThanTheLimitsAllowAreLeftOutWithADiagnosticLine)
{
    const struct
    {
        const char* tempo; // as the JSON text gives it
        int32_t read;
        bool taken;
    } rows[] = {
        { "120", 120, true },
        { "240", 240, true },
        { "240.9", 240, true },
        { "1", 1, true },
        { "0", 0, true }, // no usable timing: the editor makes nothing over it
        { "-60", -60, true },
        { "241", 241, false },
        { "480", 480, false },
        { "2000", 2000, false },
        { "60000", 60000, false },
        { "1e30", std::numeric_limits<int32_t>::max(), false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.tempo);
        // Package 2 sits between two valid neighbours, so the rows show that leaving it out keeps
        // 1 and 4 and their order.
        auto text = nlohmann::json::array ({ with (validPackage(), "id", 1), with (with (validPackage(), "id", 2), "tempo", "TEMPO"), with (validPackage(), "id", 4) }).dump();
        // 7 is the length of "TEMPO" with its quotes.
        text.replace (text.find ("\"TEMPO\""), 7, row.tempo);

        RecordingReporter reporter;
        const auto reader = parsePackages (text, &reporter);
        ASSERT_NE (reader, nullptr);
        EXPECT_THAT (reporter.take(), IsEmpty());

        std::vector<int32_t> ids;

        for (const auto& package : reader->packages)
            ids.push_back (package.id);

        // After the fraction is dropped the bound is 240 inclusive: 240.9 is kept as 240 and 241
        // is left out. Zero and negative tempos are taken.
        EXPECT_EQ (ids, (row.taken ? std::vector<int32_t> { 1, 2, 4 } : std::vector<int32_t> { 1, 4 }));

        if (row.taken)
        {
            EXPECT_EQ (reader->packages[1].tempo, row.read);
        }

        // The line names the tempo as read, so 1e30 appears as the int32 maximum, 2147483647.
        const auto expectedLines = row.taken ? std::vector<std::string>()
                                             : std::vector<std::string> { "Package Calm: a tempo of " + std::to_string (row.read)
                                                                          + " beats per minute is beyond 240; the audio universe is left out." };
        EXPECT_EQ (reporter.takeLines(), expectedLines);
    }

    // A fast universe with a key the format refuses still fails the whole list.
    EXPECT_EQ (parsePackages (list (without (with (validPackage(), "tempo", 60000), "brand")).dump(), nullptr), nullptr);
}

// Joins piece times times, so zero or a negative count gives an empty string.
std::string repeated (const std::string& piece, int times)
{
    std::string text;

    for (int i = 0; i < times; ++i)
        text += piece;

    return text;
}

// A part name becomes a part's name in every project made over it: a universe or a sample with
// a name longer, as a project writes it, than project files are bounded for is left out whole,
// with a line that names it.
TEST (CatalogueReader, PartNamesLongerThanAProjectCarriesLeaveTheirUniverseOrSampleOut)
{
    const struct
    {
        const char* what;
        std::string name;
        int64_t written;
    } rows[] = {
        { "256 letters", std::string (256, 'a'), 256 },
        { "257 letters", std::string (257, 'a'), 257 },
        { "128 e-acutes, two bytes each", repeated ("\xc3\xa9", 128), 256 },
        { "129 e-acutes", repeated ("\xc3\xa9", 129), 258 },
        { "128 quotes, written escaped", std::string (128, '"'), 256 },
        { "129 quotes, written escaped", std::string (129, '"'), 258 },
        { "43 control characters, written as \\u0001", std::string (43, '\x01'), 258 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The bound is 256 bytes inclusive: a name of 256 is taken, and one of 257 or 258 leaves
        // its record out.
        const auto taken = row.written <= 256;

        for (const auto* key : { "introParts", "climaxParts" })
        {
            SCOPED_TRACE (key);
            RecordingReporter reporter;
            // The long name sits between two short ones, so it becomes a piece of its own after
            // the split. The second package, id 4, shows that only the first package is left out.
            const auto reader = parsePackages (nlohmann::json::array ({ with (validPackage(), key, "a;" + row.name + ";b"), with (validPackage(), "id", 4) }).dump(), &reporter);
            ASSERT_NE (reader, nullptr);
            ASSERT_EQ (reader->packages.size(), taken ? 2u : 1u);
            EXPECT_EQ (reader->packages.back().id, 4);
            const auto expectedLines = taken ? std::vector<std::string>()
                                             : std::vector<std::string> { "Package Calm: a part name of " + std::to_string (row.written)
                                                                          + " bytes is beyond 256; the audio universe is left out." };
            EXPECT_EQ (reporter.takeLines(), expectedLines);
        }

        RecordingReporter reporter;
        // A sample's parts follow the same bound, and the line names the sample instead of the
        // package.
        const auto reader = parseSamples (nlohmann::json::array ({ with (validSample(), "parts", row.name + ";A"), with (validSample(), "id", 12) }).dump(), &reporter);
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->samples.size(), taken ? 2u : 1u);
        EXPECT_EQ (reader->samples.back()->id, 12);
        const auto expectedLines = taken ? std::vector<std::string>()
                                         : std::vector<std::string> { "Sample kick.wav: a part name of " + std::to_string (row.written)
                                                                      + " bytes is beyond 256; the sample is left out." };
        EXPECT_EQ (reporter.takeLines(), expectedLines);
    }
}

TEST (CatalogueReader, NotJsonFailsWithoutReports)
{
    // An empty text, an unclosed array, a missing value and a cut-off literal all fail before
    // anything is reported.
    for (const auto* text : { "", "[", "{\"a\":}", "nul" })
    {
        RecordingReporter reporter;
        EXPECT_EQ (parseSamples (text, &reporter), nullptr) << text;
        EXPECT_EQ (parsePackages (text, &reporter), nullptr) << text;
        EXPECT_THAT (reporter.take(), IsEmpty());
    }
}

TEST (CatalogueReader, TextsNestedDeeperThanACatalogueFailBeforeAnyReport)
{
    // The text has only openings, never closed, so the depth fault is met before the text ends.
    const auto deep = [] (const char* opening, size_t levels)
    {
        std::string text;

        for (size_t level = 0; level < levels; ++level)
            text += opening;

        return text;
    };

    // A list of records holding plain values nests 2 levels. Any array or object inside a record
    // makes 3, which fails in both readers with the fixed text and no reports.
    const struct
    {
        const char* what;
        std::string text;
        bool nestsTooDeep;
    } rows[] = {
        { "records of plain values", list (validSample()).dump(), false },
        { "a record holding a list", list (with (validSample(), "extra", nlohmann::json::array ({ 1 }))).dump(), true },
        { "a record holding an object", list (with (validSample(), "extra", nlohmann::json::object ({ { "a", 1 } }))).dump(), true },
        { "a package holding a list", list (with (validPackage(), "extra", nlohmann::json::array())).dump(), true },
        { "an object of records holding an object", nlohmann::json { { "a", with (validSample(), "extra", nlohmann::json::object()) } }.dump(), true },
        { "a million arrays, cut off", deep ("[", 1000000), true },
        { "a million objects, cut off", deep ("{\"a\":", 1000000), true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);

        // The unary plus turns each capture-less lambda into a function pointer, so both share one
        // type and can form the braced list.
        for (const auto reads : { +[] (const std::string&text, AlertBase*reporter, std::string*failure)
                                  {
                                      return parseSamples (text, reporter, failure) != nullptr;
                                  },
                                  +[] (const std::string&text, AlertBase*reporter, std::string*failure)
                                  {
                                      return parsePackages (text, reporter, failure) != nullptr;
                                  } })
        {
            RecordingReporter reporter;
            std::string failure;
            const auto read = reads (row.text, &reporter, &failure);

            if (row.nestsTooDeep)
            {
                EXPECT_FALSE (read);
                EXPECT_EQ (failure, "not a JSON text: it nests deeper than 2 levels");
                EXPECT_THAT (reporter.take(), IsEmpty());
            }
            else
            {
                // The sample records here are not valid packages, so parsePackages may fail on
                // them; only a depth failure is ruled out.
                EXPECT_EQ (failure.find ("nests deeper"), std::string::npos) << failure;
            }
        }
    }
}

TEST (CatalogueReader, PackageDescriptionsGiveTheirReportsOrFail)
{
    // Packages are stricter than samples: a missing or wrong-typed name, brand, tempo or id fails
    // the list with no reports, while missing logo fields and part names only report. An unsafe
    // logo name reports and leaves a logo sample with an empty name and an empty URL.
    const struct
    {
        const char* what;
        nlohmann::json packages;
        bool readable;
        Reports reports;
        std::string logoName;
    } rows[] = {
        { "valid", list (validPackage()), true, {}, "logo.wav" },
        { "missing sonic logo", list (without (validPackage(), "sonicLogo")), true, { missingKey ("sonicLogo"), unsafeName ("") }, "" },
        { "missing sonic logo url", list (without (validPackage(), "sonicLogoUrl")), true, { missingKey ("sonicLogoUrl") }, "logo.wav" },
        { "missing part names", list (without (without (validPackage(), "introParts"), "climaxParts")), true, { missingKey ("introParts"), missingKey ("climaxParts") }, "logo.wav" },
        { "unsafe sonic logo", list (with (validPackage(), "sonicLogo", "../logo.wav")), true, { unsafeName ("../logo.wav") }, "" },
        { "missing brand", list (without (validPackage(), "brand")), false, {}, "" },
        { "missing name", list (without (validPackage(), "name")), false, {}, "" },
        { "numeric name", list (with (validPackage(), "name", 4)), false, {}, "" },
        { "missing tempo", list (without (validPackage(), "tempo")), false, {}, "" },
        { "string tempo", list (with (validPackage(), "tempo", "120")), false, {}, "" },
        { "null id", list (with (validPackage(), "id", nullptr)), false, {}, "" },
        { "element not an object", list (7), false, {}, "" },
    };

    for (const auto& row : rows)
    {
        RecordingReporter reporter;
        const auto reader = parsePackages (row.packages.dump(), &reporter);

        ASSERT_EQ (reader != nullptr, row.readable) << row.what;
        EXPECT_EQ (reporter.take(), row.reports) << row.what;

        if (reader == nullptr)
            continue;

        ASSERT_EQ (reader->packages.size(), 1u) << row.what;
        const auto& package = reader->packages[0];
        // Every readable row gives a package that holds a logo sample, even when the logo name was
        // refused, and that sample has package -1.
        ASSERT_NE (package.sonicLogo, nullptr) << row.what;
        EXPECT_EQ (package.sonicLogo->name, row.logoName) << row.what;
        EXPECT_EQ (package.sonicLogo->package, -1) << row.what;

        if (row.logoName.empty())
        {
            EXPECT_TRUE (package.sonicLogo->sampleUrl.empty()) << row.what;
        }
    }
}

TEST (CatalogueReader, ReadsEveryFieldOfAValidPackage)
{
    const auto reader = parsePackages (nlohmann::json::array ({ with (validPackage(), "tempo", 120.9) }).dump(), nullptr);

    ASSERT_NE (reader, nullptr);
    const auto& p = reader->packages.at (0);
    EXPECT_EQ (p.id, 3);
    EXPECT_EQ (p.name, "Calm");
    EXPECT_EQ (p.brand, "Brand");
    EXPECT_EQ (p.tempo, 120);
    EXPECT_EQ (p.introParts, (std::vector<std::string> { "intro", "verse" }));
    EXPECT_EQ (p.climaxParts, (std::vector<std::string> { "chorus" }));
    EXPECT_EQ (p.sonicLogo->sampleUrl, "http://127.0.0.1/logo.wav");
    EXPECT_EQ (p.sonicLogo->id, -1);
    // A package's samples start empty, and only attaching fills them.
    EXPECT_TRUE (p.samples.empty());
}

TEST (CatalogueReader, AttachSamplesKeepsOrderAndIgnoresOtherPackages)
{
    nlohmann::json samples = nlohmann::json::array();

    // a and c belong to package 3 and b to package 4. The package list holds ids 3 and 9, so
    // package 9 gets nothing.
    for (const auto& [name, package] : std::vector<std::pair<std::string, int>> { { "a.wav", 3 }, { "b.wav", 4 }, { "c.wav", 3 } })
        samples.push_back (with (with (validSample(), "name", name), "package", package));

    const auto sampleReader = parseSamples (samples.dump(), nullptr);
    const auto packageReader = parsePackages (nlohmann::json::array ({ validPackage(), with (validPackage(), "id", 9) }).dump(), nullptr);
    ASSERT_NE (sampleReader, nullptr);
    ASSERT_NE (packageReader, nullptr);

    auto& packages = packageReader->packages;
    attachSamples (sampleReader->samples, packages[0]);
    attachSamples (sampleReader->samples, packages[1]);

    ASSERT_EQ (packages[0].samples.size(), 2u);
    EXPECT_EQ (packages[0].samples[0]->name, "a.wav");
    EXPECT_EQ (packages[0].samples[1]->name, "c.wav");
    EXPECT_TRUE (packages[1].samples.empty());
}

TEST (CatalogueReader, AttachingToEveryPackageAtOnceGivesWhatAttachingOneByOneGives)
{
    // 300 packages, ids 0 to 99 given three times over in a scattered order (packages may share
    // an id), and 3,000 samples of packages -5 to 104 (some of no package, some null).
    std::vector<Package> together (300), oneByOne (300);

    // 37 and 100 share no factor, so p × 37 mod 100 runs through every id from 0 to 99 once in
    // each block of 100 packages, which gives each id three times in a scattered order.
    for (size_t p = 0; p < together.size(); ++p)
        together[p].id = oneByOne[p].id = (int32_t) ((p * 37) % 100);

    std::vector<Sample> records (3000);
    std::vector<Sample*> samples;

    for (size_t s = 0; s < records.size(); ++s)
    {
        // (s × 7919) mod 110, minus 5, spreads the samples over packages -5 to 104, so some name
        // no package in the list. Every 500th entry, 6 in all, is nullptr.
        records[s].package = (int32_t) ((s * 7919) % 110) - 5;
        samples.push_back (s % 500 == 0 ? nullptr : &records[s]);
    }

    attachSamplesToPackages (samples, together);

    for (auto& package : oneByOne)
        attachSamples (samples, package);

    size_t attached = 0;

    for (size_t p = 0; p < together.size(); ++p)
    {
        // Equal vectors of pointers mean the same samples in the same order.
        EXPECT_EQ (together[p].samples, oneByOne[p].samples) << "package " << p;
        attached += together[p].samples.size();
    }

    // At least one attachment keeps the comparison from passing on empty lists alone.
    EXPECT_GT (attached, 0u);

    std::vector<Package> none;
    // With no packages the call must simply return.
    attachSamplesToPackages (samples, none); // nothing to attach to
}

TEST (CatalogueReader, PlainFileNames)
{
    // A leading dot, spaces, brackets, hyphens and underscores are all allowed.
    for (const auto* name : { "kick.wav", "Kick Loop 01.mp3", "a-b_c (1).wav", ".hidden" })
        EXPECT_TRUE (isPlainFileName (name)) << name;

    // The three-argument string keeps the embedded NUL, which a C string would cut off. Also
    // refused are the dot names, both kinds of slash, a colon, a tab, DEL, two non-ASCII byte
    // pairs and #.
    for (const auto& name : { std::string(), std::string ("."), std::string (".."), std::string ("a/b"),
                              std::string ("a\\b"), std::string ("c:"), std::string ("a\tb"), std::string ("a\x7f"),
                              std::string ("a\0b", 3), std::string ("\xc2\x85x"), std::string ("\xff\xfe"), std::string ("a#b") })
        EXPECT_FALSE (isPlainFileName (name)) << name;
}

TEST (AlertBase, BareReporterAndTitles)
{
    AlertBase bare;
    // A plain AlertBase accepts show, and the test only needs the call to return.
    bare.show (jsonErrorAlert, "Cannot find key gain"); // reports into the void

    // Titles exist for indices 0 to 2 only; any other index, negative ones included, gives an
    // empty title.
    EXPECT_EQ (alertTitle (0), "Unknow Sample Type");
    EXPECT_EQ (alertTitle (1), "Unreferenced Audio File");
    EXPECT_EQ (alertTitle (2), "Json Error");
    EXPECT_EQ (alertTitle (7), "");
    EXPECT_EQ (alertTitle (-1), "");
}

} // namespace
} // namespace orlavo
