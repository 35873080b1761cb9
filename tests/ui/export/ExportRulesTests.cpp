// Names, blocks, report lengths and the ffmpeg command of the export.
#include "ui/export/ExportRules.h"

#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orlavo
{
namespace
{

TEST (ExportRules, DefaultNamesJoinTheVideosBaseNameAndTheUniverse)
{
    struct Case
    {
        const char* video;
        ExportKind kind;
        const char* expected;
    };

    // The base name is the file name without its last extension, so "holiday.final.mp4" gives
    // "holiday.final"; then " - ", the universe and the kind's extension follow, whatever the
    // source's extension (".avi" still gives ".mp4"). Backslash paths are split too, a dot in a
    // folder name is ignored, and "/home/ana/.mp4" leaves an empty base, giving " - Calm.wav".
    const Case cases[] {
        { "/home/ana/holiday.final.mp4", ExportKind::video, "holiday.final - Calm.mp4" },
        { "/home/ana/holiday.final.mp4", ExportKind::audio, "holiday.final - Calm.wav" },
        { "C:\\Users\\ana\\holiday.final.avi", ExportKind::video, "holiday.final - Calm.mp4" },
        { "/home/ana/.mp4", ExportKind::audio, " - Calm.wav" },
        { "/home/ana/holiday", ExportKind::audio, "holiday - Calm.wav" },
        { "/home/ana.videos/holiday", ExportKind::video, "holiday - Calm.mp4" },
        { "holiday.mp4", ExportKind::video, "holiday - Calm.mp4" },
    };

    const juce::File folder ("/exports");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.video);
        EXPECT_EQ (defaultExportFile (folder, c.video, "Calm", c.kind), folder.getChildFile (c.expected));
    }
}

TEST (ExportRules, TheDefaultFolderIsTheDesktopOrElseHome)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (home.isDirectory());

    // The desktop is chosen only when it exists as a folder; home is checked above so the fallback
    // always names a real folder.
    if (desktop.isDirectory())
        EXPECT_EQ (defaultExportFolder(), desktop);
    else
        EXPECT_EQ (defaultExportFolder(), home);
}

TEST (ExportRules, ANameWithoutExtensionGetsTheKindsOne)
{
    const juce::File folder ("/exports");
    // The kind's extension is added only when the name has none; an extension already there is
    // kept even if it differs from the kind's (".mov" for video), and an empty File stays empty.
    EXPECT_EQ (withExportExtension (folder.getChildFile ("clip"), ExportKind::audio), folder.getChildFile ("clip.wav"));
    EXPECT_EQ (withExportExtension (folder.getChildFile ("clip"), ExportKind::video), folder.getChildFile ("clip.mp4"));
    EXPECT_EQ (withExportExtension (folder.getChildFile ("clip.wav"), ExportKind::audio), folder.getChildFile ("clip.wav"));
    EXPECT_EQ (withExportExtension (folder.getChildFile ("my.clip.mov"), ExportKind::video), folder.getChildFile ("my.clip.mov"));
    EXPECT_EQ (withExportExtension (juce::File(), ExportKind::video), juce::File());
}

TEST (ExportRules, TemporaryNamesStayWithinTheLongestFileName)
{
    const auto e = juce::String::fromUTF8 ("\xc3\xa9"); // two bytes in UTF-8

    struct Case
    {
        juce::String base;
        juce::String expectedWav;
    };

    // The prefix "orlavo-1a2b_" is 12 bytes and ".wav" is 4, so the base is cut to 239 bytes: 12 +
    // 239 + 4 = 255. With 251 "n"s only 239 remain. With é at two bytes each, 119 characters take
    // 238 bytes; a 120th would need 240, so one byte is left unused.
    const Case cases[] {
        { "holiday", "orlavo-1a2b_holiday.wav" },
        { juce::String::repeatedString ("n", 239), "orlavo-1a2b_" + juce::String::repeatedString ("n", 239) + ".wav" },
        { juce::String::repeatedString ("n", 251), "orlavo-1a2b_" + juce::String::repeatedString ("n", 239) + ".wav" },
        // A character is never cut in two: 120 of them would take 240 bytes where 239 are left.
        { juce::String::repeatedString (e, 127), "orlavo-1a2b_" + juce::String::repeatedString (e, 119) + ".wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.base.substring (0, 12));
        const auto wav = temporaryWavName (0x1a2b, c.base);
        EXPECT_EQ (wav, c.expectedWav);
        EXPECT_LE (static_cast<int> (wav.getNumBytesAsUTF8()), maxFileNameBytes);
    }

    // The id is written in lowercase hex without padding: 0x1a2b gives "1a2b" and 0xffffffff gives
    // "ffffffff".
    EXPECT_EQ (temporaryWavName (0xffffffffu, "x"), "orlavo-ffffffff_x.wav");

    const juce::File folder ("/exports");
    // The name beside the target is a hidden ".orlavo-" plus the id plus the target's last
    // extension, with no base name, so a 251-byte target name still gives a short name. A name
    // without an extension gives none, and so does the 250-character extension.
    EXPECT_EQ (temporaryExportName (0xdeadbeefu, folder.getChildFile (juce::String::repeatedString ("n", 251) + ".mp4")), ".orlavo-deadbeef.mp4");
    EXPECT_EQ (temporaryExportName (0x1a2b, folder.getChildFile ("holiday.final.wav")), ".orlavo-1a2b.wav");
    EXPECT_EQ (temporaryExportName (0x1a2b, folder.getChildFile ("holiday")), ".orlavo-1a2b");
    EXPECT_EQ (temporaryExportName (0x1a2b, folder.getChildFile ("a." + juce::String::repeatedString ("x", 250))), ".orlavo-1a2b");
}

// The sweep for what killed exports left may remove only files of these exact forms: never a
// project save's temporary, another program's temporary file or a user's file of a similar name.
TEST (ExportRules, OnlyTheExactFormsOfTheTemporaryNamesAreRecognised)
{
    struct Case
    {
        juce::String name;
        bool wav;
        bool besideTarget;
    };

    // Accepted wav forms are "orlavo-", one to eight lowercase hex digits, "_", any base and
    // ".wav"; temporaryWavName (0, "") gives "orlavo-0_.wav" and is accepted. The rejects cover no
    // digits, nine digits, uppercase digits, a missing "_", another extension, a trailing ".part"
    // or "-copy", and a missing leading dot.
    const Case cases[] {
        { temporaryWavName (0x1a2b, "holiday"), true, false },
        { temporaryWavName (0xffffffffu, juce::String::repeatedString ("n", 251)), true, false },
        { temporaryWavName (0, ""), true, false },
        { temporaryExportName (0xdeadbeefu, juce::File ("/exports/holiday.mp4")), false, true },
        { temporaryExportName (0x1a2b, juce::File ("/exports/holiday")), false, true },
        { "temp_1a2b_holiday.wav", false, false }, // any program's temporary file
        { "orlavo-1a2b_holiday.mp4", false, false },
        { "orlavo-_holiday.wav", false, false },
        { "orlavo-123456789_holiday.wav", false, false },
        { "orlavo-1A2B_holiday.wav", false, false },
        { "orlavo-1a2bholiday.wav", false, false },
        { ".orlavo-save-00000000deadbeef.tmp", false, false }, // a project save's
        { ".orlavo-1a2b.mp4.part", false, false },
        { ".orlavo-1a2b-copy.mp4", false, false },
        { ".orlavo-.mp4", false, false },
        { ".orlavo-123456789.mp4", false, false },
        { "orlavo-1a2b.mp4", false, false },
        { "holiday.mp4", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isTemporaryWavName (c.name), c.wav);
        EXPECT_EQ (isTemporaryExportName (c.name), c.besideTarget);
    }
}

TEST (ExportRules, TheReplaceQuestionNamesTheWholePath)
{
    EXPECT_EQ (replaceQuestion (juce::File ("/home/ana/holiday.wav")),
               "There's already a file called: /home/ana/holiday.wav\n\nAre you sure you want to overwrite it?");
}

TEST (ExportRules, BlocksCoverThePieceInBlocksOfAtMostTheBlockSize)
{
    using Blocks = std::vector<ExportBlock>;
    // 10000 samples are 4096 + 4096 + 1808. Zero samples give no blocks, and so do 2^31 samples,
    // one beyond the int32 range. The int32 maximum gives a last block that ends exactly at that
    // maximum.
    EXPECT_EQ (exportBlocks (10000, 4096), (Blocks { { 0, 4096 }, { 4096, 4096 }, { 8192, 1808 } }));
    EXPECT_EQ (exportBlocks (4096, 4096), (Blocks { { 0, 4096 } }));
    EXPECT_EQ (exportBlocks (4097, 4096), (Blocks { { 0, 4096 }, { 4096, 1 } }));
    EXPECT_EQ (exportBlocks (1, 4096), (Blocks { { 0, 1 } }));
    EXPECT_TRUE (exportBlocks (0, 4096).empty());
    EXPECT_TRUE (exportBlocks (uint64_t (1) << 31, 4096).empty());

    const auto last = exportBlocks (std::numeric_limits<int32_t>::max(), 4096).back();
    EXPECT_EQ (int64_t (last.start) + last.length, std::numeric_limits<int32_t>::max());
}

TEST (ExportRules, TheReportsLengthIsWholeSecondsWithinTheIntegerRange)
{
    // Seconds are cut toward zero (59.9 gives 59, 0.4 gives 0), NaN gives 0, and anything past the
    // int32 range, infinity included, is held at that range's bound.
    const std::pair<double, int32_t> cases[] {
        { 59.9, 59 },
        { 60.0, 60 },
        { 0.4, 0 },
        { 0.0, 0 },
        { std::nan (""), 0 },
        { 1.0e12, std::numeric_limits<int32_t>::max() },
        { std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max() },
        { -1.0e12, std::numeric_limits<int32_t>::min() },
    };

    for (const auto& [seconds, expected] : cases)
    {
        SCOPED_TRACE (seconds);
        EXPECT_EQ (exportReportLength (seconds), expected);
    }
}

TEST (ExportRules, FfmpegTakesThePictureOfTheVideoAndTheSoundOfTheWav)
{
    // Quotes, spaces and "$(c)" stay inside one argument each, unchanged. "0:v" takes the picture
    // from the first input (the video) and "1:a" takes the sound from the second (the wav). The
    // video stream is copied, and "-shortest" ends the output with the shorter input.
    const auto arguments = ffmpegExportArguments (juce::File ("/opt/ff/ffmpeg"), juce::File ("/v/a \"b\" $(c).avi"),
                                                  juce::File ("/tmp/temp_1_x.wav"), juce::File ("/out/x y.mp4"));
    EXPECT_EQ (arguments, ffmpegArguments ({ "-i", "/v/a \"b\" $(c).avi", "-i", "/tmp/temp_1_x.wav", "-map", "0:v", "-map", "1:a",
                                             "-c:v", "copy", "-shortest", "/out/x y.mp4" },
                                           "/opt/ff/ffmpeg"));
    EXPECT_EQ (arguments.front(), "/opt/ff/ffmpeg");
}

TEST (ExportRules, FfmpegIsTheBundledOneElseTheFirstExecutableOnThePath)
{
    const juce::TemporaryFile root;
    const auto folder = root.getFile();
    // Creates the parent folder, writes a placeholder body and sets or clears the execute bit, so
    // the tests can build each candidate ffmpeg.
    const auto make = [&] (const juce::String& path, bool executable)
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        file.setExecutePermission (executable);
        return file;
    };

    const auto app = folder.getChildFile ("app");
    const auto first = folder.getChildFile ("first");
    const auto second = folder.getChildFile ("second");
    const auto path = first.getFullPathName() + ":relative:" + second.getFullPathName();

    app.createDirectory();
    // With no candidate anywhere the result is an empty File.
    EXPECT_EQ (findFfmpeg (app, path), juce::File());

    const auto onPath = make ("second/ffmpeg", true);
    EXPECT_EQ (findFfmpeg (app, path), onPath);

    // A non-executable ffmpeg in an earlier PATH folder is passed over in favour of the executable
    // one in a later folder.
    make ("first/ffmpeg", false); // not executable
    EXPECT_EQ (findFfmpeg (app, path), onPath);

    // The bundled path under "ThirdParties" wins only when it is an executable file; a folder of
    // that name is ignored.
    app.getChildFile ("ThirdParties/ffmpeg").createDirectory(); // a folder, not a program
    EXPECT_EQ (findFfmpeg (app, path), onPath);

    app.getChildFile ("ThirdParties/ffmpeg").deleteRecursively();
    const auto bundled = make ("app/ThirdParties/ffmpeg", true);
    EXPECT_EQ (findFfmpeg (app, path), bundled);

    // Removes everything made under the temporary root before it goes.
    folder.deleteRecursively();
}

} // namespace
} // namespace orlavo
