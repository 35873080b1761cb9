/*
 * Tests MenuBar through a subclass that writes each command it is asked to carry out into a log
 * instead of acting on it, so every test compares the log with the steps it expects. describe
 * turns a PopupMenu into one string per item, and the menu tests compare those lists. The fixture
 * builds a Settings on a temporary file, a UserProfile, scripted dialogs and the recording menu
 * bar. Commands are reached by id through the command manager, by key presses through its key
 * mappings, or by running a menu item's action; some only act once posted messages are delivered,
 * so those tests pump the message loop.
 */
#include "app/MenuBar.h"

#include "app/Settings.h"
#include "backend/BackendConfig.h"
#include "backend/UserProfile.h"
#include "ScriptedShellDialogs.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
// The root component's side of the menus, recording what each command asked for.
class RecordingMenuBar final : public MenuBar
{
public:
    // The lambda is MenuBar's way to open a web address; it logs the address with a "web " prefix
    // and answers true. It writes to log, so it is only usable once construction has finished.
    RecordingMenuBar (UserProfile* profile, ShellDialogs& dialogsToUse, Settings& settingsToUse)
        : MenuBar (profile, [this] (const juce::String& address)
                   {
                       log.push_back ("web " + address.toStdString());
                       return true;
                   }),
          settings (settingsToUse),
          dialogs (dialogsToUse)
    {
    }

    // toString (false) leaves out the URL's GET parameters, so the logged address is the project's
    // address without a query.
    void openUrl (const juce::URL& project) override { log.push_back ("open " + project.toString (false).toStdString()); }
    // The completion callbacks are dropped and never called; only the remember flag reaches the
    // log.
    void saveOrSaveAs (std::function<void (bool)>, bool remember) override { log.push_back (remember ? "save remember" : "save"); }
    void saveAs (std::function<void (bool)>, bool remember) override { log.push_back (remember ? "save as remember" : "save as"); }
    void undo() override { log.push_back ("undo"); }
    void redo() override { log.push_back ("redo"); }
    void quit() override { log.push_back ("quit"); }
    void newProject() override { log.push_back ("new"); }
    void exportAudio() override { log.push_back ("export audio"); }
    void exportVideo() override { log.push_back ("export video"); }
    // Logged like any command, so tests can check that the pop-up is closed before each action.
    void closePopUp() override { log.push_back ("close pop-up"); }
    Settings& getSettings() override { return settings; }
    ShellDialogs& getDialogs() override { return dialogs; }

    // Public so tests can read it and clear it between cases.
    std::vector<std::string> log;

private:
    Settings& settings;
    ShellDialogs& dialogs;
};

using Log = std::vector<std::string>;

// One line per item: its text, its keys in brackets, "(off)" when disabled, "> " for a sub-menu.
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // A separator is written as "-" and has no text, keys or enabled state to report.
        if (item.isSeparator)
        {
            lines.push_back ("-");
            continue;
        }

        // A sub-menu's own items are not listed; only its entry shows, with the "> " mark.
        auto line = std::string (item.subMenu != nullptr ? "> " : "") + item.text.toStdString();

        // A command item shows the keys its command manager assigns to it.
        if (item.commandManager != nullptr)
            for (const auto& key : item.commandManager->getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID))
                line += " [" + key.getTextDescription().toStdString() + "]";

        if (! item.isEnabled)
            line += " (off)";

        lines.push_back (line);
    }

    return lines;
}

// Members are built in declaration order, so the settings file, settings, profile and dialogs all
// exist before menuBar takes references to them.
class MenuBarTest : public ::testing::Test
{
protected:
    juce::TemporaryFile settingsFile { ".settings" };
    Settings settings { settingsFile.getFile(), nullptr };
    UserProfile profile;
    test::ScriptedShellDialogs dialogs;
    RecordingMenuBar menuBar { &profile, dialogs, settings };
    juce::Component keyTarget;
};

TEST_F (MenuBarTest, NoMenusBeforeTheyAreEnabledThenTheFourMenus)
{
    // Before enableMenus there are no menu names at all.
    EXPECT_TRUE (menuBar.getMenuBarNames().isEmpty());

    menuBar.enableMenus (keyTarget);

    EXPECT_EQ (menuBar.getMenuBarNames(), juce::StringArray ({ "File", "Edit", "Export", "Help" }));
    EXPECT_TRUE (menuBar.areMenusEnabled());
}

TEST_F (MenuBarTest, MenusShowTheirCommandsWithKeysAndTheRecentProjectsDisabledWhenThereAreNone)
{
    EXPECT_EQ (describe (menuBar.getMenuForIndex (0, "File")),
               (std::vector<std::string> { "New Project [ctrl + shift + N]", "-", "Open Project [ctrl + O]", "> Open Recent Project (off)", "-",
                                           "Save Project [ctrl + S]", "Save Project As ... [ctrl + shift + S]", "-", "Quit" }));
    EXPECT_EQ (describe (menuBar.getMenuForIndex (1, "Edit")), (std::vector<std::string> { "Undo [ctrl + Z]", "Redo [ctrl + shift + Z]" }));
    EXPECT_EQ (describe (menuBar.getMenuForIndex (2, "Export")), (std::vector<std::string> { "Export Video", "Export Audio" }));
    EXPECT_EQ (describe (menuBar.getMenuForIndex (3, "Help")),
               (std::vector<std::string> { "Add a User", "Tutorial & FAQ", "Share Feedback", "Terms & Conditions" }));
    // An index past Help gives an empty menu.
    EXPECT_TRUE (describe (menuBar.getMenuForIndex (4, "")).empty());
}

TEST_F (MenuBarTest, RecentProjectsAreListedByNameAndOpenTheirUrl)
{
    // The project added last is listed first, and both ".olz" and ".OLVP" are dropped from the
    // titles whatever their case.
    settings.addRecentProject (juce::URL (juce::File ("/home/ann/old.olz")));
    settings.addRecentProject (juce::URL (juce::File ("/home/ann/My Spot.OLVP")));

    juce::PopupMenu recent;
    const auto fileMenu = menuBar.getMenuForIndex (0, "File");

    for (juce::PopupMenu::MenuItemIterator it (fileMenu); it.next();)
        if (it.getItem().subMenu != nullptr)
        {
            EXPECT_TRUE (it.getItem().isEnabled);
            recent = *it.getItem().subMenu;
        }

    EXPECT_EQ (describe (recent), (std::vector<std::string> { "My Spot", "old" }));

    juce::PopupMenu::MenuItemIterator it (recent);
    ASSERT_TRUE (it.next());
    it.getItem().action();
    // The space in the file name comes back escaped as %20 in the opened URL.
    EXPECT_EQ (menuBar.log, Log { "open file:///home/ann/My%20Spot.OLVP" });
}

TEST_F (MenuBarTest, RecentProjectsOfAMegabyteAreListedAndOpenWithoutTheFrameworksParsing)
{
    // Entries of the settings file whose parsing by juce::URL, or unescaping, costs the square of
    // their length: minutes for a megabyte each.
    const auto megabyte = 1 << 20;
    // megabyte / 3 is 349525, so each repeated three-character escape also comes to about a
    // megabyte.
    const auto project = juce::String ("file:///home/ann/spot.olvp");
    const struct
    {
        juce::String entry;
        std::string title;
        juce::String opened;
    } rows[] = {
        { project + "?" + juce::String::repeatedString ("&", megabyte), "spot", project },
        { project + "#" + juce::String::repeatedString ("%41", megabyte / 3), "spot", project },
        { "file:///home/ann/" + juce::String::repeatedString ("%26", megabyte / 3) + ".olvp",
          std::string (megabyte / 3, '&'), "file:///home/ann/" + juce::String::repeatedString ("%26", megabyte / 3) + ".olvp" },
    };

    // Written, then read from the file as at the next start.
    for (auto row = std::rbegin (rows); row != std::rend (rows); ++row)
        settings.addRecentProject (juce::URL::createWithoutParsing (row->entry));

    // Saved and then read by a second Settings on the same file, so the entries go through the
    // file's own format.
    settings.saveRecentProjects();
    Settings reread { settingsFile.getFile(), nullptr };
    RecordingMenuBar rereadBar { &profile, dialogs, reread };

    juce::PopupMenu recent;
    const auto fileMenu = rereadBar.getMenuForIndex (0, "File");

    for (juce::PopupMenu::MenuItemIterator it (fileMenu); it.next();)
        if (it.getItem().subMenu != nullptr)
            recent = *it.getItem().subMenu;

    juce::PopupMenu::MenuItemIterator it (recent);

    for (const auto& row : rows)
    {
        // The third title is 349525 "&" characters, so only its first 20 go into the trace.
        SCOPED_TRACE (row.title.substr (0, 20));
        ASSERT_TRUE (it.next());
        // Row 1 is titled "spot" despite its query, and row 3's escapes are decoded into its title
        // while the address it opens keeps them.
        EXPECT_EQ (it.getItem().text.toStdString(), row.title);

        rereadBar.log.clear();
        it.getItem().action();
        EXPECT_EQ (rereadBar.log, Log { "open " + row.opened.toStdString() });
    }

    // Exactly the three written entries are listed.
    EXPECT_FALSE (it.next());
}

TEST_F (MenuBarTest, EveryCommandClosesAPopUpFirstThenActs)
{
    profile.firstName = "Ann Marie";
    profile.email = "ann+test@example.com";

    struct Case
    {
        int id;
        const char* action;
    };

    // The feedback address carries the profile's name and email escaped (space as %20, "+" as %2B,
    // "@" as %40), the operating system's name with its spaces replaced by %20, and the version.
    const auto feedback = "web " + (feedbackPageUrl() + "?firstname=Ann%20Marie&email=ann%2Btest%40example.com&computer=" + juce::SystemStats::getOperatingSystemName().replace (" ", "%20") + "&version=1.1.11").toStdString();
    // Id 2, Open Project, is left out here: it asks the dialogs for a file and is covered by its
    // own test.
    const std::vector<std::pair<int, std::string>> cases {
        { 1, "new" },
        { 3, "save remember" },
        { 4, "save as remember" },
        { 5, "quit" },
        { 6, "undo" },
        { 7, "redo" },
        { 8, "export video" },
        { 9, "export audio" },
        { 10, "web " + addUserPageUrl().toStdString() },
        { 11, "web " + helpPageUrl().toStdString() },
        { 12, feedback },
        { 13, "web " + termsPageUrl().toStdString() },
    };

    for (const auto& [id, action] : cases)
    {
        SCOPED_TRACE (id);
        menuBar.log.clear();
        // false runs the command synchronously, so the log is complete as soon as the call
        // returns.
        EXPECT_TRUE (menuBar.getCommandManager().invokeDirectly (id, false));
        EXPECT_EQ (menuBar.log, (Log { "close pop-up", action }));
    }

    menuBar.log.clear();
    juce::ApplicationCommandTarget::InvocationInfo unknown (99);
    // An unknown id is not handled, yet the pop-up is still closed first.
    EXPECT_FALSE (menuBar.perform (unknown));
    EXPECT_EQ (menuBar.log, Log { "close pop-up" }) << "an unknown command still closes the pop-up";
}

TEST_F (MenuBarTest, OpenProjectOpensTheChosenFileAndNothingWhenCancelled)
{
    // The second answer, an empty File, stands for a cancelled chooser.
    dialogs.openAnswers = { juce::File ("/home/ann/spot.olvp"), juce::File() };

    menuBar.getCommandManager().invokeDirectly (2, false);
    // The project opens only after the chooser answers through the message loop, so the test waits
    // for the second log entry.
    ASSERT_TRUE (test::pumpUntil ([this]
                                  {
                                      return menuBar.log.size() == 2;
                                  }));
    EXPECT_EQ (menuBar.log, (Log { "close pop-up", "open file:///home/ann/spot.olvp" }));

    menuBar.log.clear();
    menuBar.getCommandManager().invokeDirectly (2, false);
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (menuBar.log, Log { "close pop-up" });
    // Both invocations showed the chooser, even though the second one ended in nothing being
    // opened.
    EXPECT_EQ (dialogs.shown, (std::vector<std::string> { "open chooser", "open chooser" }));
}

TEST_F (MenuBarTest, ShortcutsReachTheirCommands)
{
    // commandModifier is the key the describe output shows as "ctrl".
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    const std::vector<std::pair<juce::KeyPress, std::string>> cases {
        { juce::KeyPress ('n', ctrl | shift, 0), "new" },
        { juce::KeyPress ('s', ctrl, 0), "save remember" },
        { juce::KeyPress ('s', ctrl | shift, 0), "save as remember" },
        { juce::KeyPress ('z', ctrl, 0), "undo" },
        { juce::KeyPress ('z', ctrl | shift, 0), "redo" },
    };

    for (const auto& [key, action] : cases)
    {
        SCOPED_TRACE (action);
        menuBar.log.clear();
        EXPECT_TRUE (menuBar.getCommandManager().getKeyMappings()->keyPressed (key, &keyTarget));
        // The action arrives through the message loop, after the key press has been handled.
        ASSERT_TRUE (test::pumpUntil ([this]
                                      {
                                          return menuBar.log.size() == 2;
                                      }));
        EXPECT_EQ (menuBar.log, (Log { "close pop-up", action }));
    }

    menuBar.log.clear();
    // Quit has no shortcut (its menu item shows no keys), so ctrl + Q is not handled.
    EXPECT_FALSE (menuBar.getCommandManager().getKeyMappings()->keyPressed (juce::KeyPress ('q', ctrl, 0), &keyTarget));
}
} // namespace
} // namespace orlavo
