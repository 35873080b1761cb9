#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orlavo
{

// The rules of the audio and video export that need neither a window nor the engine: names,
// texts, blocks, the report's length and the ffmpeg command.

enum class ExportKind
{
    audio,
    video
};

// The fixed texts of each kind of export.
struct ExportTexts
{
    const char* dialogTitle; // "Export audio"
    const char* filter; // "*.wav"
    const char* extension; // "wav", without the full stop
    const char* success; // the information box after a written file
    const char* failure; // the warning box after any failure
    const char* reportType; // the export type the backend is told
    const char* progressTitle; // the title over a running export's progress
};

const ExportTexts& exportTexts (ExportKind kind) noexcept;

// The video's base name: the text after the last "/" or "\" up to its last full stop, or all of
// it when no full stop follows ("holiday.final.mp4" → "holiday.final", ".mp4" → "").
juce::String exportBaseName (const juce::String& path);

// Where the save dialogs open: the desktop folder, or the home folder when there is none.
juce::File defaultExportFolder();

// "<base> - <universe>.<extension>" in the given folder.
juce::File defaultExportFile (const juce::File& folder, const juce::String& videoPath, const juce::String& packageName,
                              ExportKind kind);

// The chosen file with the kind's extension added when its name has none (a Linux save dialog
// adds none).
juce::File withExportExtension (const juce::File& chosen, ExportKind kind);

// The longest file name, in bytes, that the usual file systems take.
inline constexpr int maxFileNameBytes = 255;

// The name of the video export's WAV in the system's temporary folder: "orlavo-", the number in
// lower-case hexadecimal, "_", the target's base name and ".wav". The base name is cut short, at
// a character's end, where the whole would pass maxFileNameBytes.
juce::String temporaryWavName (uint32_t number, const juce::String& base);

// The name of the file an export writes beside its target before it takes the target's place:
// hidden and short whatever the target's name (".orlavo-" and the number in hexadecimal), with
// the target's extension, which tells ffmpeg the container, unless that would pass
// maxFileNameBytes.
juce::String temporaryExportName (uint32_t number, const juce::File& target);

// Whether a file name has exactly the form of temporaryWavName or temporaryExportName, for any
// number (one to eight lower-case hexadecimal digits), base name and extension: the names that a
// sweep for what killed exports left may consider, and no other file's.
bool isTemporaryWavName (const juce::String& name);
bool isTemporaryExportName (const juce::String& name);

// The question before an export replaces a file whose name the save dialog never showed: the
// words of the dialog's own question about a name as typed.
juce::String replaceQuestion (const juce::File& existing);

// The length the export report carries: the video's duration in whole seconds, truncated; NaN
// gives 0 and a length beyond the 32-bit range its bound.
int32_t exportReportLength (double seconds) noexcept;

// One block of the offline render: samples [start, start + length).
struct ExportBlock
{
    int32_t start = 0;
    int32_t length = 0;

    bool operator== (const ExportBlock& other) const noexcept { return start == other.start && length == other.length; }
};

// The blocks that cover length samples, each at most blockSize long. Empty for a length of 0
// or one beyond the 32-bit range.
std::vector<ExportBlock> exportBlocks (uint64_t length, int32_t blockSize);

// The whole ffmpeg command: the runner's shared options, then the picture of the video and the
// sound of the WAV, the picture copied without re-encoding, ending with the shorter input. The
// paths go as they are, one argument each (no shell ever sees them).
std::vector<std::string> ffmpegExportArguments (const juce::File& ffmpeg, const juce::File& video, const juce::File& wav,
                                                const juce::File& output);

// The ffmpeg to run: ThirdParties/ffmpeg beside the executable, else the first on the search
// path (a list separated by ":"), either only when it is an executable regular file.
// juce::File() when there is none.
juce::File findFfmpeg (const juce::File& executableFolder, const juce::String& searchPath);

// findFfmpeg for this process: beside the running executable, then on PATH.
juce::File findFfmpeg();

} // namespace orlavo
