#include "ui/export/Exporter.h"

#include "platform/ProcessRunner.h"
#include "ui/export/WavExport.h"

namespace orlavo
{

Exporter::Exporter (AudioKernel& kernelToUse, SectionSettingsManager& managerToUse, BackendClient* clientToUse)
    : kernel (kernelToUse),
      manager (managerToUse),
      client (clientToUse),
      ffmpeg (findFfmpeg())
{
}

Exporter::Outcome Exporter::exportAudio (const juce::File& target)
{
    JUCE_ASSERT_MESSAGE_THREAD
    kernel.setPlaying (false);
    kernel.setPreviewPlaying (false);

    if (target.getFileName().isEmpty())
        return finish (ExportKind::audio, false);

    juce::TemporaryFile output (target);
    const auto ok = renderMainSongToWav (kernel, output.getFile()) && output.overwriteTargetFileWithTemporary();
    return finish (ExportKind::audio, ok);
}

Exporter::Outcome Exporter::exportVideo (const juce::File& target)
{
    JUCE_ASSERT_MESSAGE_THREAD
    kernel.setPlaying (false);
    kernel.setPreviewPlaying (false);
    lastFfmpegMessages.clear();

    if (target.getFileName().isEmpty())
        return finish (ExportKind::video, false);

    juce::TemporaryFile wav ("_" + exportBaseName (target.getFullPathName()) + ".wav");
    const auto wavOk = renderMainSongToWav (kernel, wav.getFile());

    const auto videoUrl = manager.getVideoUrl();
    const auto video = videoUrl.isLocalFile() ? videoUrl.getLocalFile() : juce::File();
    const auto videoOk = video != juce::File() && video.existsAsFile();

    auto ok = false;

    if (wavOk && videoOk && ffmpeg != juce::File())
    {
        juce::TemporaryFile output (target);
        const auto result = runProcess (ffmpegExportArguments (ffmpeg, video, wav.getFile(), output.getFile()),
                                        { ChildOutput::capture, ChildOutput::capture, {} });
        lastFfmpegMessages = result.succeeded() ? result.output : result.describe() + "\n" + result.output;
        ok = result.succeeded() && output.getFile().getSize() > 0 && output.overwriteTargetFileWithTemporary();
    }

    return finish (ExportKind::video, ok);
}

Exporter::Outcome Exporter::finish (ExportKind kind, bool ok)
{
    const auto& texts = exportTexts (kind);

    if (client != nullptr)
    {
        const auto packageId = manager.getPackageId();
        const auto length = exportReportLength (manager.getDuration());
        const juce::String type (texts.reportType);
        const auto result = ok ? 0 : 1;
        auto* reporter = client;

        juce::MessageManager::callAsync ([reporter, packageId, length, type, result]
                                         {
                                             reporter->logExport (packageId, length, type, result);
                                         });
    }

    return { ok, ok ? texts.success : texts.failure };
}

} // namespace orlavo
