#pragma once

#include "app/ShellDialogs.h"
#include "ui/WebPageOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orlavo
{

class Settings;
struct UserProfile;

// The menu bar model and keyboard command target: the four menus, the thirteen commands with
// their names and shortcuts, the recent projects, the open-project chooser and the web pages of
// the Help menu. The root component derives from it and implements the operations the commands
// call. Before enableMenus the bar has no menus and no shortcut works.
//
// Every command, from a menu or a key, first closes an open pop-up. While the project on show is
// being replaced (isReplacingProject), the commands that work on it are disabled, in the menus
// and for their keys: what they did would be lost when the new project comes in.
//
// Message thread. The chooser's answer arrives later and is dropped once the model is gone.
class MenuBar : public juce::MenuBarModel,
                public juce::ApplicationCommandTarget
{
public:
    // The profile names the user in the feedback address; it is not owned and must outlive the model.
    MenuBar (UserProfile* profile, WebPageOpener openWebPage);
    ~MenuBar() override;

    // The bar shows the four menus from now on, and the shortcuts work on keyTarget (and its
    // children). Called once, when the player page is first shown.
    void enableMenus (juce::Component& keyTarget);
    bool areMenusEnabled() const noexcept { return menusEnabled; }

    // The bar component showing this model; its owner places it.
    juce::MenuBarComponent& getMenuBarComponent() noexcept { return *menuBarComponent; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }

    // The operations the commands call.
    virtual void openUrl (const juce::URL& project) = 0;
    virtual void saveOrSaveAs (std::function<void (bool)> done, bool rememberUrl) = 0;
    virtual void saveAs (std::function<void (bool)> done, bool rememberUrl) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void quit() = 0;
    virtual void newProject() = 0;
    virtual void exportAudio() = 0;
    virtual void exportVideo() = 0;
    virtual void closePopUp() = 0;
    virtual Settings& getSettings() = 0;

    // Whether another project is on its way in (an open behind its card); false by default.
    virtual bool isReplacingProject() const { return false; }

    // The boxes and choosers; the open chooser comes from here.
    virtual ShellDialogs& getDialogs() = 0;

    // MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    // ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

private:
    juce::PopupMenu recentProjectsMenu();

    std::unique_ptr<juce::MenuBarComponent> menuBarComponent;
    juce::ApplicationCommandManager commandManager;
    UserProfile* userProfile = nullptr;
    WebPageOpener openWebPage;
    bool menusEnabled = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MenuBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBar)
};

} // namespace orlavo
