/*
 * Runs one export at a time. start, on the message thread, stops playback and fills a shared Job
 * with the target, the package id, the length and a rendered copy of the piece, then hands the Job
 * to a worker thread running run. run writes the WAV, and for a video also runs ffmpeg, into
 * temporary files. commit then swaps the result into the target under the Job's lock. cancel sets
 * the cancelled flag under that same lock, so whichever of cancel and commit takes it first
 * decides whether the target changes. Ends come back through jobEnded, which ignores any Job that
 * is no longer the current one, then posts the backend report and runs the finished callback.
 */
#include "ui/export/Exporter.h"

#include "model/FileAddress.h"
#include "platform/PostToMessageThread.h"
#include "platform/ProcessRunner.h"
#include "ui/export/ExportFiles.h"
#include "ui/export/WavExport.h"

#include <atomic>
#include <future>
#include <mutex>
#include <system_error>

namespace orlavo
{

// What one export needs, shared by the message thread and the export's worker.
struct Exporter::Job
{
    ExportKind kind = ExportKind::audio;
    // ffmpeg and journal are copied from the exporter at start, so a later setFfmpeg does not
    // reach a running job.
    juce::File target, video, ffmpeg, journal;
    int32_t packageId = 0;
    int32_t length = 0;
    Finished finished; // message thread

    // run empties the piece as soon as its WAV is written, so the rendered memory is freed before
    // ffmpeg runs.
    RenderedPiece piece; // the worker's once it runs
    std::string messages; // the worker's; read on the message thread after it has ended

    // Atomic because the worker stores it through keepGoing while getProgress reads it on the
    // message thread.
    std::atomic<double> progress { 0.0 };
    ProcessCancel process;

    // Cancel and commit exclude each other: once cancelled, nothing replaces the target.
    std::mutex commitLock;
    // Atomic because run and keepGoing read it without the lock; committed is touched only while
    // commitLock is held.
    std::atomic<bool> cancelled { false };
    bool committed = false;

    // A cancelled export that had not put its file in place: its worker reports nothing.
    bool abandoned()
    {
        const std::lock_guard<std::mutex> lock (commitLock);
        return cancelled && ! committed;
    }

    // Handed to writeWav through run's lambda: it records the share written and tells the writer
    // to stop once a cancel has been set.
    bool keepGoing (double done)
    {
        progress = done;
        return ! cancelled;
    }

    // Puts the finished temporary file in the target's place, unless the export was cancelled.
    bool commit (const juce::File& temporary)
    {
        const std::lock_guard<std::mutex> lock (commitLock);

        // The cancel test and the replacement happen under one lock, so after cancel has taken it
        // no replacement can start.
        if (cancelled)
            return false;

        // A failed replacement leaves committed false, so a later cancel still drops the Job.
        committed = replaceTarget (temporary, target);
        return committed;
    }
};

Exporter::Exporter (AudioKernel& kernelToUse, SectionSettingsManager& managerToUse, BackendClient* clientToUse)
    : kernel (kernelToUse),
      manager (managerToUse),
      client (clientToUse),
      ffmpeg (findFfmpeg()),
      journal (defaultExportJournal())
{
}

Exporter::~Exporter()
{
    // Cancelling joins or detaches the worker before the members go; a detached worker keeps its
    // own shared Job and holds the exporter only through a weak reference, which goes null when
    // the exporter is destroyed.
    cancel();
}

bool Exporter::start (ExportKind kind, const juce::File& target, Finished finished)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (job != nullptr)
        return false;

    // Playback stops before the piece is rendered below.
    kernel.setPlaying (false);
    kernel.setPreviewPlaying (false);

    job = std::make_shared<Job>();
    job->kind = kind;
    job->target = target;
    job->finished = std::move (finished);
    // The id and the length are taken now, so the report describes the project as it was when the
    // export started.
    job->packageId = manager.getPackageId();
    job->length = exportReportLength (manager.getDuration());
    job->ffmpeg = ffmpeg;
    job->journal = journal;

    const auto videoUrl = manager.getVideoUrl();
    job->video = localFileOf (videoUrl);

    // A video export also needs an existing local video file and an ffmpeg program.
    const auto videoReady = job->video != juce::File() && job->video.existsAsFile() && ffmpeg != juce::File();
    // renderMainSong comes last in the && chain, so the piece is rendered only after every cheaper
    // check has passed.
    const auto ready = target.getFileName().isNotEmpty() && ! target.isDirectory()
                       && (kind == ExportKind::audio || videoReady) && renderMainSong (kernel, job->piece);

    if (! ready)
    {
        // The Job stays set until the posted end arrives, so isRunning blocks a second start and
        // the failure reaches finished like any other end.
        endLater (job, false);
        return true;
    }

    try
    {
        // The worker sets this promise as its last step, which lets cancel wait with a time limit;
        // a bare join cannot.
        std::promise<void> ended;
        auto endedLater = ended.get_future();
        // running keeps the Job alive after cancel has dropped it.
        worker = std::thread ([self = juce::WeakReference<Exporter> (this), running = job, ended = std::move (ended)]() mutable
                              {
                                  const auto ok = run (*running);

                                  // An abandoned Job posts nothing; a committed one posts even
                                  // after a cancel, so its end is reported as usual.
                                  if (! running->abandoned())
                                      postToMessageThread (self, [running, ok] (Exporter& exporter)
                                                           {
                                                               exporter.jobEnded (running, ok);
                                                           });

                                  ended.set_value();
                              });
        workerEnded = std::move (endedLater);
    }
    catch (const std::system_error&)
    {
        job->piece = RenderedPiece();
        endLater (job, false);
    }

    return true;
}

bool Exporter::run (Job& job)
{
    const auto keepGoing = [&job] (double done)
    {
        return job.keepGoing (done);
    };
    const auto besideTarget = [&job] (uint32_t number)
    {
        return temporaryExportName (number, job.target);
    };
    const auto temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto folder = job.target.getParentDirectory();

    // What exports that were killed left behind, wherever they wrote: only the files the journal
    // recorded and their free locks show to be theirs.
    removeStaleExportTemporaries (job.journal);

    if (job.kind == ExportKind::audio)
    {
        // An audio export writes its WAV straight into a temporary file beside the target; the &&
        // chain reaches commit only after a complete, verified write.
        auto output = JournalledTemporary::create (folder, besideTarget, job.journal);
        const auto ok = output.isValid() && writeWav (job.piece, output.getFile(), keepGoing) && job.commit (output.getFile());
        job.piece = RenderedPiece();

        // A placed file is released; every other outcome removes the temporary file.
        if (ok)
            output.release();
        else
            output.remove();

        return ok;
    }

    const auto base = exportBaseName (job.target.getFullPathName());
    // The video's WAV goes to the system temporary folder, named from the target's base name.
    auto wav = JournalledTemporary::create (
        temporaryFolder, [&base] (uint32_t number)
        {
            return temporaryWavName (number, base);
        },
        job.journal);
    // The cancel test catches a cancel that arrives after writeWav has passed its last keepGoing
    // check.
    auto ok = wav.isValid() && writeWav (job.piece, wav.getFile(), keepGoing) && ! job.cancelled;
    job.piece = RenderedPiece();

    if (ok)
    {
        auto output = JournalledTemporary::create (folder, besideTarget, job.journal);
        ok = output.isValid();

        if (ok)
        {
            // -1 tells getProgress callers that ffmpeg's progress is unknown.
            job.progress = -1.0;
            // Passing &job.process lets cancel end ffmpeg while this call waits.
            const auto result = runProcess (ffmpegExportArguments (job.ffmpeg, job.video, wav.getFile(), output.getFile()),
                                            { ChildOutput::capture, ChildOutput::capture, {} }, &job.process);
            // On failure the messages start with the result's description, so the log shows why
            // ffmpeg failed.
            job.messages = result.succeeded() ? result.output : result.describe() + "\n" + result.output;
            ok = result.succeeded() && ! result.cancelled && output.getFile().getSize() > 0 && job.commit (output.getFile());

            if (ok)
                output.release();
            else
                output.remove();
        }
    }

    // The WAV is removed on every path, including success.
    wav.remove();
    return ok;
}

void Exporter::cancel()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (job == nullptr)
        return;

    // committed is read under the same lock that sets cancelled, so it tells reliably whether the
    // target was already replaced.
    bool committed = false;

    {
        const std::lock_guard<std::mutex> lock (job->commitLock);
        job->cancelled = true;
        committed = job->committed;
    }

    // Killing ffmpeg makes runProcess return, so the worker can reach its end within the wait
    // below.
    job->process.cancel();

    // No worker exists when the export was refused at start or its thread could not start; the
    // pending posted end then finds the Job gone and is ignored.
    if (worker.joinable())
    {
        // A worker that does not end in time goes on alone with its shared job.
        if (workerEnded.wait_for (cancelWaitLimit) == std::future_status::ready)
            worker.join();
        else
            worker.detach();
    }

    // Too late to cancel: the file is in place, and the posted end reports it as usual.
    if (! committed)
        job = nullptr;
}

double Exporter::getProgress() const noexcept
{
    return job != nullptr ? job->progress.load() : 0.0;
}

void Exporter::endLater (const std::shared_ptr<Job>& ended, bool ok)
{
    // Used when no worker runs: the end still arrives later, on the message thread, as it does for
    // a worker.
    postToMessageThread (juce::WeakReference<Exporter> (this), [ended, ok] (Exporter& exporter)
                         {
                             exporter.jobEnded (ended, ok);
                         });
}

void Exporter::jobEnded (const std::shared_ptr<Job>& ended, bool ok)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A cancelled export's end, or an older one's.
    if (ended != job)
        return;

    // The worker posts its end just before its last step, so this join waits at most briefly.
    if (worker.joinable())
        worker.join();

    job = nullptr;
    // Read only after the join, so the worker can no longer write the messages.
    lastFfmpegMessages = ended->messages;

    const auto& texts = exportTexts (ended->kind);

    if (client != nullptr)
    {
        // Only the pointer and plain values are captured, so the report does not depend on the Job
        // or the exporter living on.
        auto* reporter = client;
        const juce::String type (texts.reportType);

        // Reports 0 for success and 1 for failure.
        juce::MessageManager::callAsync ([reporter, packageId = ended->packageId, length = ended->length, type, result = ok ? 0 : 1]
                                         {
                                             reporter->logExport (packageId, length, type, result);
                                         });
    }

    // Runs after the report has been posted, with the kind's success or failure text.
    if (ended->finished)
        ended->finished ({ ok, ok ? texts.success : texts.failure });
}

} // namespace orlavo
