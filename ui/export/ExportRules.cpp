/*
 * Gathers the export rules that depend only on their inputs, apart from defaultExportFolder and
 * findFfmpeg, which read special folders, the environment and file permissions. Each
 * temporary-name builder has a matching recognizer further down, so prefixes, the lower-case
 * hexadecimal number and separators must change on both sides together. Names are bounded in UTF-8
 * bytes, not characters.
 */
#include "ui/export/ExportRules.h"

#include "model/ScoreTime.h"
#include "platform/ProcessRunner.h"

#include <algorithm>
#include <limits>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orlavo
{

// Function-local statics are built once and live for the whole program; any kind other than audio
// gets the video texts.
const ExportTexts& exportTexts (ExportKind kind) noexcept
{
    static const ExportTexts audio { "Export audio", "*.wav", "wav", "Your audio file has been successfully exported.",
                                     "Audio file export failed.", "audio", "Exporting audio" };
    static const ExportTexts video { "Export video", "*.mp4", "mp4", "Your video file has been successfully exported.",
                                     "Video file export failed.", "video", "Exporting video" };
    return kind == ExportKind::audio ? audio : video;
}

juce::String exportBaseName (const juce::String& path)
{
    // lastIndexOfChar gives -1 when absent, so the start is 0 without separators, and "C:\v\a.mp4"
    // yields "a.mp4" (last "\" at 4, substring from 5).
    const auto name = path.substring (std::max (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1);
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

juce::File defaultExportFolder()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    if (desktop.isDirectory())
        return desktop;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File defaultExportFile (const juce::File& folder, const juce::String& videoPath, const juce::String& packageName,
                              ExportKind kind)
{
    // For example "/v/holiday.mp4", package "Jazz" and audio give "holiday - Jazz.wav".
    return folder.getChildFile (exportBaseName (videoPath) + " - " + packageName + "." + exportTexts (kind).extension);
}

juce::File withExportExtension (const juce::File& chosen, ExportKind kind)
{
    // An empty name and a name with any extension are kept, so "song.mp3" chosen for audio stays
    // "song.mp3".
    if (chosen.getFileName().isEmpty() || chosen.getFileExtension().isNotEmpty())
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + "." + exportTexts (kind).extension);
}

namespace
{
int utf8Bytes (const juce::String& text)
{
    return static_cast<int> (text.getNumBytesAsUTF8());
}

constexpr const char* wavPrefix = "orlavo-";
constexpr const char* exportPrefix = ".orlavo-";

// The longest start of text that takes at most maxBytes bytes in UTF-8, whole characters only.
juce::String utf8Prefix (const juce::String& text, int maxBytes)
{
    auto end = text.getCharPointer();
    int bytes = 0;

    while (! end.isEmpty())
    {
        // Each character takes 1 to 4 bytes; the loop stops before the first one that would not
        // fit, so "é" (2 bytes) with maxBytes 1 gives "".
        const auto next = static_cast<int> (juce::CharPointer_UTF8::getBytesRequiredFor (*end));

        if (bytes + next > maxBytes)
            break;

        bytes += next;
        ++end;
    }

    return juce::String (text.getCharPointer(), end);
}
} // namespace

juce::String temporaryWavName (uint32_t number, const juce::String& base)
{
    // toHexString writes lower-case digits without leading zeros, which the recognizers rely on:
    // 255 gives "orlavo-ff_".
    const auto prefix = wavPrefix + juce::String::toHexString (static_cast<juce::int64> (number)) + "_";
    const juce::String suffix (".wav");
    // The base gets the bytes left after prefix and suffix: "orlavo-ff_" (10) and ".wav" (4) leave
    // 241.
    return prefix + utf8Prefix (base, maxFileNameBytes - utf8Bytes (prefix) - utf8Bytes (suffix)) + suffix;
}

juce::String temporaryExportName (uint32_t number, const juce::File& target)
{
    const auto name = exportPrefix + juce::String::toHexString (static_cast<juce::int64> (number));
    const auto withExtension = name + target.getFileExtension();
    // An extension that would pass the limit is dropped whole rather than cut.
    return utf8Bytes (withExtension) <= maxFileNameBytes ? withExtension : name;
}

namespace
{
// The length of the number of a temporary's name that starts at index: one to eight lower-case
// hexadecimal digits; 0 when there are none or too many.
int numberLength (const juce::String& name, int index)
{
    int length = 0;

    // All following hex digits are counted, so nine or more give 0 instead of matching the first
    // eight; an upper-case digit ends the run.
    while (index + length < name.length() && juce::String ("0123456789abcdef").containsChar (name[index + length]))
        ++length;

    return length <= 8 ? length : 0;
}
} // namespace

bool isTemporaryWavName (const juce::String& name)
{
    const int prefixLength = juce::String (wavPrefix).length();

    if (! name.startsWith (wavPrefix) || ! name.endsWith (".wav"))
        return false;

    const auto digits = numberLength (name, prefixLength);
    // The length check keeps "_" and ".wav" from overlapping: "orlavo-1_.wav" has 7+1+1+4 = 13
    // characters and matches with an empty base, while "orlavo-1.wav" fails on "_".
    return digits > 0 && name.length() >= prefixLength + digits + 1 + 4 && name[prefixLength + digits] == '_';
}

bool isTemporaryExportName (const juce::String& name)
{
    const int prefixLength = juce::String (exportPrefix).length();

    if (! name.startsWith (exportPrefix))
        return false;

    const auto digits = numberLength (name, prefixLength);
    // ".orlavo-a.mp4" leaves ".mp4" and matches; ".orlavo-a.tar.gz" has a second dot and does not.
    const auto extension = name.substring (prefixLength + digits);

    // Nothing after the number, or one extension.
    return digits > 0 && (extension.isEmpty() || (extension[0] == '.' && extension.lastIndexOfChar ('.') == 0));
}

juce::String replaceQuestion (const juce::File& existing)
{
    // The template is translated before the path is inserted, so translations only ever see the
    // fixed "FLNM" form.
    return TRANS ("There's already a file called: FLNM").replace ("FLNM", existing.getFullPathName()) + "\n\n"
           + TRANS ("Are you sure you want to overwrite it?");
}

int32_t exportReportLength (double seconds) noexcept
{
    return clampToInt32 (seconds);
}

std::vector<ExportBlock> exportBlocks (uint64_t length, int32_t blockSize)
{
    std::vector<ExportBlock> blocks;

    // A non-positive block size would never advance the loop, and longer lengths cannot be held in
    // int32 starts; both give no blocks.
    if (blockSize <= 0 || length > static_cast<uint64_t> (std::numeric_limits<int32_t>::max()))
        return blocks;

    const auto total = static_cast<int32_t> (length);

    // The last block takes the remainder: 10 samples in blocks of 4 give {0,4}, {4,4}, {8,2};
    // start never passes total, so the sum cannot overflow.
    for (int32_t start = 0; start < total; start += std::min (blockSize, total - start))
        blocks.push_back ({ start, std::min (blockSize, total - start) });

    return blocks;
}

std::vector<std::string> ffmpegExportArguments (const juce::File& ffmpeg, const juce::File& video, const juce::File& wav,
                                                const juce::File& output)
{
    return ffmpegArguments ({ "-i", video.getFullPathName().toStdString(),
                              "-i", wav.getFullPathName().toStdString(),
                              "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-shortest",
                              output.getFullPathName().toStdString() },
                            ffmpeg.getFullPathName().toStdString());
}

namespace
{
bool isExecutableFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

#if JUCE_WINDOWS
    return true;
#else
    // Elsewhere the path must be a regular file this process may execute; stat follows symbolic
    // links, so a link to an executable qualifies.
    struct stat info;
    const auto path = file.getFullPathName().toStdString();
    return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (path.c_str(), X_OK) == 0;
#endif
}
} // namespace

juce::File findFfmpeg (const juce::File& executableFolder, const juce::String& searchPath)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (executableFolder, searchPath);

    // Where the installer puts it.
    for (const auto* candidate : { "C:\\Program Files\\Orlavo\\Orlavo\\ThirdParties\\ffmpeg.exe",
                                   "C:\\Program Files\\Orlavo\\ThirdParties\\ffmpeg.exe" })
        if (juce::File (candidate).exists())
            return juce::File (candidate);

    return {};
#else
    const auto bundled = executableFolder.getChildFile ("ThirdParties").getChildFile ("ffmpeg");

    // An empty folder means no executable folder is known, so no bundled copy is looked for.
    if (executableFolder != juce::File() && isExecutableFile (bundled))
        return bundled;

    // Entries are tried in PATH order; an empty entry is not absolute and is skipped like any
    // relative one.
    for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", ""))
    {
        // Only absolute folders: a relative entry would depend on the current folder.
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile ("ffmpeg");

        if (isExecutableFile (candidate))
            return candidate;
    }

    return {};
#endif
}

juce::File findFfmpeg()
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    return findFfmpeg (executable.getParentDirectory(), juce::SystemStats::getEnvironmentVariable ("PATH", {}));
}

} // namespace orlavo
