#pragma once

#include "app/AudioOutput.h"
#include "app/MenuBar.h"
#include "app/PlayerControls.h"
#include "app/PlayerKeys.h"
#include "app/ProjectController.h"
#include "app/Settings.h"
#include "app/StartupSweep.h"
#include "backend/UserProfile.h"
#include "engine/AudioKernel.h"
#include "model/SectionSettingsManager.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/lookandfeel/MenuBarLookAndFeel.h"
#include "ui/pages/LoginPageDelegate.h"
#include "ui/pages/OnBoardingPageDelegate.h"
#include "ui/player/PlayerPageDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orlavo
{

class AlertPresenter;
class AssetManager;
class BackendClient;
class LoginPage;
class OnBoardingPage;
class PlayerPage;

// The content of the main window and the owner of every long-lived object of a run: the kernel
// and the sound output, the asset store, the project with its history, the user's profile and the
// settings, and the three pages. It switches from the login page to the onboarding page to the
// player page (never back), shows the menu bar and enables the commands once the player page is
// shown, and is the menu bar model whose commands it carries out through the project controller.
//
// Message thread only, apart from what the sound output does on the device's thread.
class MainComponent final : public juce::Component,
                            public PlayerPageDelegate,
                            public OnBoardingPageDelegate,
                            public LoginPageDelegate,
                            public MenuBar,
                            private PlayerControls,
                            private juce::Timer
{
public:
    // What the application leaves as it is and tests replace.
    struct Options
    {
        // Ends the application; the framework's quit when empty.
        std::function<void()> quitApplication;

        // Runs before the sound output is first opened, e.g. to add a device type.
        std::function<void (juce::AudioDeviceManager&)> prepareAudio;

        // The boxes and choosers; the framework's when null.
        std::unique_ptr<ShellDialogs> dialogs;

        // Shows the reports of the asset store and the player; warning boxes when null.
        std::shared_ptr<AlertPresenter> alertPresenter;

        // Opens web pages; the system's browser when empty.
        WebPageOpener openWebPage;

        // The settings file; the standard one with the system's credential store when default.
        juce::File settingsFile;

        // Where a given settings file's password is kept; none (no password kept) when null.
        std::unique_ptr<CredentialStore> credentialStore;

        // The asset folder; the standard one when default.
        juce::File assetFolder;

        // The backend client the pages and the asset store use; the process-wide one when null. It
        // must outlive the component.
        BackendClient* backendClient = nullptr;

        // Installs the crash handler; off in tests, which are not the application.
        bool installCrashHandler = true;
    };

    MainComponent();
    explicit MainComponent (Options options);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // LoginPageDelegate: the switch to the onboarding page runs later, on the message thread.
    void loginSucceeded() override;

    // OnBoardingPageDelegate: shows the player page, the menu bar and the commands.
    void onBoardingFinished() override;

    // PlayerPageDelegate
    void saveRequested() override;

    // Opens the project now, or once the player page is ready.
    void openProject (const juce::URL& project);

    // The quit gate; done (true) lets the application quit, once a running export has been ended.
    void checkUnsavedChanges (std::function<void (bool)> done);

    // MenuBar
    void openUrl (const juce::URL& project) override;
    void saveOrSaveAs (std::function<void (bool)> done, bool rememberUrl) override;
    void saveAs (std::function<void (bool)> done, bool rememberUrl) override;
    void undo() override;
    void redo() override;
    void quit() override;
    void newProject() override;
    void exportAudio() override;
    void exportVideo() override;
    void closePopUp() override;
    Settings& getSettings() override { return *settings; }
    bool isReplacingProject() const override;
    ShellDialogs& getDialogs() override { return *dialogs; }

    // For tests and the end-to-end run.
    LoginPage& getLoginPage() noexcept { return *loginPage; }
    OnBoardingPage& getOnBoardingPage() noexcept { return *onBoardingPage; }
    PlayerPage& getPlayerPage() noexcept { return *playerPage; }
    AudioKernel& getKernel() noexcept { return *kernel; }
    AssetManager& getAssetManager() noexcept { return *assetManager; }
    SectionSettingsManager& getSectionSettingsManager() noexcept { return *sectionSettingsManager; }
    UserProfile& getUserProfile() noexcept { return userProfile; }
    ProjectController& getProjectController() noexcept { return *projectController; }
    AudioOutput& getAudioOutput() noexcept { return *audioOutput; }

    // The height of the menu bar above the player page.
    static constexpr int menuBarHeight = 32;

private:
    // PlayerControls, passed on to the player page.
    bool isPlayerShowing() const override;
    bool isVideoLoaded() const override;
    void pausePlayback() override;
    void showCurrentPackageName() override;
    void loadVideo (bool keepSections, bool snapshot) override;
    void setFreshLayout (bool fresh) override;
    void showOpenProgress (const juce::String& title, std::function<void()> cancel) override;
    void hideOpenProgress() override;

    void showOnBoardingPage();
    void timerCallback() override;

    std::function<void()> quitApplication;

    CustomLookAndFeel customLookAndFeel;
    MenuBarLookAndFeel menuBarLookAndFeel;
    std::unique_ptr<AudioKernel> kernel;
    std::unique_ptr<ShellDialogs> dialogs;
    std::shared_ptr<AlertPresenter> alertPresenter;
    std::unique_ptr<AssetManager> assetManager;
    std::unique_ptr<SectionSettingsManager> sectionSettingsManager;
    UserProfile userProfile;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ProjectController> projectController;
    std::unique_ptr<AudioOutput> audioOutput;
    std::unique_ptr<PlayerPage> playerPage;
    std::unique_ptr<OnBoardingPage> onBoardingPage;
    std::unique_ptr<LoginPage> loginPage;

    // The player page's keys wherever the focus is, once the page shows.
    std::unique_ptr<PlayerKeys> playerKeys;

    // The window that also passes keys to the command manager, once the menus are enabled.
    juce::Component::SafePointer<juce::Component> keyWindow;

    // What killed exports and saves left behind, removed off the message thread as the app starts.
    StartupSweep startupSweep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace orlavo
