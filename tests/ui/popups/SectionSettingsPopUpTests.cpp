/*
 * Drives SectionSettingsPopUp over a TimeMarker held by the fixture. open() sets the marker's type
 * and theme flag, builds the pop-up at 300×248, and wires each callback to append a label to
 * calls, so every test compares the ordered list of what fired. The tests cover the initial state,
 * the type list and its icons, type changes, clicks through TestMouse, disabled controls for
 * sonic-logo sections, close reporting on destruction, and the control bounds.
 */
#include "ui/popups/SectionSettingsPopUp.h"

#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using orlavo::test::TestMouse;

// Records every callable the pop-up calls, in order.
struct SectionSettingsTest : ::testing::Test
{
    // The marker is a fixture member, so it outlives each pop-up that is given its address.
    std::unique_ptr<SectionSettingsPopUp> open (ScorePartType type, bool usesTheme)
    {
        marker.type = type;
        marker.usesTheme = usesTheme;
        auto popUp = std::make_unique<SectionSettingsPopUp> (&marker);
        popUp->onReshuffle = [this]
        {
            calls.add ("reshuffle");
        };
        popUp->onBrandMelodyChanged = [this] (bool on)
        {
            calls.add (on ? "theme on" : "theme off");
        };
        popUp->onTypeChanged = [this] (ScorePartType t)
        {
            // juce::String of the enum writes its integer value, so the sonic-logo type shows as
            // "type 4".
            calls.add ("type " + juce::String (t));
        };
        popUp->onClose = [this]
        {
            calls.add ("close");
        };
        // Sizing triggers the layout that the click and bounds tests rely on.
        popUp->setSize (300, 248);
        return popUp;
    }

    // Enabled flags of the toggle, the brand mark and the reshuffle button, in that order,
    // compared against all-true or all-false vectors.
    static std::vector<bool> enabledStates (SectionSettingsPopUp& popUp)
    {
        return { popUp.getBrandMelodyToggle().isEnabled(), popUp.getBrandMark().isEnabled(), popUp.getReshuffleButton().isEnabled() };
    }

    TimeMarker marker;
    juce::StringArray calls;
};

// Only the sonic-logo row disables the three controls, whatever its theme flag.
TEST_F (SectionSettingsTest, OpeningShowsTheMarkerAndSendsNothing)
{
    const struct
    {
        ScorePartType type;
        bool usesTheme;
        bool enabled;
        const char* text;
    } rows[] = {
        { startType, true, true, "Start" },
        { climaxType, false, true, "Climax" },
        { sonicLogoType, true, false, "Sonic Logo" },
        { silenceType, false, true, "Silence" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        calls.clear();
        auto popUp = open (row.type, row.usesTheme);
        // Combo IDs are the type plus one, because a ComboBox uses ID 0 for no selection.
        EXPECT_EQ (popUp->getTypeBox().getSelectedId(), row.type + 1);
        EXPECT_EQ (popUp->getTypeBox().getText(), row.text);
        EXPECT_EQ (popUp->getBrandMelodyToggle().getToggleState(), row.usesTheme);
        EXPECT_EQ (enabledStates (*popUp), std::vector<bool> (3, row.enabled));
        // Runs the dispatch loop for 1 ms so that any asynchronous notification from setting up
        // the controls would have reached calls before the check.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        EXPECT_TRUE (calls.isEmpty()) << calls.joinIntoString (", ");
    }
}

TEST_F (SectionSettingsTest, TypeBoxListsTheSixTypesInOrder)
{
    auto popUp = open (startType, false);
    auto& box = popUp->getTypeBox();
    ASSERT_EQ (box.getNumItems(), 6);
    const juce::StringArray names { "Start", "Build Up", "Climax", "Build Down", "Sonic Logo", "Silence" };

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (box.getItemText (i), names[i]);
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    // Every type shows its icon; "Silence" an empty one.
    int index = 0;

    // Walks the items of the box's root menu and counts them, which checks that all six items
    // carry an icon and that only the Silence one is empty.
    for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu()); items.next(); ++index)
    {
        SCOPED_TRACE (index);
        const auto* icon = items.getItem().image.get();
        ASSERT_NE (icon, nullptr);
        EXPECT_EQ (icon->getDrawableBounds().isEmpty(), index == silenceType);
    }

    EXPECT_EQ (index, 6);
}

// Picking sonic logo disables the three controls but leaves the theme toggle on, and picking build
// down enables them again. Re-selecting the current ID sends no change, so only "type 4" and "type
// 3" are recorded.
TEST_F (SectionSettingsTest, TypeChangesReportTheTypeAndSwitchTheControlsButNotTheToggle)
{
    auto popUp = open (climaxType, true);
    auto& box = popUp->getTypeBox();

    box.setSelectedId (sonicLogoType + 1, juce::sendNotificationSync);
    EXPECT_EQ (enabledStates (*popUp), std::vector<bool> (3, false));
    EXPECT_TRUE (popUp->getBrandMelodyToggle().getToggleState());

    box.setSelectedId (sonicLogoType + 1, juce::sendNotificationSync); // the same type again
    box.setSelectedId (buildDownType + 1, juce::sendNotificationSync);
    EXPECT_EQ (enabledStates (*popUp), std::vector<bool> (3, true));
    EXPECT_TRUE (popUp->getBrandMelodyToggle().getToggleState());

    box.setSelectedId (0, juce::sendNotificationSync); // no selection reaches nobody
    EXPECT_EQ (calls, juce::StringArray ("type 4", "type 3"));
}

// A build-up section opens with the toggle off, so two clicks give "theme on" and then "theme
// off". The control bounds are already in the pop-up's coordinates, which TestMouse clicks in.
TEST_F (SectionSettingsTest, ToggleAndReshuffleReportClicks)
{
    auto popUp = open (buildUpType, false);
    TestMouse mouse (*popUp);
    const auto togglePoint = popUp->getBrandMelodyToggle().getBounds().getCentre().toFloat();
    mouse.click (togglePoint);
    mouse.click (togglePoint);
    mouse.click (popUp->getReshuffleButton().getBounds().getCentre().toFloat());
    EXPECT_EQ (calls, juce::StringArray ("theme on", "theme off", "reshuffle"));
}

// Clicks on disabled controls reach no callback.
TEST_F (SectionSettingsTest, DisabledControlsOfASonicLogoSectionSendNothing)
{
    auto popUp = open (sonicLogoType, false);
    TestMouse mouse (*popUp);
    mouse.click (popUp->getBrandMelodyToggle().getBounds().getCentre().toFloat());
    mouse.click (popUp->getReshuffleButton().getBounds().getCentre().toFloat());
    EXPECT_TRUE (calls.isEmpty()) << calls.joinIntoString (", ");
}

// Only onClose is set; the clicks and the type change must run with the other callables empty.
// Close is reported by destroying the pop-up at the end of the scope, not by the clicks.
TEST_F (SectionSettingsTest, WithoutCallbacksEveryControlIsSafeAndCloseIsReportedOnce)
{
    int closes = 0;
    {
        SectionSettingsPopUp popUp (&marker);
        popUp.onClose = [&closes]
        {
            ++closes;
        };
        popUp.setSize (300, 248);
        TestMouse mouse (popUp);
        mouse.click (popUp.getBrandMelodyToggle().getBounds().getCentre().toFloat());
        mouse.click (popUp.getReshuffleButton().getBounds().getCentre().toFloat());
        popUp.getTypeBox().setSelectedId (silenceType + 1, juce::sendNotificationSync);
        EXPECT_EQ (closes, 0);
    }
    EXPECT_EQ (closes, 1);
}

// Matches sectionSettingsLayout (300), checked in the layout tests.
TEST_F (SectionSettingsTest, ControlsSitInTheirCards)
{
    auto popUp = open (startType, false);
    EXPECT_EQ (popUp->getTypeBox().getBounds(), juce::Rectangle<int> (16, 68, 268, 40));
    EXPECT_EQ (popUp->getBrandMelodyToggle().getBounds(), juce::Rectangle<int> (16, 130, 268, 40));
    EXPECT_EQ (popUp->getReshuffleButton().getBounds(), juce::Rectangle<int> (16, 192, 268, 40));
    EXPECT_EQ (popUp->getBrandMark().getBounds(), juce::Rectangle<int> (156, 140, 20, 20));
    EXPECT_EQ (popUp->getTypeBox().findColour (juce::ComboBox::textColourId), juce::Colours::white);
}

} // namespace
} // namespace orlavo
