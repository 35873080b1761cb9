#include "backend/AssetManager.h"

#include "backend/BackendClient.h"
#include "media/AudioFileCheck.h"
#include "media/SampleFileReader.h"
#include "model/PackagesReader.h"
#include "model/SamplesReader.h"
#include "platform/AppDataFolder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <filesystem>

namespace orlavo
{

std::optional<std::filesystem::path> canonicalFolder (const juce::File& folder)
{
    std::error_code error;
    auto base = std::filesystem::weakly_canonical (std::filesystem::path (folder.getFullPathName().toStdString()), error);

    if (error)
        return std::nullopt;

    return base;
}

bool isInsideCanonicalFolder (const juce::File& file, const std::filesystem::path& base)
{
    std::error_code error;
    const auto target = std::filesystem::weakly_canonical (std::filesystem::path (file.getFullPathName().toStdString()), error);

    if (error)
        return false;

    const auto relative = target.lexically_relative (base);
    return ! relative.empty() && relative != "." && *relative.begin() != "..";
}

bool isInsideFolder (const juce::File& file, const juce::File& folder)
{
    const auto base = canonicalFolder (folder);
    return base.has_value() && isInsideCanonicalFolder (file, *base);
}

juce::File AssetManager::defaultAssetFolder()
{
    return getAppDataFolder().getChildFile ("Assets");
}

AssetManager::AssetManager()
    : AssetManager (BackendClient::getInstance(), defaultAssetFolder())
{
}

AssetManager::AssetManager (BackendClient& backendClient, const juce::File& folder)
    : assetFolder (folder),
      assetsRoot (folder.getFullPathName().toStdString()),
      client (backendClient)
{
    formatManager.registerBasicFormats();
    assetFolder.createDirectory(); // a failure shows later, as failed downloads
    downloader = std::make_unique<AssetDownloader> (*this);
}

AssetManager::~AssetManager()
{
    downloader = nullptr;
}

std::string AssetManager::getAssetsRoot() const
{
    return assetsRoot;
}

void AssetManager::refresh()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The list is emptied on the store thread, so it never changes under a step running there.
    downloader->post ([this]
                      {
                          if (auto* list = getPackages())
                              list->clear();

                          setCurrentPackage (nullptr);
                          assetFolder.createDirectory();
                      });

    downloader->fetchAssetList ([this] (bool ok, const juce::String& packagesText, const juce::String& samplesText)
                                {
                                    onAssetsReceived (ok, packagesText, samplesText);
                                });
}

void AssetManager::reportMissingPackages()
{
    if (auto* listener = delegate.load())
        listener->downloadProgress (missingPackagesMessage, 0.0);
}

void AssetManager::onAssetsReceived (bool ok, const juce::String& packagesText, const juce::String& samplesText)
{
    jassert (downloader->isStoreThread());

    if (! ok)
    {
        reportMissingPackages();
        return;
    }

    // What the readers report of this asset list and the files the store refuses share one box,
    // shown once every report is in (whichever way this step ends).
    const ScopedAlertGathering reports { alert };
    canonicalAssetFolder.reset(); // worked out again once for this asset list

    auto packageReader = parsePackages (packagesText.toStdString(), &alert);
    auto sampleReader = parseSamples (samplesText.toStdString(), &alert);

    if (packageReader == nullptr || sampleReader == nullptr)
    {
        reportMissingPackages();
        return;
    }

    // Every file the catalogue names, so that a ".wav" another sample needs is never taken for
    // the leftover twin of an ".mp3".
    catalogueTargets.clear();
    const auto addTarget = [this] (const Sample* sample)
    {
        if (sample != nullptr)
            if (const auto file = sampleFile (*sample))
                catalogueTargets.insert (file->getFullPathName());
    };

    for (const auto* sample : sampleReader->samples)
        addTarget (sample);

    for (const auto& package : packageReader->packages)
        addTarget (package.sonicLogo);

    setCatalogue (std::move (packageReader), std::move (sampleReader));

    if (auto* list = getPackages())
    {
        for (auto& package : *list)
        {
            downloader->queueSamples (package.samples);

            if (package.sonicLogo != nullptr)
                downloader->queueSamples ({ package.sonicLogo });
        }
    }

    downloader->setTotalJobsToQueued();
    downloader->startNext();
}

void AssetManager::reportProgress (double fraction)
{
    if (auto* listener = delegate.load())
        listener->downloadProgress (downloadingMessage, fraction);
}

void AssetManager::onDownloadsFinished()
{
    jassert (downloader->isStoreThread());

    reportProgress (1.0);
    canonicalAssetFolder.reset(); // worked out again once for the checks

    auto* list = getPackages();

    if (list != nullptr)
    {
        for (auto& package : *list)
        {
            if (package.sonicLogo != nullptr)
            {
                resolveSample (*package.sonicLogo);
                removeWavTwin (*package.sonicLogo);
            }

            for (auto* sample : package.samples)
            {
                if (sample != nullptr)
                {
                    resolveSample (*sample);
                    removeWavTwin (*sample);
                }
            }
        }

        list->erase (std::remove_if (list->begin(), list->end(), [] (const Package& p)
                                     {
                                         return p.samples.empty();
                                     }),
                     list->end());
    }

    setCurrentPackage (list != nullptr && ! list->empty() ? &list->front() : nullptr);

    if (auto* listener = delegate.load())
        listener->assetsReady();
}

std::optional<juce::File> AssetManager::sampleFile (const Sample& sample)
{
    if (sample.name.empty())
        return std::nullopt;

    auto file = assetFolder;

    if (sample.package > 0)
        file = file.getChildFile (juce::String (sample.package));

    file = file.getChildFile (juce::String::fromUTF8 (sample.name.c_str()));

    if (! canonicalAssetFolder.has_value())
        canonicalAssetFolder = canonicalFolder (assetFolder);

    if (! canonicalAssetFolder.has_value() || ! isInsideCanonicalFolder (file, *canonicalAssetFolder))
    {
        if (refusedSamples.insert (&sample).second)
            alert.show (unreferencedAudioFileAlert, "File : " + sample.name + " / outside the asset folder");

        return std::nullopt;
    }

    return file;
}

void AssetManager::resolveSample (Sample& sample)
{
    const auto file = sampleFile (sample);

    // A folder in the file's place is left alone: it is nothing this store wrote.
    if (! file.has_value() || ! file->existsAsFile())
        return;

    if (! audioFileIsTruncated (*file))
    {
        // Read as the engine reads it: an MP3's length is its sound's, without the silence its
        // encoder declared around it, so that scheduling sees the length of its WAV twin.
        if (const auto reader = openSampleFile (formatManager, *file).reader)
        {
            sample.localPath = file->getFullPathName().toStdString();
            sample.length = reader->lengthInSamples > 0 ? (uint64_t) reader->lengthInSamples : 0;
            sample.fileRate = reader->sampleRate;
            return;
        }
    }

    // Unreadable or cut short: deleted, so that the next start downloads it again.
    file->deleteFile();
}

void AssetManager::removeWavTwin (Sample& sample)
{
    const auto path = juce::String::fromUTF8 (sample.localPath.c_str());

    if (path.isEmpty() || ! path.endsWithIgnoreCase (".mp3"))
        return;

    const auto twin = juce::File (path).withFileExtension (".wav");

    if (twin.existsAsFile()
        && isInsideFolder (twin, assetFolder)
        && catalogueTargets.count (twin.getFullPathName()) == 0)
        twin.deleteFile();
}

} // namespace orlavo
