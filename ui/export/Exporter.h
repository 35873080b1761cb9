#pragma once

#include "backend/BackendClient.h"
#include "engine/AudioKernel.h"
#include "model/SectionSettingsManager.h"
#include "ui/export/ExportRules.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace orlavo
{

// Writes the main piece as a WAV file, or a copy of the project's video with the piece as its
// sound track (through ffmpeg), and reports each export to the backend.
//
// An export starts on the message thread, which stops the music and the preview and copies the
// rendered piece (a copy of memory: later edits do not reach the file); a worker thread of the
// export writes the files and waits for ffmpeg, so the window stays responsive, and a running
// export can be cancelled. The outcome comes back on the message thread.
//
// The file at the chosen path is never lost: each export writes a temporary file of a short,
// hidden name beside the target, which takes the target's place in one rename once it is
// complete. A folder at the target is refused, even an empty one. On any failure or a cancel the
// target is untouched and the temporary file is removed. The video export's WAV lies in the
// system's temporary folder and is removed whatever the outcome. ffmpeg runs without a shell, in a
// process group of its own that a cancel ends whole (a wrapper script's children too), and dies
// with this process; it succeeds only with a normal exit 0 and a non-empty output.
//
// Each temporary file is locked while its export runs and recorded in the export journal
// (defaultExportJournal) until its export has removed or placed it. An export that could not
// remove its own (the process was killed) leaves them unlocked and recorded, and every later
// export (and the application's next start) removes such files wherever they lie, provided each is still the very file recorded; a
// file that a running export, of this process or another, holds is never touched, and no file
// the journal does not name is, whatever its name.
//
// The report (package id, the video's length in whole seconds, "audio" or "video", 0 for
// success and 1 for failure) is posted to the message loop with those values only and sent
// from there; the client must live as long as the process (the backend client does). A
// cancelled export is not reported.
//
// The kernel and the manager are not owned and must outlive the exporter; the client may be
// null (no reports). Message thread only.
class Exporter final
{
public:
    struct Outcome
    {
        bool ok = false;
        juce::String message; // the text of the result box
    };

    using Finished = std::function<void (const Outcome&)>;

    Exporter (AudioKernel& kernel, SectionSettingsManager& manager, BackendClient* client);

    // Cancels a running export.
    ~Exporter();

    // The ffmpeg to run; by default findFfmpeg() at construction. juce::File() for none.
    void setFfmpeg (const juce::File& program) { ffmpeg = program; }
    const juce::File& getFfmpeg() const noexcept { return ffmpeg; }

    // Starts an export to target unless one is running (false then, and nothing happens). Stops
    // the music and the preview first. finished runs later on the message thread with the
    // outcome, after the report has been posted; never after a cancel or the exporter's end.
    bool start (ExportKind kind, const juce::File& target, Finished finished);

    // Ends the running export, if any: ffmpeg and whatever it started are killed, the writing
    // stops, and normally, once this returns, the worker has ended and every temporary file is
    // gone; the target is as it was. No outcome and no report follow, unless the export had
    // already put its file in place, in which case it finishes as usual.
    //
    // The message thread waits for the worker at most cancelWaitLimit. A worker that takes longer
    // (stuck in the file system, or a child that a kill cannot end at once) is left to end by
    // itself: it then removes its temporary files, touches nothing else and reports nothing.
    void cancel();

    static constexpr std::chrono::milliseconds cancelWaitLimit { 1000 };

    bool isRunning() const noexcept { return job != nullptr; }

    // How far the running export is: 0 to 1 while the WAV is written, -1 while
    // ffmpeg runs (its progress is not known).
    double getProgress() const noexcept;

    // The messages ffmpeg wrote during the last finished video export (for the log).
    const std::string& getLastFfmpegMessages() const noexcept { return lastFfmpegMessages; }

private:
    struct Job;

    // On the worker: writes and runs ffmpeg; true when the target was replaced.
    static bool run (Job& job);

    // Message thread: the posted end of a job.
    void jobEnded (const std::shared_ptr<Job>& ended, bool ok);
    void endLater (const std::shared_ptr<Job>& ended, bool ok);

    AudioKernel& kernel;
    SectionSettingsManager& manager;
    BackendClient* client = nullptr;
    juce::File ffmpeg;
    juce::File journal;
    std::string lastFfmpegMessages;
    std::shared_ptr<Job> job;
    std::thread worker;
    std::future<void> workerEnded; // ready once the worker has nothing left to do

    JUCE_DECLARE_WEAK_REFERENCEABLE (Exporter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Exporter)
};

} // namespace orlavo
