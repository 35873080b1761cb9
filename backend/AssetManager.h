#pragma once

#include "backend/Alert.h"
#include "backend/AssetDownloader.h"
#include "backend/AssetManagerBase.h"
#include "backend/AssetManagerDelegate.h"
#include "model/AssetLibrary.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace orlavo
{

class BackendClient;

// Owner of the audio universes for the whole run. The library operations (package list, current
// package, sample lookup) come from AssetLibrary and can be used with a catalogue set by hand;
// the store added here keeps the asset folder in step with the backend's catalogue: it fetches
// the asset list, reads the packages and samples from it, has the missing files downloaded,
// checks every file (recording its length and sample rate, deleting what no format can read or
// what was cut short), drops the packages without samples and makes the first one current.
//
// Every file the store writes, reads or deletes lies inside the asset folder: a sample whose
// file would resolve (symbolic links followed) anywhere else is refused and reported.
//
// The reporter handed to the catalogue readers is the manager's own Alert; the application
// gives it the presenter that shows real boxes.
//
// Thread contract: the constructor, refresh, setDelegate and the library operations run on the
// message thread. The asset list, the downloads' completions and the final checks run on the
// store thread of the downloader, which also calls the delegate; until the delegate has heard
// assetsReady, only the store thread touches the package list.
class AssetManager : public AssetManagerBase, public AssetLibrary
{
public:
    // The process-wide backend client and the standard asset folder ("Assets" in the
    // application-data folder).
    AssetManager();

    // A given client (which must outlive the manager) and asset folder.
    AssetManager (BackendClient& client, const juce::File& assetFolder);

    // Stops the store thread and any download first, then releases the catalogue.
    ~AssetManager() override;

    // The standard asset folder.
    static juce::File defaultAssetFolder();

    void refresh() override;

    // The full path of the asset folder. Any thread.
    virtual std::string getAssetsRoot() const;
    const juce::File& getAssetFolder() const noexcept { return assetFolder; }

    // Message thread; the delegate is called on the store thread from then on.
    void setDelegate (AssetManagerDelegate* newDelegate) noexcept { delegate.store (newDelegate); }

    // The reporter for the catalogue readers. Any thread.
    Alert& getAlert() noexcept { return alert; }

    BackendClient& getClient() noexcept { return client; }

    // Tests wait with this for the store thread to run dry; never call it on the store thread.
    void waitUntilIdle() { downloader->waitUntilIdle(); }

    // ---- the store's steps, on the store thread ----

    // The continuation of the asset-list request.
    void onAssetsReceived (bool ok, const juce::String& packagesText, const juce::String& samplesText);

    // Any thread: the delegate hears "Downloading assets ..." with the fraction.
    void reportProgress (double fraction);

    // Called by the downloader once its queue has run empty.
    void onDownloadsFinished();

    // Records the file's local path, length and rate when a format can read it; deletes it when
    // none can or when it is cut short.
    void resolveSample (Sample& sample);

    // Deletes the ".wav" beside a sample's ".mp3" unless a catalogue sample targets it.
    void removeWavTwin (Sample& sample);

    // Where the sample's file lies: the asset folder, the package id as a sub-folder when the
    // sample's package is above 0, then its name. Nothing for an unnamed sample, or (reported
    // once per sample as "Unreferenced Audio File") for one whose file would lie outside the
    // asset folder. The refusals of one asset list, the readers' included, share one box.
    std::optional<juce::File> sampleFile (const Sample& sample);

    static constexpr const char* missingPackagesMessage = "Missing packages ... please verify your internet connection and restart the application.";
    static constexpr const char* downloadingMessage = "Downloading assets ...";

private:
    void reportMissingPackages();

    juce::AudioFormatManager formatManager;
    Alert alert;
    const juce::File assetFolder;
    const std::string assetsRoot;
    BackendClient& client;
    std::atomic<AssetManagerDelegate*> delegate { nullptr };

    // Store thread only: every file the current catalogue targets, and the samples refused.
    std::set<juce::String> catalogueTargets;
    std::set<const Sample*> refusedSamples;

    // Store thread only: the asset folder with its links followed, worked out once per step
    // rather than once per sample (nothing when it cannot be worked out: then every file is
    // refused).
    std::optional<std::filesystem::path> canonicalAssetFolder;

    // Declared last, so destroyed first: its store thread and downloads use everything above.
    std::unique_ptr<AssetDownloader> downloader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetManager)
};

// True when the file, with symbolic links followed, lies inside the folder (and is not the
// folder itself). Any thread.
bool isInsideFolder (const juce::File& file, const juce::File& folder);

// The folder with symbolic links followed (as far as it exists), or nothing on an error.
std::optional<std::filesystem::path> canonicalFolder (const juce::File& folder);

// isInsideFolder for a folder given by canonicalFolder, so that many files can be checked
// against it with one look-up of the folder. Any thread.
bool isInsideCanonicalFolder (const juce::File& file, const std::filesystem::path& base);

} // namespace orlavo
