#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orlavo
{

// The application's commands, as the menus and the keyboard shortcuts know them.
enum MenuCommand : int32_t
{
    newProjectCommand = 1,
    openProjectCommand,
    saveProjectCommand,
    saveProjectAsCommand,
    quitCommand,
    undoCommand,
    redoCommand,
    exportVideoCommand,
    exportAudioCommand,
    addUserCommand,
    tutorialCommand,
    shareFeedbackCommand,
    termsCommand
};

// One command's names and its default key: the letter with the command modifier (Ctrl), and
// Shift when shift is set; key 0 for a command without a shortcut.
struct MenuCommandInfo
{
    int32_t id;
    const char* shortName;
    const char* description;
    const char* category;
    char key;
    bool shift;
};

// Every command, ids 1 to 13 in ascending order. Any thread.
const std::array<MenuCommandInfo, 13>& menuCommands();

// The command with that id, or nullptr. Any thread.
const MenuCommandInfo* findMenuCommand (int32_t id);

// Whether the command works on the project on show (Save, Save As, Undo, Redo and both exports),
// as opposed to one that replaces it (New, Open, Quit) or leaves it alone (Help). Any thread.
bool actsOnTheProjectOnShow (int32_t id) noexcept;

// The names of the menu bar's menus, left to right.
inline constexpr std::array<const char*, 4> menuNames { "File", "Edit", "Export", "Help" };

// The title of the File menu's sub-menu of recent projects.
inline constexpr const char* openRecentProjectMenuTitle = "Open Recent Project";

// One line of a menu: a command, a separator, or the recent-projects sub-menu.
struct MenuEntry
{
    enum Kind
    {
        command,
        separator,
        recentProjects
    };

    Kind kind;
    int32_t commandId = 0;
};

// The lines of the menu at that index (0 File, 1 Edit, 2 Export, 3 Help); nothing for any other
// index. Any thread.
std::vector<MenuEntry> menuEntries (int menuIndex);

} // namespace orlavo
