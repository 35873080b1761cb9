/*
 * Runs the onboarding page. The constructor shows the current status, starts the refresh timer and
 * only then registers with the asset manager. The store's threads write only into status or post
 * finish, and the timer is the one place that copies status into the label and the bar's value.
 * finish runs on the message thread and reaches the kernel, the project and the delegate in that
 * order.
 */
#include "ui/pages/OnBoardingPage.h"

#include "backend/AssetManager.h"
#include "engine/AudioKernel.h"
#include "model/SectionSettingsManager.h"
#include "platform/PostToMessageThread.h"
#include "ui/pages/PageLayout.h"

namespace orlavo
{

namespace
{
// Period of the refresh timer; a report from the store shows within at most this long.
constexpr int refreshIntervalMs = 100;
} // namespace

OnBoardingPage::OnBoardingPage (AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse, UserProfile*,
                                SectionSettingsManager* sectionSettingsManagerToUse)
    : Page (assetManagerToUse, audioKernelToUse),
      sectionSettingsManager (sectionSettingsManagerToUse)
{
    statusLabel.setJustificationType (juce::Justification::centredTop);
    // Shows what the status already holds, so the label is not blank until the first tick.
    statusLabel.setText (status.getText(), juce::dontSendNotification);
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (progressBar);

    startTimer (refreshIntervalMs);

    // Registered last, after the label, bar and timer exist, since the store may call back from
    // its threads once the page is its delegate.
    if (assetManager != nullptr)
        assetManager->setDelegate (this);
}

OnBoardingPage::~OnBoardingPage()
{
    // Stopped while the label and status that a tick reads are still alive.
    stopTimer();
}

void OnBoardingPage::downloadProgress (const std::string& message, double fraction)
{
    // Store thread: records only, because components must not be touched here.
    status.report (message, fraction);
}

void OnBoardingPage::assetsReady()
{
    // finish touches components, the kernel and the delegate, so it cannot run on the store's
    // thread.
    postToMessageThread (self, [] (OnBoardingPage& page)
                         {
                             page.finish();
                         });
}

void OnBoardingPage::finish()
{
    // Without a delegate the page neither stops the piece nor changes the project.
    JUCE_ASSERT_MESSAGE_THREAD

    if (onBoardingPageDelegate == nullptr)
        return;

    if (audioKernel != nullptr)
        audioKernel->setPlaying (false);

    // With no manager or no current package, the project's id stays as it was.
    if (assetManager != nullptr && sectionSettingsManager != nullptr)
        if (const auto* package = assetManager->getCurrentPackage())
            sectionSettingsManager->setPackageId (package->id);

    // Told last, once the piece is stopped and the project names the package.
    onBoardingPageDelegate->onBoardingFinished();
}

void OnBoardingPage::timerCallback()
{
    statusLabel.setText (status.getText(), juce::dontSendNotification);
    // The bar holds a reference to shownProgress and repaints from it on its own timer, so writing
    // the value here is enough.
    shownProgress = status.getProgress();
}

void OnBoardingPage::resized()
{
    const auto layout = onBoardingPageLayout (getWidth(), getHeight());
    backgroundImage.setBounds (layout.background);
    logoImage.setBounds (layout.logo);
    statusLabel.setBounds (layout.statusLabel);
    progressBar.setBounds (layout.progressBar);
}

} // namespace orlavo
