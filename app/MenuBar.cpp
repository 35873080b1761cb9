/*
 * Serves as the menu bar model and the first command target of its own command manager. The
 * commands from menuCommands are registered at construction, and each menu is built from
 * menuEntries as command items, separators or a recent-projects submenu. perform sends each
 * command to the virtual operations the subclass supplies, or opens a web page.
 */
#include "app/MenuBar.h"

#include "app/FeedbackAddress.h"
#include "app/MenuCommands.h"
#include "app/ProjectNames.h"
#include "app/Settings.h"
#include "backend/BackendConfig.h"
#include "backend/UserProfile.h"
#include "model/FileAddress.h"

namespace orlavo
{

// The bar component takes this object as its model, and the watched manager registers every id
// from getAllCommands and routes invocations here first.
MenuBar::MenuBar (UserProfile* profile, WebPageOpener openWebPageWith)
    : userProfile (profile),
      openWebPage (std::move (openWebPageWith))
{
    menuBarComponent = std::make_unique<juce::MenuBarComponent> (this);
    setApplicationCommandManagerToWatch (&commandManager);
    commandManager.registerAllCommandsForTarget (this);
    commandManager.setFirstCommandTarget (this);
}

MenuBar::~MenuBar()
{
    // The model's base would otherwise reach the command manager after it is gone.
    setApplicationCommandManagerToWatch (nullptr);
    commandManager.setFirstCommandTarget (nullptr);
    // The bar component that points at this model is destroyed while the model still exists.
    menuBarComponent = nullptr;
}

void MenuBar::enableMenus (juce::Component& keyTarget)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (menusEnabled)
        return;

    // A second call returns above, so the key mappings are never added twice as a listener;
    // menuItemsChanged makes the bar fetch the names again.
    menusEnabled = true;
    keyTarget.addKeyListener (commandManager.getKeyMappings());
    menuItemsChanged();
}

juce::StringArray MenuBar::getMenuBarNames()
{
    // Before enableMenus there are no names, so the bar shows no menus.
    if (! menusEnabled)
        return {};

    juce::StringArray names;

    for (const auto* name : menuNames)
        names.add (name);

    return names;
}

juce::PopupMenu MenuBar::getMenuForIndex (int menuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    for (const auto& entry : menuEntries (menuIndex))
    {
        switch (entry.kind)
        {
            case MenuEntry::command:
                menu.addCommandItem (&commandManager, entry.commandId);
                break;
            case MenuEntry::separator:
                menu.addSeparator();
                break;
            case MenuEntry::recentProjects:
            {
                // The submenu is always added, but it is greyed out when the settings list no
                // recent projects.
                auto recent = recentProjectsMenu();
                const bool any = recent.getNumItems() > 0;
                menu.addSubMenu (openRecentProjectMenuTitle, std::move (recent), any);
                break;
            }
        }
    }

    return menu;
}

juce::PopupMenu MenuBar::recentProjectsMenu()
{
    juce::PopupMenu menu;

    for (const auto& text : getSettings().getRecentProjects())
    {
        juce::PopupMenu::Item item (recentProjectTitle (text));
        // With only a weak reference held, choosing the item after the bar is gone does nothing;
        // the stored text's query is stripped before opening.
        item.action = [self = juce::WeakReference<MenuBar> (this), url = urlWithoutQuery (text)]
        {
            if (self != nullptr)
                self->openUrl (url);
        };
        menu.addItem (std::move (item));
    }

    return menu;
}

void MenuBar::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& info : menuCommands())
        commands.add (info.id);
}

void MenuBar::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const auto* info = findMenuCommand (commandID);

    if (info == nullptr)
        return;

    result.setInfo (info->shortName, info->description, info->category, 0);

    // Commands that act on the shown project are greyed out while a project is being replaced.
    if (actsOnTheProjectOnShow (commandID) && isReplacingProject())
        result.setActive (false);

    // A zero key means no shortcut; a key 'S' with shift set becomes command-shift-S, where the
    // command modifier is Cmd on macOS and Ctrl elsewhere.
    if (info->key != 0)
        result.addDefaultKeypress (info->key, juce::ModifierKeys::commandModifier | (info->shift ? juce::ModifierKeys::shiftModifier : 0));
}

bool MenuBar::perform (const InvocationInfo& info)
{
    // Any open pop-up is closed before every command, even ids that end up unhandled.
    closePopUp();

    const auto openPage = [this] (const juce::String& address)
    {
        // With no page opener, the web commands do nothing.
        if (openWebPage)
            openWebPage (address);
    };

    switch (info.commandID)
    {
        case newProjectCommand:
            newProject();
            break;
        case openProjectCommand:
            getDialogs().chooseProjectToOpen ([self = juce::WeakReference<MenuBar> (this)] (const juce::File& chosen)
                                              {
                                                  // A default File means nothing was chosen.
                                                  if (self != nullptr && chosen != juce::File())
                                                      self->openUrl (juce::URL (chosen));
                                              });
            break;
        case saveProjectCommand:
            // The saves run with no completion callback and with rememberUrl set.
            saveOrSaveAs ({}, true);
            break;
        case saveProjectAsCommand:
            saveAs ({}, true);
            break;
        case quitCommand:
            quit();
            break;
        case undoCommand:
            undo();
            break;
        case redoCommand:
            redo();
            break;
        case exportVideoCommand:
            exportVideo();
            break;
        case exportAudioCommand:
            exportAudio();
            break;
        case addUserCommand:
            openPage (addUserPageUrl());
            break;
        case tutorialCommand:
            openPage (helpPageUrl());
            break;
        case shareFeedbackCommand:
        {
            // Without a profile, the feedback address gets an empty name and email.
            const auto firstName = userProfile != nullptr ? juce::String::fromUTF8 (userProfile->firstName.c_str()) : juce::String();
            const auto email = userProfile != nullptr ? juce::String::fromUTF8 (userProfile->email.c_str()) : juce::String();
            openPage (feedbackAddress (feedbackPageUrl(), firstName, email, juce::SystemStats::getOperatingSystemName(),
                                       ORLAVO_VERSION_STRING));
            break;
        }
        case termsCommand:
            openPage (termsPageUrl());
            break;
        default:
            return false;
    }

    return true;
}

} // namespace orlavo
