/*
 * Root component of the main window: builds the audio kernel, asset store, settings, project
 * controller and the three pages, then shows the login page, the onboarding page and finally the
 * player page with its menu bar in that order. It stands as the pages' delegate and as the player
 * controls the project controller drives, and mostly forwards menu commands to the project
 * controller or the player page. A 1 ms timer keeps checking the default output device. The
 * destructor silences sound and boxes first, then tears the parts down so that each goes before
 * what it refers to.
 */
#include "app/MainComponent.h"

#include "app/AppLogger.h"
#include "app/CrashHandler.h"
#include "app/DesktopWorkArea.h"
#include "app/MainPieceRender.h"
#include "app/ShellDialogBoxes.h"
#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "model/Palette.h"
#include "platform/PostToMessageThread.h"
#include "ui/AlertBoxPresenter.h"
#include "ui/WebPageOpener.h"
#include "ui/pages/LoginPage.h"
#include "ui/pages/OnBoardingPage.h"
#include "ui/player/PlayerPage.h"

#include <algorithm>

namespace orlavo
{

namespace
{
// An empty opener is replaced by one that hands the address to openInBrowser, so the menu bar
// always gets a callable one.
WebPageOpener browserOr (WebPageOpener opener)
{
    if (opener)
        return opener;

    return [] (const juce::String& address)
    {
        return openInBrowser (address);
    };
}

// An empty work area, as when the framework knows no display, gives a 900 by 600 window instead.
juce::Rectangle<int> mainDisplayArea()
{
    if (const auto area = mainDisplayWorkArea(); ! area.isEmpty())
        return area;

    return { 900, 600 };
}
} // namespace

MainComponent::MainComponent()
    : MainComponent (Options {})
{
}

// Any option left empty gets its default: the shell's dialogs, the shared backend client, the
// default asset folder, settings without a file. The members are built in dependency order:
// kernel, asset store, section settings, settings, then the project controller, which holds
// references to all of them.
MainComponent::MainComponent (Options options)
    : MenuBar (&userProfile, browserOr (std::move (options.openWebPage))),
      quitApplication (options.quitApplication ? std::move (options.quitApplication) : []
                           {
                               juce::JUCEApplicationBase::quit();
                           })
{
    kernel = std::make_unique<AudioKernel>();
    dialogs = options.dialogs != nullptr ? std::move (options.dialogs) : std::make_unique<ShellDialogBoxes> (*this);
    auto& client = options.backendClient != nullptr ? *options.backendClient : BackendClient::getInstance();
    assetManager = std::make_unique<AssetManager> (client, options.assetFolder == juce::File() ? AssetManager::defaultAssetFolder()
                                                                                               : options.assetFolder);
    sectionSettingsManager = std::make_unique<SectionSettingsManager> (assetManager.get());
    // The credential store is used only together with a settings file; without one it is dropped.
    settings = options.settingsFile == juce::File() ? std::make_unique<Settings>()
                                                    : std::make_unique<Settings> (options.settingsFile, std::move (options.credentialStore));
    projectController = std::make_unique<ProjectController> (*sectionSettingsManager, *assetManager, *settings,
                                                             static_cast<PlayerControls&> (*this), *dialogs);

    // A device at another rate gets the piece made again at that rate.
    audioOutput = std::make_unique<AudioOutput> (*kernel, [this]
                                                 {
                                                     renderMainPieceAgain (*kernel, *assetManager, *sectionSettingsManager, *this);
                                                 });

    // The caller may set up the device manager here, before the output opens its device for the
    // first time.
    if (options.prepareAudio)
        options.prepareAudio (audioOutput->getDeviceManager());

    audioOutput->open();

    // The menu bar is a child from the start but stays hidden until onboarding finishes.
    auto& bar = getMenuBarComponent();
    addAndMakeVisible (bar);
    bar.setVisible (false);
    bar.setLookAndFeel (&menuBarLookAndFeel);

    customLookAndFeel.setColour (juce::TextButton::textColourOnId, textColour);
    customLookAndFeel.setColour (juce::TextButton::textColourOffId, greyColour);
    setLookAndFeel (&customLookAndFeel);
    // Made the process-wide default too; the destructor clears it only while it is still this one.
    juce::LookAndFeel::setDefaultLookAndFeel (&customLookAndFeel);

    // Reports of the asset store appear as boxes from now on.
    alertPresenter = options.alertPresenter != nullptr ? std::move (options.alertPresenter) : std::make_shared<AlertBoxPresenter>();
    assetManager->getAlert().setPresenter (alertPresenter);

    // The player page gets the same alert presenter the asset store reports through.
    playerPage = std::make_unique<PlayerPage> (this, assetManager.get(), kernel.get(), sectionSettingsManager.get(), &client,
                                               *alertPresenter);
    onBoardingPage = std::make_unique<OnBoardingPage> (assetManager.get(), kernel.get(), &userProfile, sectionSettingsManager.get());
    loginPage = std::make_unique<LoginPage> (
        assetManager.get(), kernel.get(), &userProfile, settings.get(), settings->getMail(),
        settings->getPassword(), [] (BackendClient& c)
        {
            AppLogger::startWithClient (c);
        },
        &client);
    // While an open's card shows, the page takes no keys either, as it takes no clicks.
    playerKeys = std::make_unique<PlayerKeys> (*playerPage, [this]
                                               {
                                                   return isPlayerShowing() && ! isReplacingProject();
                                               });
    onBoardingPage->setDelegate (this);
    loginPage->setDelegate (this);
    addAndMakeVisible (*loginPage);

    setWantsKeyboardFocus (true);
    // The window starts at the size of the main display's usable area.
    setSize (mainDisplayArea().getWidth(), mainDisplayArea().getHeight());
    // timerCallback polls the default output device on each tick of this 1 ms timer.
    startTimer (1);

    if (options.installCrashHandler)
        CrashHandler::install();
}

MainComponent::~MainComponent()
{
    // Stopped first, so that no tick reaches audioOutput while it is closed or destroyed.
    stopTimer();

    // Sound and boxes first: nothing plays from, or answers into, what goes next.
    audioOutput->close();
    ShellDialogBoxes::dismissOpenBoxes();
    playerPage->closePopUp();

    // The key listeners come off this component and off the window they were added to in
    // onBoardingFinished; a window already gone yields null and is skipped.
    removeKeyListener (getCommandManager().getKeyMappings());
    removeKeyListener (playerKeys.get());

    if (auto* window = keyWindow.getComponent())
    {
        window->removeKeyListener (getCommandManager().getKeyMappings());
        window->removeKeyListener (playerKeys.get());
    }

    // Destroyed only once neither this component nor the window lists it as a key listener.
    playerKeys = nullptr;
    // Looks are cleared before the look-and-feel members they point at are destroyed with this
    // object.
    getMenuBarComponent().setLookAndFeel (nullptr);
    removeChildComponent (&getMenuBarComponent());
    setLookAndFeel (nullptr);

    // Reset only when still ours: another component may have set its own default meanwhile.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &customLookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // The asset store joins its thread, which reports to the onboarding page, before the pages go.
    assetManager->setDelegate (nullptr);
    // The project controller goes before the asset store and the section settings it refers to.
    projectController = nullptr;
    // Moved out first, so that the member already reads null while the store's destructor runs.
    auto store = std::move (assetManager);
    store = nullptr;

    onBoardingPage = nullptr;
    playerPage = nullptr;
    loginPage = nullptr;

    sectionSettingsManager = nullptr;
    settings = nullptr;
    audioOutput = nullptr;
    dialogs = nullptr;
    // Last, as the output and the pages were built on it.
    kernel = nullptr;
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (windowBackgroundColour);
}

void MainComponent::resized()
{
    const auto area = getLocalBounds();
    loginPage->setBounds (area);
    onBoardingPage->setBounds (area);
    // The bar sits at the top; the player page fills the rest. In a 900 by 600 area with a
    // 30-pixel bar, the page gets 0, 30, 900, 570.
    getMenuBarComponent().setBounds (0, 0, area.getWidth(), menuBarHeight);
    const int top = getMenuBarComponent().getBottom();
    playerPage->setBounds (0, top, area.getWidth(), area.getHeight() - top);
}

void MainComponent::loginSucceeded()
{
    // Posted rather than called, so that the switch of pages happens after this call has returned;
    // the component travels as a SafePointer.
    postToMessageThread (juce::Component::SafePointer<MainComponent> (this), [] (MainComponent& main)
                         {
                             main.showOnBoardingPage();
                         });
}

void MainComponent::showOnBoardingPage()
{
    // The onboarding page is added before the login page is removed, and the asset store is asked
    // to refresh for it.
    addAndMakeVisible (*onBoardingPage);
    assetManager->refresh();
    removeChildComponent (loginPage.get());
}

void MainComponent::onBoardingFinished()
{
    playerPage->showCurrentPackageName();
    addAndMakeVisible (*playerPage);
    sectionSettingsManager->clearHistory();
    getMenuBarComponent().setVisible (true);
    // A fresh load without keeping sections, with a snapshot.
    playerPage->loadVideo (false, true);
    removeChildComponent (onBoardingPage.get());
    enableMenus (*this); // the shortcuts work from here on

    // This component holds the focus from here on, above the page: the page's keys reach it here.
    addKeyListener (playerKeys.get());

    // A pop-up's box sits in the window beside this component and takes the keys while it is open;
    // the shortcuts reach the window too, so that they close it and act. So does every key while no
    // component has the focus (after a box or a chooser closed), the page's keys among them.
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
    {
        window->addKeyListener (getCommandManager().getKeyMappings());
        window->addKeyListener (playerKeys.get());
        keyWindow = window;
    }
    // Lays the player page out below the bar that has just become visible.
    resized();

    // Only a showing component can take the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();

    projectController->setPlayerReady(); // opens a project asked for earlier
}

void MainComponent::saveRequested()
{
    // No completion callback; the address saved to is remembered.
    projectController->saveOrSaveAs ({}, true);
}

void MainComponent::openProject (const juce::URL& project)
{
    projectController->openProject (project);
}

void MainComponent::checkUnsavedChanges (std::function<void (bool)> done)
{
    // The answer may come after this component is gone, so it is checked before the player page is
    // touched.
    juce::Component::SafePointer<MainComponent> self (this);

    // A quit that goes ahead ends a running export first: its ffmpeg and temporary files go
    // with it, and the file it would have replaced stays as it was.
    projectController->checkUnsavedChanges ([self, done = std::move (done)] (bool proceed)
                                            {
                                                if (proceed && self != nullptr)
                                                    self->playerPage->cancelExport();

                                                // The caller hears the answer even when the
                                                // component no longer exists.
                                                if (done)
                                                    done (proceed);
                                            });
}

void MainComponent::openUrl (const juce::URL& project)
{
    projectController->openUrl (project);
}

void MainComponent::saveOrSaveAs (std::function<void (bool)> done, bool rememberUrl)
{
    projectController->saveOrSaveAs (std::move (done), rememberUrl);
}

void MainComponent::saveAs (std::function<void (bool)> done, bool rememberUrl)
{
    projectController->saveAs (std::move (done), rememberUrl);
}

void MainComponent::undo()
{
    projectController->undo();
}

void MainComponent::redo()
{
    projectController->redo();
}

void MainComponent::quit()
{
    // Captures a copy of quitApplication, not this component.
    checkUnsavedChanges ([quitNow = quitApplication] (bool proceed)
                         {
                             if (proceed)
                                 quitNow();
                         });
}

void MainComponent::newProject()
{
    projectController->newProject();
}

void MainComponent::exportAudio()
{
    playerPage->chooseAudioExportFile();
}

void MainComponent::exportVideo()
{
    playerPage->chooseVideoExportFile();
}

bool MainComponent::isReplacingProject() const
{
    // Null-checked, as the player keys' predicate may ask while the controller is being reset in
    // the destructor.
    return projectController != nullptr && projectController->isOpening();
}

void MainComponent::closePopUp()
{
    playerPage->closePopUp();
}

bool MainComponent::isPlayerShowing() const
{
    // Before onboarding finishes the player page is not a child of this component, so the page
    // counts as not showing.
    return playerPage->getParentComponent() == this && playerPage->isVisible();
}

bool MainComponent::isVideoLoaded() const
{
    return playerPage->isVideoLoaded();
}

void MainComponent::pausePlayback()
{
    playerPage->pausePlayback();
}

void MainComponent::showCurrentPackageName()
{
    playerPage->showCurrentPackageName();
}

void MainComponent::loadVideo (bool keepSections, bool snapshot)
{
    playerPage->loadVideo (keepSections, snapshot);
}

void MainComponent::setFreshLayout (bool fresh)
{
    playerPage->setFreshLayout (fresh);
}

void MainComponent::showOpenProgress (const juce::String& title, std::function<void()> cancel)
{
    playerPage->showOpenProgress (title, std::move (cancel));
}

void MainComponent::hideOpenProgress()
{
    playerPage->hideOpenProgress();
}

void MainComponent::timerCallback()
{
    // Runs on every timer tick started in the constructor.
    audioOutput->checkDefaultOutputDevice();
}

} // namespace orlavo
