/*
 * Checks the menu command table and the menus built from it. Each of the thirteen commands is
 * compared, in order, with an expected row of id, names, category and shortcut, and the id look-up
 * is checked for ids present and absent. Each menu's entries are rendered as a short string of
 * ids, separators and the recent-projects slot.
 */
#include "app/MenuCommands.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
TEST (MenuCommands, ThirteenCommandsWithTheirNamesCategoriesAndKeys)
{
    struct Case
    {
        int32_t id;
        const char* shortName;
        const char* description;
        const char* category;
        char key;
        bool shift;
    };

    // Rows are in table order, so index i of menuCommands() must hold id i + 1; a key of 0 means
    // the command has no shortcut.
    const Case cases[] = {
        { 1, "New Project", "Create a new project", "File", 'n', true },
        { 2, "Open Project", "Open a project", "File", 'o', false },
        { 3, "Save Project", "Save a project", "File", 's', false },
        { 4, "Save Project As ...", "Save a project", "File", 's', true },
        { 5, "Quit", "Quit", "File", 0, false },
        { 6, "Undo", "Undo action", "Edit", 'z', false },
        { 7, "Redo", "Redo actionu", "Edit", 'z', true },
        { 8, "Export Video", "Export Video", "Export", 0, false },
        { 9, "Export Audio", "Export Audio", "Export", 0, false },
        { 10, "Add a User", "Add a User", "Help", 0, false },
        { 11, "Tutorial & FAQ", "Tutorial & FAQ", "Help", 0, false },
        { 12, "Share Feedback", "Share Feedback", "Help", 0, false },
        { 13, "Terms & Conditions", "Terms & Conditions", "Help", 0, false },
    };

    // Checked first and fatal, so the loop below never indexes past the end of the real table.
    ASSERT_EQ (menuCommands().size(), std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto& info = menuCommands()[i];
        SCOPED_TRACE (c.shortName);
        EXPECT_EQ (info.id, c.id);
        EXPECT_STREQ (info.shortName, c.shortName);
        EXPECT_STREQ (info.description, c.description);
        EXPECT_STREQ (info.category, c.category);
        EXPECT_EQ (info.key, c.key);
        EXPECT_EQ (info.shift, c.shift);
        // The look-up must return the address of the table's own entry, not an equal copy.
        EXPECT_EQ (findMenuCommand (c.id), &info);
    }

    // Ids start at 1, so 0 is absent, as is 14, one past the last id.
    EXPECT_EQ (findMenuCommand (0), nullptr);
    EXPECT_EQ (findMenuCommand (14), nullptr);
}

TEST (MenuCommands, MenusListTheirCommandsSeparatorsAndTheRecentProjects)
{
    // Renders menu index as space-separated tokens: a command's id, "-" for a separator and "R"
    // for the recent-projects slot. For example, the File menu gives "1 - 2 R - 3 4 - 5".
    const auto describe = [] (int index)
    {
        std::string text;

        for (const auto& entry : menuEntries (index))
        {
            if (! text.empty())
                text += ' ';

            if (entry.kind == MenuEntry::separator)
                text += '-';
            else if (entry.kind == MenuEntry::recentProjects)
                text += 'R';
            else
                text += std::to_string (entry.commandId);
        }

        return text;
    };

    EXPECT_EQ (describe (0), "1 - 2 R - 3 4 - 5");
    EXPECT_EQ (describe (1), "6 7");
    EXPECT_EQ (describe (2), "8 9");
    EXPECT_EQ (describe (3), "10 11 12 13");
    // Menu indexes outside 0 to 3, above or below, yield no entries rather than failing.
    EXPECT_EQ (describe (4), "");
    EXPECT_EQ (describe (-1), "");
}
} // namespace
} // namespace orlavo
