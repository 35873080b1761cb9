// The audio and video export on the real engine and the demo universes: the WAV it writes, what
// every failure leaves behind, what reaches ffmpeg, names as long as a file system takes, a
// cancelled export on its worker, the sweep for what killed exports left, and real ffmpeg runs
// checked with ffprobe.
#include "ui/export/ExportFiles.h"
#include "ui/export/Exporter.h"
#include "ui/export/WavExport.h"

#include "ExportWorld.h"

#include "platform/ProcessRunner.h"
#include "support/ChildProcesses.h"
#include "support/DemoLibrary.h"
#include "support/LocalBackendProcess.h"
#include "support/MessageLoop.h"
#include "support/ScratchFolder.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orlavo
{
namespace
{

using test::ExportWorld;

using Folder = test::ScratchFolder;

// Runs one export to its end, pumping the message loop meanwhile.
Exporter::Outcome exportAndWait (Exporter& exporter, ExportKind kind, const juce::File& target)
{
    // Filled by the end callback; pumpUntil keeps the message loop turning until it is set, so an
    // outcome delivered through the loop can arrive.
    std::optional<Exporter::Outcome> outcome;
    EXPECT_TRUE (exporter.start (kind, target, [&outcome] (const Exporter::Outcome& ended)
                                 {
                                     outcome = ended;
                                 }));
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      return outcome.has_value();
                                  }));
    // The outcome must not arrive while the exporter still counts itself as running.
    EXPECT_FALSE (exporter.isRunning());
    // Empty only if pumpUntil gave up first; a default Outcome then lets the caller's checks fail
    // instead of the test throwing.
    return outcome.value_or (Exporter::Outcome {});
}

// The names in a folder, sorted, joined by "|".
juce::String listing (const juce::File& folder)
{
    juce::StringArray names;

    // Non-recursive, files and folders alike, so a stray folder shows up in a listing as well as a
    // stray file.
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());

    // false means case is not ignored, so two listings of the same folder compare equal string for
    // string.
    names.sort (false);
    return names.joinIntoString ("|");
}

// Decodes a whole WAV file into a buffer and hands back its sample rate and bit depth through rate
// and bits; an unreadable file gives an empty buffer and leaves rate and bits untouched.
juce::AudioBuffer<float> readWav (const juce::File& file, double& rate, int& bits)
{
    juce::WavAudioFormat format;
    // true lets the reader delete the stream if it cannot open it; once opened, the reader owns
    // the stream and the unique_ptr deletes both.
    const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    rate = reader->sampleRate;
    bits = static_cast<int> (reader->bitsPerSample);
    // Sized to the whole file so the single read fills every channel; lengthInSamples is narrowed
    // to int, enough for the short pieces here.
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    // Reads from the file's start; the two trues ask for both the reader's left and right
    // channels.
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// What exportedWav hands back: the decoded samples plus the rate and bit depth found in the file,
// zero when it could not be read.
struct WrittenWav
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    int bits = 0;
};

// The kernel's main song exported as a WAV file in a folder of its own, and read back; an empty
// buffer (and a failure) when it could not be written.
WrittenWav exportedWav (AudioKernel& kernel)
{
    // The folder and its file go when this returns; the samples are in memory by then.
    const Folder folder;
    const auto file = folder.file.getChildFile ("piece.wav");
    WrittenWav wav;
    // EXPECT, not ASSERT, so the caller still gets a buffer, empty on failure, and reports its own
    // mismatches.
    EXPECT_TRUE (renderMainSongToWav (kernel, file));
    wav.samples = readWav (file, wav.rate, wav.bits);
    return wav;
}

TEST (WavExport, TheFileHoldsTheOfflineRenderAtTheRateOfThePieceWithTheKernelsChannels)
{
    // Stereo and mono, so the channel count written is shown to come from the kernel rather than
    // being fixed at two.
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        ExportWorld world (3.0);
        // The rate at render time is 44100, and the file must reflect the render.
        world.kernel.setFormat (channels, 44100.0);
        world.kernel.createMainSong (world.demo.library, 3.0, world.manager.getTimeMarkerValues(),
                                     world.manager.getScore(), false);
        world.kernel.setFormat (channels, 48000.0); // the device changed after the render

        const auto [written, rate, bits] = exportedWav (world.kernel);
        const auto length = static_cast<int> (world.kernel.getMainSongLength());
        // 44100 although the kernel now says 48000: the rate comes from the render, not from the
        // current format.
        EXPECT_EQ (rate, 44100.0);
        // 24-bit samples, the depth the quantisation step below assumes.
        EXPECT_EQ (bits, 24);
        ASSERT_EQ (written.getNumChannels(), channels);
        // One file sample per sample of the piece, with no padding or tail.
        ASSERT_EQ (written.getNumSamples(), length);

        juce::AudioBuffer<float> expected (channels, length);
        expected.clear();
        // The reference is the kernel rendering the piece again into a zeroed buffer of the same
        // size.
        world.kernel.process (expected.getArrayOfWritePointers(), channels, length, 0, true);
        // A silent piece would make the comparison pass whatever was written.
        EXPECT_GT (expected.getMagnitude (0, length), 0.01f) << "the piece should not be silent";

        // One step of 24-bit signed samples, 1 / 2^23, the smallest difference the file can hold.
        const auto step = 1.0f / 8388608.0f;
        float worst = 0.0f;

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                worst = std::max (worst, std::abs (written.getSample (c, i) - juce::jlimit (-1.0f, 1.0f, expected.getSample (c, i))));

        // Two steps of slack cover the rounding to the grid; anything larger means the file
        // differs from the render.
        EXPECT_LE (worst, 2.0f * step);
    }
}

TEST (WavExport, ThePieceOfSamplesFarTooLoudIsWrittenAsItIsPlayed)
{
    // Every sample of the universe a thousand decibels up, as a damaged catalogue could give it
    // to a sample set up by hand.
    ExportWorld world (3.0);

    // Every sample of the current package, and its sonic logo below, so nothing in the piece stays
    // at a normal level.
    for (auto* sample : world.demo.library.getCurrentPackage()->samples)
        sample->gain = 1000.0f;

    world.demo.library.getCurrentPackage()->sonicLogo->gain = 1000.0f;
    // The piece is rendered again after the gains change, so the export sees the loud samples.
    world.kernel.createMainSong (world.demo.library, 3.0, world.manager.getTimeMarkerValues(), world.manager.getScore(), false);

    const auto written = exportedWav (world.kernel).samples;
    const auto length = static_cast<int> (world.kernel.getMainSongLength());
    ASSERT_EQ (written.getNumSamples(), length);
    ASSERT_EQ (written.getNumChannels(), 2);

    // What the device is handed, block by block from the start.
    juce::AudioBuffer<float> played (2, length);
    // Playback on, so process hands out what the device would get.
    world.kernel.setPlaying (true);

    // Blocks of at most maxBlockSize, as a device asks for them; with a maxBlockSize of 512 and a
    // length of 1200 the blocks would be 512, 512 and 176.
    for (int start = 0; start < length; start += AudioKernel::maxBlockSize)
    {
        const auto count = std::min (AudioKernel::maxBlockSize, length - start);
        // Pointers into played at the block's start, one per channel, so each call fills its own
        // stretch.
        float* blocks[] = { played.getWritePointer (0, start), played.getWritePointer (1, start) };
        world.kernel.process (blocks, 2, count, 0, false);
    }

    // Exactly 1.0: though a thousandfold too loud at its source, the played piece peaks at full
    // scale.
    EXPECT_EQ (played.getMagnitude (0, length), 1.0f) << "the piece should be loud, and no louder than full scale";

    const auto step = 1.0f / 8388608.0f;
    float worst = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            worst = std::max (worst, std::abs (written.getSample (c, i) - played.getSample (c, i)));

    EXPECT_LE (worst, 2.0f * step);
}

TEST (WavExport, NoPieceOrAnEmptyOneWritesNothing)
{
    const Folder folder;
    // A kernel on which no piece was ever created.
    AudioKernel empty;
    EXPECT_FALSE (renderMainSongToWav (empty, folder.file.getChildFile ("none.wav")));

    // Zero seconds, so the world's piece is empty.
    ExportWorld world (0.0);
    EXPECT_FALSE (renderMainSongToWav (world.kernel, folder.file.getChildFile ("empty.wav")));
    // Neither failure leaves a file, partial or temporary, in the folder.
    EXPECT_EQ (folder.file.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// Lowers the largest file this process may write, for the length of a test (a full disk).
class FileSizeLimit
{
public:
    // Only the soft limit changes and the hard limit stays, so the destructor can raise it back.
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process, so the export meets a failure it must handle.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limit = previous;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        // Restores the soft limit and then the previous SIGXFSZ handler, so later tests write
        // files of any size.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// Temporary WAV files of exports to targets of this base name left in the system's folder.
int leftoverWavs (const juce::String& base)
{
    // Matches names that start with orlavo- and end with an underscore, the base and .wav, the
    // same tail the hostile-names test checks on the WAV ffmpeg receives.
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getNumberOfChildFiles (juce::File::findFiles, "orlavo-*_" + base + ".wav");
}

// Each test gets its own local backend process with one user, and a client pointed at it, so
// exports can send their reports.
class ExportFailures : public ::testing::Test
{
protected:
    ExportFailures()
    {
        // The fake ffmpeg takes its behaviour and its log path from these variables; clearing them
        // at both ends keeps one test's settings out of the next.
        unsetenv ("ORLAVO_FAKE_FFMPEG_MODE");
        unsetenv ("ORLAVO_FAKE_FFMPEG_LOG");
    }

    ~ExportFailures() override
    {
        unsetenv ("ORLAVO_FAKE_FFMPEG_MODE");
        unsetenv ("ORLAVO_FAKE_FFMPEG_LOG");
    }

    // The export reports the backend received so far.
    std::vector<nlohmann::json> exportReports()
    {
        // Posted messages are delivered first so a report queued on the message loop reaches the
        // client, then pending requests are awaited so it reaches the backend before it is read.
        test::deliverPostedMessages();
        client.waitForPendingRequests();
        std::vector<nlohmann::json> found;

        for (const auto& report : backend.reports())
            if (report["endpoint"] == "logExport")
                found.push_back (report["fields"]);

        return found;
    }

    test::LocalBackendProcess backend { { "--user", "ana@orlavo.example:secret" } };
    BackendClient client { backend.baseAddress() };
    // The fake ffmpeg's path is given by the build in ORLAVO_FAKE_FFMPEG.
    const juce::File fakeFfmpeg { ORLAVO_FAKE_FFMPEG };
};

TEST_F (ExportFailures, EveryFailureKeepsTheOldFileLeavesNoTemporaryFileAndIsReported)
{
    bool loggedIn = false;
    client.login ("ana@orlavo.example", "secret", [&] (bool ok)
                  {
                      loggedIn = ok;
                  });
    // Checked as soon as login returns, so its callback must have run by then.
    ASSERT_TRUE (loggedIn);

    // What a case may change before its export: the kernel used, the ffmpeg given, the target, and
    // a file size limit held until the export ends.
    struct Setup
    {
        ExportWorld& world;
        // A pointer, so a case can swap in a kernel that has no piece.
        AudioKernel* kernel;
        juce::File ffmpeg;
        juce::File target;
        std::unique_ptr<FileSizeLimit> limit;
    };

    struct Case
    {
        const char* name;
        ExportKind kind;
        std::function<void (Setup&)> arrange;
        // Every case but the two written ones expects failure.
        bool succeeds = false;
    };

    // Declared outside the loop so cases that point the kernel at it stay valid throughout.
    AudioKernel withoutPiece;
    const auto noPiece = [&withoutPiece] (Setup& s)
    {
        s.kernel = &withoutPiece;
    };
    const auto emptyPiece = [] (Setup& s)
    {
        s.world.kernel.createMainSong (s.world.demo.library, 0.0, s.world.manager.getTimeMarkerValues(), s.world.manager.getScore(), false);
    };
    const auto folderIsAFile = [] (Setup& s)
    {
        // A plain file beside the target, then the target moved inside it, so its folder cannot be
        // created or written.
        const auto plain = s.target.getSiblingFile ("plain");
        plain.replaceWithText ("a file");
        s.target = plain.getChildFile (s.target.getFileName());
    };
    const auto emptyFolderAtTarget = [] (Setup& s)
    {
        // getFileExtension includes the dot, which substring (1) drops; an audio case's target
        // becomes "empty folder.wav", made as a folder.
        s.target = s.target.getSiblingFile ("empty folder." + s.target.getFileExtension().substring (1));
        s.target.createDirectory();
    };
    const auto fullDisk = [] (Setup& s)
    {
        // 65536 bytes, far less than a minute of audio takes, so writing fails partway and the
        // export must clean up after it.
        s.limit = std::make_unique<FileSizeLimit> (65536);
    };
    const auto fake = [] (const char* mode)
    {
        // An arrange step that puts the fake ffmpeg into the given mode for this case; the loop
        // clears it again after each case.
        return [mode] (Setup&)
        {
            setenv ("ORLAVO_FAKE_FFMPEG_MODE", mode, 1);
        };
    };

    // Audio and video meet the same failures, so both kinds keep the same promises; each case runs
    // in a fresh folder and world.
    std::vector<Case> cases {
        { "audio: written", ExportKind::audio, [] (Setup&) {}, true },
        { "audio: no piece", ExportKind::audio, noPiece },
        { "audio: an empty piece", ExportKind::audio, emptyPiece },
        { "audio: a folder that is a file", ExportKind::audio, folderIsAFile },
        { "audio: an empty folder at the target", ExportKind::audio, emptyFolderAtTarget },
        { "audio: a full disk", ExportKind::audio, fullDisk },
        { "video: written", ExportKind::video, [] (Setup&) {}, true },
        { "video: no video in the project", ExportKind::video, [] (Setup& s)
          {
              s.world.manager.setVideoUrl (juce::URL());
          } },
        { "video: a missing video", ExportKind::video, [] (Setup& s)
          {
              s.world.manager.setVideoUrl (juce::URL (s.target.getSiblingFile ("gone.mp4")));
          } },
        { "video: no ffmpeg", ExportKind::video, [] (Setup& s)
          {
              s.ffmpeg = juce::File();
          } },
        { "video: ffmpeg exits with 1", ExportKind::video, fake ("fail") },
        { "video: ffmpeg is killed", ExportKind::video, fake ("signal") },
        { "video: ffmpeg writes an empty file", ExportKind::video, fake ("empty") },
        { "video: no piece", ExportKind::video, noPiece },
        { "video: an empty piece", ExportKind::video, emptyPiece },
        { "video: a folder that is a file", ExportKind::video, folderIsAFile },
        { "video: an empty folder at the target", ExportKind::video, emptyFolderAtTarget },
        { "video: a full disk", ExportKind::video, fullDisk },
    };

    if (geteuid() != 0) // the superuser writes into read-only folders
        for (const auto kind : { ExportKind::audio, ExportKind::video })
            cases.push_back ({ "a read-only folder", kind, [] (Setup& s)
                               {
                                   // Made read-only after the original was written into it, so
                                   // only the export's own writes are refused; the loop makes it
                                   // writable again after the export so the folder can be cleaned.
                                   s.target.getParentDirectory().setReadOnly (true);
                               } });

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Folder folder;
        // Numbered base names tie a leftover temporary WAV to its case through leftoverWavs.
        const auto base = "case " + juce::String (++number);
        const auto& texts = exportTexts (c.kind);
        // The original is the target with the kind's extension, holding old text the export may
        // replace only on success.
        const auto original = folder.file.getChildFile (base + "." + texts.extension);
        const juce::String oldContents ("the file that was there");
        original.replaceWithText (oldContents);
        const auto video = folder.file.getChildFile ("video.mp4");
        video.replaceWithText ("a video");

        // 59.9 s of music, so the report's length shows how it is cut to whole seconds.
        ExportWorld world (59.9);
        world.manager.setVideoUrl (juce::URL (video));
        // Defaults before arrange: the world's kernel, the fake ffmpeg, the original as target and
        // no size limit.
        Setup setup { world, &world.kernel, fakeFfmpeg, original, nullptr };
        c.arrange (setup);
        // Preview plays as the export starts; every outcome must leave it stopped.
        setup.kernel->setPreviewPlaying (true);
        Exporter exporter (*setup.kernel, world.manager, &client);
        exporter.setFfmpeg (setup.ffmpeg);
        // Counted before, so exactly one new report can be asserted whatever earlier cases sent.
        const auto before = exportReports().size();
        // Taken after arrange, so files a case made, such as the plain file or the empty folder,
        // belong to the expected state.
        const auto files = listing (folder.file);

        const auto outcome = exportAndWait (exporter, c.kind, setup.target);
        // The size limit goes first, so the checks below read and list files freely.
        setup.limit.reset();
        // Undone before the checks and before the folder is removed at the end of the iteration.
        folder.file.setReadOnly (false);

        EXPECT_EQ (outcome.ok, c.succeeds);
        // Each kind has one success text and one failure text; the cause of a failure does not
        // change the message.
        EXPECT_EQ (outcome.message, c.succeeds ? texts.success : texts.failure);
        EXPECT_FALSE (setup.kernel->isPreviewPlaying());
        // The old contents stay exactly when the export fails.
        EXPECT_EQ (original.loadFileAsString() == oldContents, ! c.succeeds);
        // Same names as before: a success replaces the original in place, a failure leaves nothing
        // new beside it.
        EXPECT_EQ (listing (folder.file), files);
        EXPECT_EQ (leftoverWavs (base), 0);

        // Where a case moved the target, no file may appear there; the empty folder stays a
        // folder, for which existsAsFile is false.
        if (setup.target != original)
        {
            EXPECT_FALSE (setup.target.existsAsFile());
        }

        const auto reports = exportReports();
        ASSERT_EQ (reports.size(), before + 1);
        EXPECT_EQ (reports.back()["exportType"], texts.reportType);
        EXPECT_EQ (reports.back()["result"], c.succeeds ? "0" : "1");
        // The 59.9 s piece is expected as "59": whole seconds, cut down rather than rounded.
        EXPECT_EQ (reports.back()["length"], "59");
        EXPECT_EQ (reports.back()["packageId"], std::to_string (world.manager.getPackageId()));
        // Cleared here too, so a fake mode does not reach the next case.
        unsetenv ("ORLAVO_FAKE_FFMPEG_MODE");
    }
}

TEST_F (ExportFailures, HostileNamesReachFfmpegUnchanged)
{
    const Folder folder;
    const auto log = folder.file.getChildFile ("arguments");
    // The fake ffmpeg writes the arguments it got to this file.
    setenv ("ORLAVO_FAKE_FFMPEG_LOG", log.getFullPathName().toRawUTF8(), 1);

    // Quotes, a command substitution, backticks, shell operators, a backslash, a glob and a
    // newline; a shell would act on each of them.
    const auto hostile = juce::String ("it's \"quoted\" $(touch pwned) `id` & ; \\ *\nnext line");
    // The folder name also holds a command substitution, so the whole path is tested, not only the
    // file name.
    const auto videoFolder = folder.file.getChildFile ("videos $(x)");
    videoFolder.createDirectory();
    const auto video = videoFolder.getChildFile (hostile + ".mp4");
    ASSERT_TRUE (video.replaceWithText ("a video"));
    const auto target = folder.file.getChildFile ("out " + hostile + ".mp4");

    ExportWorld world (2.0);
    world.manager.setVideoUrl (juce::URL (video));
    // No backend client: this test looks at arguments, not reports.
    Exporter exporter (world.kernel, world.manager, nullptr);
    exporter.setFfmpeg (fakeFfmpeg);
    ASSERT_TRUE (exportAndWait (exporter, ExportKind::video, target).ok);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (log.loadFileAsData (bytes));
    std::vector<std::string> arguments;
    std::string current;

    // Each argument in the log ends with a NUL byte, so names with newlines or quotes split back
    // exactly.
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const auto ch = static_cast<char> (bytes[i]);

        if (ch == '\0')
            arguments.push_back (std::exchange (current, {}));
        else
            current += ch;
    }

    // 18 arguments, of which index 7 is the video, 9 the temporary WAV and 17 the temporary
    // output.
    ASSERT_EQ (arguments.size(), 18u);
    const juce::File wav (juce::String::fromUTF8 (arguments[9].c_str()));
    const juce::File output (juce::String::fromUTF8 (arguments[17].c_str()));
    // Rebuilt from the same four files, the argument list must equal the logged one byte for byte,
    // so nothing was quoted or escaped on the way.
    EXPECT_EQ (arguments, ffmpegExportArguments (fakeFfmpeg, video, wav, output));
    EXPECT_EQ (arguments[7], video.getFullPathName().toStdString());
    EXPECT_TRUE (isTemporaryWavName (wav.getFileName()));
    // The WAV's name ends in the target's base name, the form leftoverWavs counts.
    EXPECT_TRUE (wav.getFileName().endsWith ("_" + exportBaseName (target.getFullPathName()) + ".wav"));
    // The output is written in the target's folder under a temporary name; after the export only
    // the target remains.
    EXPECT_EQ (output.getParentDirectory(), folder.file);
    EXPECT_TRUE (isTemporaryExportName (output.getFileName()));
    EXPECT_TRUE (output.hasFileExtension ("mp4"));
    EXPECT_TRUE (target.existsAsFile());
    // Both temporaries are gone after a success.
    EXPECT_FALSE (wav.exists());
    EXPECT_FALSE (output.exists());
    // pwned would exist if a shell had run the command substitution, in the working directory or
    // in the export folder.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_FALSE (folder.file.getChildFile ("pwned").exists());
}

TEST_F (ExportFailures, NamesAsLongAsTheFileSystemTakesAreExported)
{
    // A name of 255 bytes, the longest one allowed, and one of 243 in two-byte characters.
    const auto longest = juce::String::repeatedString ("n", 251);
    const auto wide = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 119);

    for (const auto kind : { ExportKind::audio, ExportKind::video })
    {
        for (const auto& base : { longest, wide })
        {
            // The extension adds four bytes, so 251 n's become 255, and whatever the export makes
            // beside the target must fit as well.
            const auto target = juce::String (base) + "." + exportTexts (kind).extension;
            SCOPED_TRACE (juce::String (exportTexts (kind).reportType) + ", " + juce::String (target.getNumBytesAsUTF8()) + " bytes");
            const Folder folder;
            // A second folder for the log and the video, so the target's folder ends up holding
            // the target alone.
            const Folder logFolder;
            const auto log = logFolder.file.getChildFile ("arguments");
            setenv ("ORLAVO_FAKE_FFMPEG_LOG", log.getFullPathName().toRawUTF8(), 1);
            const auto video = logFolder.file.getChildFile ("video.mp4");
            video.replaceWithText ("a video");

            ExportWorld world (2.0);
            world.manager.setVideoUrl (juce::URL (video));
            Exporter exporter (world.kernel, world.manager, nullptr);
            exporter.setFfmpeg (fakeFfmpeg);
            const auto file = folder.file.getChildFile (target);
            const auto outcome = exportAndWait (exporter, kind, file);

            // On failure the messages ffmpeg printed are shown.
            EXPECT_TRUE (outcome.ok) << exporter.getLastFfmpegMessages();
            EXPECT_TRUE (file.existsAsFile());
            // Only the target, with nothing temporary beside it.
            EXPECT_EQ (listing (folder.file), target);
            unsetenv ("ORLAVO_FAKE_FFMPEG_LOG");
        }
    }
}

// Counts the turns of the message loop, through a timer that asks for one every millisecond.
class LoopTurns final : private juce::Timer
{
public:
    // Fires every millisecond; a count that keeps rising shows the message thread is not held up.
    LoopTurns() { startTimer (1); }
    ~LoopTurns() override { stopTimer(); }

    // Read and written on the message thread, where JUCE timers call back, so a plain int is
    // enough.
    int count = 0;

private:
    void timerCallback() override { ++count; }
};

// A video export that ffmpeg never finishes, over a target that holds an old file, to be ended
// by a cancel or by the exporter going away (as when the application quits).
struct StuckExport
{
    // target and video are built from folder in the initialiser list, which works because folder
    // is declared before them.
    StuckExport (const juce::String& targetName, const juce::File& ffmpeg)
        : target (folder.file.getChildFile (targetName + ".mp4")),
          video (folder.file.getChildFile ("video.mp4"))
    {
        // Old contents first, so the checks can see they survive an ended export.
        target.replaceWithText (oldContents);
        video.replaceWithText ("a video");
        // Listing and child processes are taken before the export starts, to compare after it
        // ends.
        files = listing (folder.file);
        children = test::childProcesses();
        world.manager.setVideoUrl (juce::URL (video));
        exporter->setFfmpeg (ffmpeg);
    }

    bool start()
    {
        // finished records an outcome; a cancelled or destroyed export must never set it.
        return exporter->start (ExportKind::video, target, [this] (const Exporter::Outcome&)
                                {
                                    finished = true;
                                });
    }

    // Ends the export as the ending says; returns how long that took, in milliseconds.
    double end (const juce::String& ending)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();

        // "cancel" keeps the exporter; any other ending destroys it, which has to end the export
        // as well.
        if (ending == "cancel")
            exporter->cancel();
        else
            exporter.reset();

        // The tests print this time; ending must not wait on ffmpeg.
        return juce::Time::getMillisecondCounterHiRes() - before;
    }

    // No child, no temporary file, the old file as it was, and no outcome.
    void expectNothingLeft()
    {
        EXPECT_EQ (test::childProcesses(), children);
        EXPECT_EQ (listing (folder.file), files);
        EXPECT_EQ (target.loadFileAsString(), oldContents);
        EXPECT_EQ (leftoverWavs (target.getFileNameWithoutExtension()), 0);
        // Messages still posted are delivered first, so a late outcome would have set finished
        // before it is read.
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_FALSE (finished);
    }

    const Folder folder;
    const juce::File target, video;
    const juce::String oldContents { "the file that was there" };
    juce::String files;
    std::vector<int> children;
    // After the folder and files, before the exporter: the exporter takes the world's kernel and
    // manager, and members are destroyed in reverse, exporter first.
    ExportWorld world { 3.0 };
    // Held by pointer so end can destroy it midway through a test.
    std::unique_ptr<Exporter> exporter = std::make_unique<Exporter> (world.kernel, world.manager, nullptr);
    bool finished = false;
};

// The export's worker: ffmpeg that never ends by itself, ended by a cancel or by the exporter
// going away (as when the application quits), while the message loop keeps turning.
TEST (ExportWorker, AHangingFfmpegIsEndedAtOnceAndLeavesNoChildNoTemporaryFileAndTheOldFile)
{
    for (const auto ending : { "cancel", "the exporter goes" })
    {
        SCOPED_TRACE (ending);
        const Folder logFolder;
        const auto log = logFolder.file.getChildFile ("arguments");
        setenv ("ORLAVO_FAKE_FFMPEG_LOG", log.getFullPathName().toRawUTF8(), 1);
        // "hang" makes the fake ffmpeg never end by itself.
        setenv ("ORLAVO_FAKE_FFMPEG_MODE", "hang", 1);

        StuckExport stuck ("stuck", juce::File (ORLAVO_FAKE_FFMPEG));
        ASSERT_TRUE (stuck.start());
        // A second start, even of another kind, is refused while one runs.
        EXPECT_FALSE (stuck.exporter->start (ExportKind::audio, stuck.target, {})) << "one export at a time";

        // ffmpeg runs and hangs, and the loop goes on turning meanwhile.
        const LoopTurns turns;
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          // The log shows ffmpeg has started; twenty timer turns
                                          // show the loop kept running meanwhile.
                                          return log.existsAsFile() && turns.count >= 20;
                                      }));
        EXPECT_TRUE (stuck.exporter->isRunning());
        EXPECT_EQ (stuck.exporter->getProgress(), -1.0);
        // Exactly one child more than before: the fake ffmpeg.
        EXPECT_EQ (test::childProcesses().size(), stuck.children.size() + 1);

        std::cout << "[ export ] " << ending << " took " << stuck.end (ending) << " ms" << std::endl;
        stuck.expectNothingLeft();

        // Only after a cancel; after the other ending the exporter is gone.
        if (stuck.exporter != nullptr)
        {
            // The next export runs as usual.
            EXPECT_FALSE (stuck.exporter->isRunning());
            setenv ("ORLAVO_FAKE_FFMPEG_MODE", "ok", 1);
            // The same exporter, after a cancel, exports over the target it left alone.
            EXPECT_TRUE (exportAndWait (*stuck.exporter, ExportKind::video, stuck.target).ok);
        }

        unsetenv ("ORLAVO_FAKE_FFMPEG_MODE");
        unsetenv ("ORLAVO_FAKE_FFMPEG_LOG");
    }
}

// An ffmpeg that is a wrapper script: it runs the program as its child, without exec, and waits
// for it, so that the child holds ffmpeg's output pipe. A cancel or the exporter going away (as
// when the application quits) ends both at once, while the message loop keeps turning, and leaves
// no process, no temporary file and the old file.
TEST (ExportWorker, AWrapperAndTheProgramItRunsEndTogetherAndTheMessageLoopGoesOn)
{
    const Folder scripts;
    const auto wrapper = scripts.file.getChildFile ("ffmpeg");
    // The wrapper runs sleep as a child and waits for it, so sleep stays as a second process
    // holding the wrapper's output.
    ASSERT_TRUE (wrapper.replaceWithText ("#!/bin/sh\n/bin/sleep 100000\necho done\n", false, false, "\n"));
    ASSERT_TRUE (wrapper.setExecutePermission (true));

    for (const auto ending : { "cancel", "the exporter goes" })
    {
        SCOPED_TRACE (ending);

        // Every process the export starts carries it.
        const auto marker = "ORLAVO_EXPORT_WRAPPER=" + std::to_string (::getpid()) + "-" + ending;
        // Split at the first "=": the name goes to setenv and the rest is its value; the pid and
        // the ending keep each loop's marker apart.
        const auto name = juce::String (marker).upToFirstOccurrenceOf ("=", false, false);
        setenv (name.toRawUTF8(), juce::String (marker).fromFirstOccurrenceOf ("=", false, false).toRawUTF8(), 1);
        const auto group = [&marker]
        {
            // Processes whose environment holds the marker: the wrapper and the sleep it started,
            // both of which inherit it.
            return test::processesWithEnvironment (marker);
        };

        StuckExport stuck ("wrapped", wrapper);
        ASSERT_TRUE (stuck.start());

        // The wrapper and its child run, and the loop turns meanwhile.
        const LoopTurns turns;
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          // Two processes: the wrapper and the sleep it waits on.
                                          return group().size() == 2 && turns.count >= 20;
                                      }));
        // While ffmpeg runs, the temporary WAV for this target exists.
        EXPECT_EQ (leftoverWavs ("wrapped"), 1);
        // A temporary output has appeared beside the target.
        EXPECT_NE (listing (stuck.folder.file), stuck.files) << "the output is written beside the target";

        // Should the message thread be held up for good, the program is ended from here, so that
        // the test can tell.
        test::Signal returned;
        std::atomic<bool> rescued { false };
        // The watchdog waits up to 30 s for end to return; if it does not, it kills the whole
        // group so end can return and the test fails instead of hanging.
        std::thread rescue ([&]
                            {
                                if (returned.wait (std::chrono::seconds (30)))
                                    return;

                                rescued = true;

                                for (const auto process : group())
                                    ::kill (process, SIGKILL);
                            });

        // On the message thread; an exporter that waited for the sleep holding the pipe would not
        // return here until the watchdog struck.
        const auto took = stuck.end (ending);
        // Set at once, so the watchdog returns without killing anything.
        returned.set();
        rescue.join();
        std::cout << "[ export ] a wrapper: " << ending << " took " << took << " ms" << std::endl;
        EXPECT_FALSE (rescued.load()) << "the message thread waited for the wrapper's child";

        const auto turnsThen = turns.count;
        // After end, both processes must go while the loop turns another twenty times.
        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          return group().empty() && turns.count >= turnsThen + 20;
                                      }));
        stuck.expectNothingLeft();
        unsetenv (name.toRawUTF8());
    }
}

// The arguments the fake ffmpeg received, from its log.
std::vector<std::string> loggedArguments (const juce::File& log)
{
    // A missing or unreadable log adds nothing, so the list comes back empty.
    juce::MemoryBlock bytes;
    log.loadFileAsData (bytes);
    std::vector<std::string> arguments;
    std::string current;

    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const auto ch = static_cast<char> (bytes[i]);

        if (ch == '\0')
            arguments.push_back (std::exchange (current, {}));
        else
            current += ch;
    }

    return arguments;
}

// A video export in a process of its own, with an ffmpeg that hangs; the process and the ones it
// starts carry its marker in their environment.
struct ExportProcess
{
    // Spawns the export helper with the ffmpeg, video and target as its arguments, in an
    // environment of its own.
    ExportProcess (const juce::File& ffmpeg, const juce::File& video, const juce::File& targetToUse, const juce::File& logToUse)
        : target (targetToUse),
          log (logToUse),
          marker ("ORLAVO_EXPORT_PROCESS=" + target.getFullPathName().toStdString())
    {
        // The marker tags this export's processes; hang and the log path set the fake ffmpeg for
        // this process only.
        std::vector<std::string> environment { marker, "ORLAVO_FAKE_FFMPEG_MODE=hang", "ORLAVO_FAKE_FFMPEG_LOG=" + log.getFullPathName().toStdString() };

        // The rest of the environment is passed on except any ORLAVO_FAKE_FFMPEG_ variable, the 19
        // characters strncmp compares, so the values above are the only ones the helper sees.
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp (*e, "ORLAVO_FAKE_FFMPEG_", 19) != 0)
                environment.emplace_back (*e);

        // The pointers refer to the strings in environment, which live until the constructor ends,
        // past posix_spawn.
        std::vector<char*> envp;

        for (auto& entry : environment)
            envp.push_back (entry.data());

        envp.push_back (nullptr);
        std::string arguments[] { ORLAVO_EXPORT_CHILD, ffmpeg.getFullPathName().toStdString(), video.getFullPathName().toStdString(), target.getFullPathName().toStdString() };
        char* argv[] { arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data(), nullptr };

        // On failure id stays -1, which the test asserts against and the destructor skips.
        if (posix_spawn (&id, argv[0], nullptr, nullptr, argv, envp.data()) != 0)
            id = -1;
    }

    ~ExportProcess()
    {
        // Every process still carrying the marker is killed first, then the helper itself, which
        // is reaped so it leaves no zombie.
        for (const auto process : processes())
            ::kill (process, SIGKILL);

        if (id > 0)
        {
            ::kill (id, SIGKILL);
            ::waitpid (id, nullptr, 0);
        }
    }

    // The export's process and the ones it started, while they run.
    std::vector<int> processes() const { return test::processesWithEnvironment (marker); }

    // Its temporary files, as its ffmpeg was given them: the WAV, then the output.
    juce::StringArray temporaries() const
    {
        const auto arguments = loggedArguments (log);
        // Anything but the 18 arguments of a full run, a missing log included, gives an empty
        // list.
        return arguments.size() == 18 ? juce::StringArray (arguments[9].c_str(), arguments[17].c_str()) : juce::StringArray();
    }

    juce::File target, log;
    std::string marker;
    // Set to -1 once the test has reaped the helper, so the destructor neither kills nor waits on
    // that pid.
    pid_t id = -1;
};

// True only if the list is non-empty and every path's file existence equals exist; an empty list
// is false both ways, so a missing log never passes as all gone.
bool allExist (const juce::StringArray& paths, bool exist)
{
    for (const auto& path : paths)
        if (juce::File (path).existsAsFile() != exist)
            return false;

    return ! paths.isEmpty();
}

// Processes ended by SIGTERM in the middle of an export (as at logout), one after the other:
// ffmpeg ends with its process, and so does the program it runs when it is a wrapper script; the
// next export removes what the ended one left, beside its target and in the temporary folder, and
// nothing of an export that still runs.
TEST (ExportWorker, AnExportWhoseProcessIsEndedLeavesNoFfmpegAndTheNextExportRemovesItsFilesOnly)
{
    // A wrapper that runs the fake ffmpeg as its child, without exec.
    const Folder scripts;
    const auto wrapper = scripts.file.getChildFile ("ffmpeg");
    // The wrapper passes all its arguments to the fake ffmpeg and waits, so the fake ffmpeg is the
    // wrapper's child and not its replacement.
    ASSERT_TRUE (wrapper.replaceWithText ("#!/bin/sh\n\"" ORLAVO_FAKE_FFMPEG "\" \"$@\"\necho done\n", false, false, "\n"));
    ASSERT_TRUE (wrapper.setExecutePermission (true));

    struct Case
    {
        juce::File ffmpeg;
        size_t processes; // the export's process and its ffmpeg's
    };

    // Two processes when the fake ffmpeg runs directly, three with the wrapper: the export's
    // process, the shell and the fake ffmpeg.
    for (const auto& c : { Case { juce::File (ORLAVO_FAKE_FFMPEG), 2 }, Case { wrapper, 3 } })
    {
        SCOPED_TRACE (c.ffmpeg.getFullPathName());
        const Folder folder;
        const Folder logFolder;
        const auto video = folder.file.getChildFile ("video.mp4");
        video.replaceWithText ("a video");

        std::vector<std::unique_ptr<ExportProcess>> exports;

        for (const auto* name : { "first", "second" })
        {
            // Each export has its own target and log, so its temporaries can be read from its log.
            exports.push_back (std::make_unique<ExportProcess> (c.ffmpeg, video, folder.file.getChildFile (juce::String (name) + ".mp4"),
                                                                logFolder.file.getChildFile (name)));
            ASSERT_GT (exports.back()->id, 0);
        }

        // Both export processes have their ffmpeg running and their temporary files written.
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          // Waits until both logs list their temporary WAV and
                                          // output and all four files exist.
                                          return allExist (exports[0]->temporaries(), true) && allExist (exports[1]->temporaries(), true);
                                      }));

        for (size_t ended = 0; ended < exports.size(); ++ended)
        {
            auto& process = *exports[ended];
            SCOPED_TRACE (process.target.getFileName());
            ASSERT_EQ (process.processes().size(), c.processes) << "the export's process and its ffmpeg's";
            // SIGTERM, as at logout; the export process must die of it rather than exit.
            ASSERT_EQ (::kill (process.id, SIGTERM), 0);
            int status = 0;
            ASSERT_EQ (::waitpid (process.id, &status, 0), process.id);
            // Reaped here, so the destructor neither kills nor waits on this pid.
            process.id = -1;
            EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM);

            EXPECT_TRUE (test::pumpUntil ([&]
                                          {
                                              return process.processes().empty();
                                          }))
                << "ffmpeg outlived the process of its export";
            // The ended export cleaned nothing; its files wait for the next export.
            EXPECT_TRUE (allExist (process.temporaries(), true)) << "what the ended export left";

            // The next export, in this process, beside the ended one's target.
            ExportWorld world (2.0);
            world.manager.setVideoUrl (juce::URL (video));
            Exporter exporter (world.kernel, world.manager, nullptr);
            exporter.setFfmpeg (juce::File (ORLAVO_FAKE_FFMPEG));
            // The folder is shared with the ended export, so its temporary output lies beside this
            // target.
            EXPECT_TRUE (exportAndWait (exporter, ExportKind::video, folder.file.getChildFile ("next.mp4")).ok);

            EXPECT_TRUE (allExist (process.temporaries(), false));

            // Exports not yet ended still run, and their files must survive the sweep.
            for (auto later = ended + 1; later < exports.size(); ++later)
                EXPECT_TRUE (allExist (exports[later]->temporaries(), true)) << "an export that runs keeps its files";
        }

        // Neither first.mp4 nor second.mp4 was ever written, and every temporary is gone.
        EXPECT_EQ (listing (folder.file), "next.mp4|video.mp4");
    }
}

// Files of the user's whose names have the forms of export temporaries: in the temporary folder,
// beside the target, hard links to a precious file, a link, a FIFO and a folder. A real export
// sweeps for what killed exports left, and removes none of them: the journal names none.
TEST (ExportSweep, TheUsersFilesNamedLikeTemporariesSurviveAnExport)
{
    const Folder folder;
    const auto temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto precious = folder.file.getChildFile ("precious.wav");
    ASSERT_TRUE (precious.replaceWithText ("precious"));

    juce::Array<juce::File> plainFiles;

    // Plain files named in the temporary-folder form, orlavo- and an underscore before the .wav.
    for (const auto* name : { "orlavo-cafe_promo.wav", "orlavo-add_music.wav", "orlavo-2024_final mix.wav", "orlavo-1_mine.wav" })
        plainFiles.add (temporaryFolder.getChildFile (name));

    // Plain files named in the form used beside the target, starting with .orlavo-.
    for (const auto* name : { ".orlavo-0.txt", ".orlavo-7", ".orlavo-beef", ".orlavo-1a.wav" })
        plainFiles.add (folder.file.getChildFile (name));

    for (const auto& file : plainFiles)
        ASSERT_TRUE (file.replaceWithText ("the user's " + file.getFileName())) << file.getFullPathName();

    const auto path = [&folder] (const char* name)
    {
        return folder.file.getChildFile (name).getFullPathName().toStdString();
    };

    // Two hard links to precious under temporary-looking names, one beside the target and one in
    // the temporary folder.
    ASSERT_EQ (::link (precious.getFullPathName().toRawUTF8(), path (".orlavo-ab.wav").c_str()), 0);
    ASSERT_EQ (::link (precious.getFullPathName().toRawUTF8(), (temporaryFolder.getFullPathName().toStdString() + "/orlavo-ab_precious.wav").c_str()), 0);
    // A symbolic link, a FIFO and a folder, each under a name of the same form.
    ASSERT_EQ (::symlink (precious.getFullPathName().toRawUTF8(), path (".orlavo-c.wav").c_str()), 0);
    ASSERT_EQ (::mkfifo (path (".orlavo-d.wav").c_str(), 0600), 0);
    ASSERT_TRUE (folder.file.getChildFile (".orlavo-e.wav").createDirectory());
    juce::StringArray expected;
    // After the export the folder must hold what it holds now plus mix.wav, sorted the way listing
    // sorts.
    expected.addTokens (listing (folder.file) + "|mix.wav", "|", {});
    expected.sort (false);

    ExportWorld world (2.0);
    Exporter exporter (world.kernel, world.manager, nullptr);
    // A real export into the same folder, which sweeps what the journal records; none of these
    // files is recorded.
    EXPECT_TRUE (exportAndWait (exporter, ExportKind::audio, folder.file.getChildFile ("mix.wav")).ok);

    for (const auto& file : plainFiles)
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_EQ (file.loadFileAsString(), "the user's " + file.getFileName());
    }

    const struct
    {
        const char* name;
        mode_t kind;
    } others[] = {
        { ".orlavo-ab.wav", S_IFREG },
        { ".orlavo-c.wav", S_IFLNK },
        { ".orlavo-d.wav", S_IFIFO },
        { ".orlavo-e.wav", S_IFDIR },
    };

    for (const auto& other : others)
    {
        SCOPED_TRACE (other.name);
        struct stat info
        {};
        // lstat does not follow links, so the symbolic link is seen as a link and not as precious.
        ASSERT_EQ (::lstat (path (other.name).c_str(), &info), 0);
        // Each kept its kind: not removed, not replaced by a regular file.
        EXPECT_EQ (info.st_mode & S_IFMT, other.kind);
    }

    EXPECT_EQ (listing (folder.file), expected.joinIntoString ("|"));
    EXPECT_EQ (folder.file.getChildFile (".orlavo-ab.wav").loadFileAsString(), "precious");
    EXPECT_EQ (precious.loadFileAsString(), "precious");
    const auto linkInTemporaryFolder = temporaryFolder.getChildFile ("orlavo-ab_precious.wav");
    EXPECT_EQ (linkInTemporaryFolder.loadFileAsString(), "precious");
    // The temporary folder is no scratch folder, so what the test put there is removed by hand.
    linkInTemporaryFolder.deleteFile();

    for (const auto& file : plainFiles)
        file.deleteFile();
}

// What the sweep does with the temporary files of exports whose processes were killed (each made
// in a process of its own that then ends without tidying up), as the user may have left them
// since, and with a running export's file: it removes a file only while it is still the file
// recorded, free, with no other name.
TEST (ExportSweep, RemovesOnlyRecordedFilesThatAreStillTheRecordedFileAndFree)
{
    const Folder folder;
    const Folder journalFolder;
    const auto journal = journalFolder.file.getChildFile ("journal");
    const auto precious = folder.file.getChildFile ("precious.wav");
    ASSERT_TRUE (precious.replaceWithText ("precious"));

    // A name counts as temporary in either of the two forms; the sweep is given this test.
    const auto isTemporary = [] (const juce::String& name)
    {
        return isTemporaryExportName (name) || isTemporaryWavName (name);
    };

    // Made by a process that is then killed: the file and its record stay, the lock goes.
    const auto leftByAKilledExport = [&] (const juce::String& name)
    {
        // fork makes the file in a process of its own, and _exit skips destructors, so the file
        // and its journal record stay, as after a kill.
        const pid_t owner = ::fork();

        if (owner == 0)
        {
            auto made = JournalledTemporary::create (
                folder.file, [&name] (uint32_t)
                {
                    return name;
                },
                journal);
            ::_exit (made.isValid() ? 0 : 1);
        }

        int status = 0;
        EXPECT_EQ (::waitpid (owner, &status, 0), owner);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
        // Only the path comes back; this process never opened the file.
        return folder.file.getChildFile (name);
    };

    const auto pathOf = [] (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    };

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> sinceThen; // what the user did to the left file
        bool removed;
    };

    // 1 and 2, left as they were, must be removed; every later one the user changed and it must be
    // kept.
    const Case cases[] = {
        { ".orlavo-1.wav", [] (const juce::File&) {}, true },
        { "orlavo-2_mix.wav", [] (const juce::File&) {}, true },
        { ".orlavo-3.wav", [&] (const juce::File& file)
          {
              ::link (pathOf (file).c_str(), pathOf (folder.file.getChildFile ("kept link.wav")).c_str());
          },
          false },
        { ".orlavo-4.wav", [] (const juce::File& file)
          {
              file.deleteFile();
              // Same name, new file: no longer the file recorded.
              file.replaceWithText ("the user's own");
          },
          false },
        { ".orlavo-5.wav", [&] (const juce::File& file)
          {
              // A symbolic link to precious under the recorded name.
              file.deleteFile();
              ::symlink (pathOf (precious).c_str(), pathOf (file).c_str());
          },
          false },
        { ".orlavo-6.wav", [&] (const juce::File& file)
          {
              file.deleteFile();
              ::mkfifo (pathOf (file).c_str(), 0600);
          },
          false },
        { ".orlavo-7.wav", [] (const juce::File& file)
          {
              file.deleteFile();
              file.createDirectory();
          },
          false },
    };

    // Each file is made and left by its killed process, then changed as its case says.
    for (const auto& c : cases)
        c.sinceThen (leftByAKilledExport (c.name));

    // Made in this process and kept, so it stands for a running export whose lock is still held.
    auto running = JournalledTemporary::create (
        folder.file, [] (uint32_t)
        {
            return juce::String (".orlavo-8.wav");
        },
        journal);
    ASSERT_TRUE (running.isValid());
    // Eight records: seven from killed processes and one for the running file.
    ASSERT_EQ (journal.getNumberOfChildFiles (juce::File::findFiles, "*.record"), 8);

    removeStaleTemporaries (journal, isTemporary);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        struct stat info
        {};
        // lstat fails exactly for the removed names; links are checked as links, not through what
        // they point at.
        EXPECT_EQ (::lstat (pathOf (folder.file.getChildFile (c.name)).c_str(), &info) != 0, c.removed);
    }

    EXPECT_TRUE (running.getFile().existsAsFile()) << "a running export's file";
    EXPECT_EQ (precious.loadFileAsString(), "precious");
    EXPECT_TRUE (folder.file.getChildFile ("kept link.wav").existsAsFile());

    // Only the running export's record is left; it goes with its file.
    EXPECT_EQ (journal.getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    // remove takes the running file and its record together.
    running.remove();
    EXPECT_FALSE (folder.file.getChildFile (".orlavo-8.wav").exists());
    EXPECT_EQ (journal.getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
}

// Clips made once by the real ffmpeg from its test pattern: 4 s at 25 frames per second.
struct RealClips
{
    RealClips()
    {
        mp4 = folder.file.getChildFile ("clip.mp4");
        avi = folder.file.getChildFile ("clip.avi");
        // ffmpeg's built-in test pattern, 320x240 at 25 frames a second, cut to 4 seconds.
        const std::vector<std::string> pattern { "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "4" };
        auto make = [&] (const juce::File& file, std::vector<std::string> codec)
        {
            // Pattern first, then codec options, then the output path last.
            auto arguments = pattern;
            arguments.insert (arguments.end(), codec.begin(), codec.end());
            arguments.push_back (file.getFullPathName().toStdString());
            return runFfmpeg (arguments).succeeded();
        };
        // H.264 in MP4 with yuv420p, and MPEG-4 in AVI; && skips the AVI when the MP4 fails, and
        // made is false either way.
        made = make (mp4, { "-c:v", "libx264", "-pix_fmt", "yuv420p" }) && make (avi, { "-c:v", "mpeg4" });
    }

    Folder folder;
    juce::File mp4, avi;
    bool made = false;
};

std::string probe (const juce::File& file, const std::string& entries)
{
    // ffprobe on the given entries; csv=p=0 prints each stream's values alone on a line, and
    // stderr is discarded.
    const auto result = runProcess ({ "ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0",
                                      file.getFullPathName().toStdString() },
                                    { ChildOutput::capture, ChildOutput::discard, {} });
    return juce::String (result.output).trim().toStdString();
}

std::string pictureMd5 (const juce::File& file)
{
    // The video stream is copied undecoded into the md5 format, so equal hashes mean bit-identical
    // pictures; a failure returns text that never equals a hash.
    const auto result = runFfmpeg ({ "-i", file.getFullPathName().toStdString(), "-map", "0:v", "-c", "copy", "-f", "md5", "-" });
    return result.succeeded() ? juce::String (result.output).trim().toStdString() : "failed: " + result.describe();
}

TEST (RealFfmpegExport, ThePictureIsCopiedUnderOneAacTrackAsLongAsTheShorterInput)
{
    const RealClips clips;
    ASSERT_TRUE (clips.made);
    const auto ffmpeg = findFfmpeg();
    // ffmpeg must be on this machine; an empty File means none was found.
    ASSERT_NE (ffmpeg, juce::File());

    struct Case
    {
        const juce::File& video;
        const char* videoCodec;
        double piece;
        double expectedLength;
    };

    // 6 s of music over the 4 s clip gives 4 s, 2 s of music gives 2 s: the export lasts as long
    // as the shorter input.
    const Case cases[] {
        { clips.mp4, "h264", 6.0, 4.0 },
        { clips.mp4, "h264", 2.0, 2.0 },
        { clips.avi, "mpeg4", 6.0, 4.0 },
        { clips.avi, "mpeg4", 2.0, 2.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.video.getFileName() + " under " + juce::String (c.piece) + " s of music");
        const Folder folder;
        const auto target = folder.file.getChildFile ("with music.mp4");
        ExportWorld world (c.piece);
        world.manager.setVideoUrl (juce::URL (c.video));
        Exporter exporter (world.kernel, world.manager, nullptr);
        // The exporter finds the same ffmpeg by itself, with no setFfmpeg.
        ASSERT_EQ (exporter.getFfmpeg(), ffmpeg);

        const auto outcome = exportAndWait (exporter, ExportKind::video, target);
        ASSERT_TRUE (outcome.ok) << exporter.getLastFfmpegMessages();

        // Video first with the clip's codec kept, then one AAC audio track.
        EXPECT_EQ (probe (target, "stream=codec_name,codec_type"), std::string (c.videoCodec) + ",video\naac,audio");
        const auto lengths = juce::StringArray::fromLines (probe (target, "stream=duration"));
        ASSERT_EQ (lengths.size(), 2);

        for (const auto& length : lengths)
            EXPECT_NEAR (length.getDoubleValue(), c.expectedLength, 0.1);

        // Only when the whole clip is kept; at 2 s the picture is cut and its hash differs from
        // the clip's.
        if (c.piece > 4.0)
        {
            EXPECT_EQ (pictureMd5 (target), pictureMd5 (c.video));
        }

        // Just the target: no temporary WAV or output left beside it.
        EXPECT_EQ (folder.file.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

} // namespace
} // namespace orlavo
