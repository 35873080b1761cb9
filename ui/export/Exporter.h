#pragma once

#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/SectionSettingsManager.h"
#include "ui/export/ExportRules.h"

#include <juce_core/juce_core.h>

namespace orlavo
{

// Writes the main piece as a WAV file, or a copy of the project's video with the piece as its
// sound track (through ffmpeg), and reports each export to the backend.
//
// The file at the chosen path is never lost: each export writes a temporary file beside the
// target, with the same extension, which replaces the target only once it is complete; on any
// failure the target is untouched and the temporary file is removed. The video export's WAV lies
// in the system's temporary folder and is removed whatever the outcome. ffmpeg runs without a
// shell and succeeds only with a normal exit 0 and a non-empty output.
//
// The report (package id, the video's length in whole seconds, "audio" or "video", 0 for
// success and 1 for failure) is posted to the message loop with those values only and sent
// from there; the client must live as long as the process (the backend client does).
//
// The kernel and the manager are not owned and must outlive the exporter; the client may be
// null (no reports). Message thread: the render and the wait for ffmpeg block it.
class Exporter final
{
public:
    struct Outcome
    {
        bool ok = false;
        juce::String message; // the text of the result box
    };

    Exporter (AudioKernel& kernel, SectionSettingsManager& manager, BackendClient* client);

    // The ffmpeg to run; by default findFfmpeg() at construction. juce::File() for none.
    void setFfmpeg (const juce::File& program) { ffmpeg = program; }
    const juce::File& getFfmpeg() const noexcept { return ffmpeg; }

    // Both stop the music and the preview first.
    Outcome exportAudio (const juce::File& target);
    Outcome exportVideo (const juce::File& target);

    // The messages ffmpeg wrote during the last video export (for the log).
    const std::string& getLastFfmpegMessages() const noexcept { return lastFfmpegMessages; }

private:
    Outcome finish (ExportKind kind, bool ok);

    AudioKernel& kernel;
    SectionSettingsManager& manager;
    BackendClient* client = nullptr;
    juce::File ffmpeg;
    std::string lastFfmpegMessages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Exporter)
};

} // namespace orlavo
