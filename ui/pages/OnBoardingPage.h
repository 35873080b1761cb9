#pragma once

#include "backend/AssetManagerDelegate.h"
#include "ui/pages/DownloadStatus.h"
#include "ui/pages/OnBoardingPageDelegate.h"
#include "ui/pages/Page.h"

namespace orlavo
{

class SectionSettingsManager;
struct UserProfile;

// Shown while the asset store brings the audio universes up to date: the logo, the store's latest
// status text and a progress bar. When the store is ready it stops the main piece, records the
// current audio universe in the project and tells its delegate. It has no buttons.
//
// Threads. downloadProgress and assetsReady come from the store's threads and only record: the
// report goes into a DownloadStatus that a 100 ms timer copies into the label and the bar, and
// the ready signal posts finish to the message thread for the page held by a SafePointer, so a
// page destroyed before it arrives is left alone. Everything else runs on the message thread.
//
// Lifetime: the page makes itself the asset manager's delegate and does not undo that (the
// manager may be gone first); the manager's store thread must have stopped, or the manager been
// destroyed, before the page is. None of the pointers is owned.
class OnBoardingPage final : public Page,
                             public AssetManagerDelegate,
                             private juce::Timer
{
public:
    // The profile is accepted and not used.
    OnBoardingPage (AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse, UserProfile* profile,
                    SectionSettingsManager* sectionSettingsManagerToUse);
    ~OnBoardingPage() override;

    // Not owned; nullptr for none, in which case the ready assets change nothing.
    void setDelegate (OnBoardingPageDelegate* newDelegate) noexcept { onBoardingPageDelegate = newDelegate; }

    // Any thread.
    void downloadProgress (const std::string& message, double fraction) override;
    void assetsReady() override;

    // Stops the main piece, gives the project the current audio universe's id (kept when there is
    // none) and tells the delegate.
    void finish();

    void resized() override;

    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }

    // The value the progress bar shows, 0 to 1.
    double getShownProgress() const noexcept { return shownProgress; }

    // The label's and bar's refresh; the page's timer runs it every 100 ms.
    void timerCallback() override;

private:
    OnBoardingPageDelegate* onBoardingPageDelegate = nullptr;
    SectionSettingsManager* sectionSettingsManager = nullptr;
    DownloadStatus status;
    double shownProgress = 0.0; // the bar reads it; only the timer writes it
    juce::Label statusLabel;
    juce::ProgressBar progressBar { shownProgress };

    // Made on the message thread; the store's threads only copy it.
    const juce::Component::SafePointer<OnBoardingPage> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnBoardingPage)
};

} // namespace orlavo
