/*
 * Holds the command table and the menu layouts the menu bar is built from. The table lists all
 * thirteen commands in id order, and a lookup finds an entry by id. A predicate picks out the
 * commands that work on the project on show, and each menu's lines are given by its index. The
 * table is a function-local static, built once on first use and shared by every caller; the menus
 * name commands only by id.
 */
#include "app/MenuCommands.h"

namespace orlavo
{

const std::array<MenuCommandInfo, 13>& menuCommands()
{
    // Save As and Redo share their letters with Save and Undo, and only shift tells them apart:
    // Ctrl+S saves and Ctrl+Shift+S saves as.
    static const std::array<MenuCommandInfo, 13> commands {
        MenuCommandInfo { newProjectCommand, "New Project", "Create a new project", "File", 'n', true },
        MenuCommandInfo { openProjectCommand, "Open Project", "Open a project", "File", 'o', false },
        MenuCommandInfo { saveProjectCommand, "Save Project", "Save a project", "File", 's', false },
        MenuCommandInfo { saveProjectAsCommand, "Save Project As ...", "Save a project", "File", 's', true },
        MenuCommandInfo { quitCommand, "Quit", "Quit", "File", 0, false },
        MenuCommandInfo { undoCommand, "Undo", "Undo action", "Edit", 'z', false },
        MenuCommandInfo { redoCommand, "Redo", "Redo actionu", "Edit", 'z', true },
        MenuCommandInfo { exportVideoCommand, "Export Video", "Export Video", "Export", 0, false },
        MenuCommandInfo { exportAudioCommand, "Export Audio", "Export Audio", "Export", 0, false },
        MenuCommandInfo { addUserCommand, "Add a User", "Add a User", "Help", 0, false },
        MenuCommandInfo { tutorialCommand, "Tutorial & FAQ", "Tutorial & FAQ", "Help", 0, false },
        MenuCommandInfo { shareFeedbackCommand, "Share Feedback", "Share Feedback", "Help", 0, false },
        MenuCommandInfo { termsCommand, "Terms & Conditions", "Terms & Conditions", "Help", 0, false },
    };

    return commands;
}

// A linear scan of the table; an id outside 1 to 13, 0 included, gives nullptr.
const MenuCommandInfo* findMenuCommand (int32_t id)
{
    for (const auto& info : menuCommands())
        if (info.id == id)
            return &info;

    return nullptr;
}

bool actsOnTheProjectOnShow (int32_t id) noexcept
{
    switch (id)
    {
        case saveProjectCommand:
        case saveProjectAsCommand:
        case undoCommand:
        case redoCommand:
        case exportVideoCommand:
        case exportAudioCommand:
            return true;
        default:
            return false;
    }
}

std::vector<MenuEntry> menuEntries (int menuIndex)
{
    const auto item = [] (int32_t id)
    {
        return MenuEntry { MenuEntry::command, id };
    };
    // A separator and the recent-projects line carry no command, so their commandId stays at its
    // default 0.
    const MenuEntry separator { MenuEntry::separator };

    switch (menuIndex)
    {
        case 0:
            // The recent-projects sub-menu sits right after Open, with no separator between them.
            return { item (newProjectCommand), separator, item (openProjectCommand), MenuEntry { MenuEntry::recentProjects },
                     separator, item (saveProjectCommand), item (saveProjectAsCommand), separator, item (quitCommand) };
        case 1:
            return { item (undoCommand), item (redoCommand) };
        case 2:
            return { item (exportVideoCommand), item (exportAudioCommand) };
        case 3:
            return { item (addUserCommand), item (tutorialCommand), item (shareFeedbackCommand), item (termsCommand) };
        default:
            return {};
    }
}

} // namespace orlavo
