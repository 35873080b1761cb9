/*
 * Tests the package picker pop-up by sending simulated mouse clicks and key presses to the
 * children it exposes through accessors. The SelectorTest fixture builds each pop-up over a shared
 * five-package list and wires onPreviewPackage, onSelectPackage and onClose to record package
 * pointers and a close count, so the tests compare pointers into that list. Clicking a package
 * button previews it, the select button hands over the chosen package, and typing in the search
 * field filters the button group. Tests that filter or dismiss wait on the message loop before
 * they check the result.
 */
#include "ui/popups/AudioTrackSelectorPopUp.h"

#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using orlavo::test::TestMouse;

// Gives each package an id counting up from 10 and the given name, in order; three names get ids
// 10, 11 and 12.
std::vector<Package> packagesNamed (std::initializer_list<const char*> names)
{
    std::vector<Package> packages;
    int32_t id = 10;

    for (const auto* name : names)
    {
        Package package;
        package.id = id++;
        package.name = name;
        packages.push_back (package);
    }

    return packages;
}

struct SelectorTest : ::testing::Test
{
    // Returns an unparented pop-up sized 720 by 590, the size the expected child bounds are
    // measured against; its callbacks capture this, so it must not outlive the fixture.
    std::unique_ptr<AudioTrackSelectorPopUp> open (std::vector<Package>* list, Package* current)
    {
        auto popUp = std::make_unique<AudioTrackSelectorPopUp> (list, current);
        popUp->onPreviewPackage = [this] (Package* p)
        {
            previewed.push_back (p);
        };
        popUp->onSelectPackage = [this] (Package* p)
        {
            selected.push_back (p);
        };
        popUp->onClose = [this]
        {
            ++closes;
        };
        popUp->setSize (720, 590);
        return popUp;
    }

    // ASSERT_NE returns only from this helper, so a missing button fails the test without stopping
    // the caller.
    void clickPackage (AudioTrackSelectorPopUp& popUp, int index)
    {
        auto* button = popUp.getButtons().getButton (index);
        ASSERT_NE (button, nullptr);
        TestMouse mouse (*button);
        mouse.click (button->getLocalBounds().getCentre().toFloat());
    }

    static void click (juce::Component& component)
    {
        TestMouse mouse (component);
        mouse.click (component.getLocalBounds().getCentre().toFloat());
    }

    // One entry per button in list order, compared against expected visibility patterns after
    // filtering.
    static std::vector<bool> visibleButtons (AudioTrackSelectorPopUp& popUp)
    {
        std::vector<bool> visible;

        for (int i = 0; i < popUp.getButtons().getNumButtons(); ++i)
            visible.push_back (popUp.getButtons().getButton (i)->isVisible());

        return visible;
    }

    std::vector<Package> packages = packagesNamed ({ "Lofi Dreams", "Hello World", "Rock Anthem", "Jazz Club", "Slow Motion" });
    std::vector<Package*> previewed, selected;
    int closes = 0;
};

TEST_F (SelectorTest, OpensOnTheCurrentPackageAndSelectHandsItOver)
{
    // Package 2 is current, so only its button starts toggled and select hands it over with no
    // preview.
    auto popUp = open (&packages, &packages[2]);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (popUp->getButtons().getButton (i)->getToggleState(), i == 2) << i;

    click (popUp->getSelectButton());
    EXPECT_EQ (selected, std::vector<Package*> { &packages[2] });
    EXPECT_TRUE (previewed.empty());
}

TEST_F (SelectorTest, EveryClickedPackageIsPreviewedAndSelectHandsOverTheLast)
{
    // The last clicked package, not the starting one, is the one select reports.
    auto popUp = open (&packages, &packages[0]);
    clickPackage (*popUp, 3);
    clickPackage (*popUp, 1);
    EXPECT_EQ (previewed, (std::vector<Package*> { &packages[3], &packages[1] }));
    EXPECT_TRUE (selected.empty());

    click (popUp->getSelectButton());
    EXPECT_EQ (selected, std::vector<Package*> { &packages[1] });
}

TEST_F (SelectorTest, TheCloseButtonHandsOverNothing)
{
    auto popUp = open (&packages, &packages[0]);
    // Clicking package 4 previews it, but closing must not hand it over.
    clickPackage (*popUp, 4);
    click (popUp->getCloseButton());
    // Destroying the pop-up before the checks shows that destruction adds neither a select nor a
    // second close.
    popUp.reset();
    EXPECT_TRUE (selected.empty());
    EXPECT_EQ (closes, 1);
}

TEST_F (SelectorTest, EscapeClosesTheBoxAlsoWhileTheSearchFieldHasTheKeys)
{
    // A box of its own inside a parent: no display, and none of the framework's launch timers.
    auto popUp = open (&packages, &packages[0]);
    juce::Component parent;
    parent.setSize (900, 700);
    // The call-out box gets a parent component, so it opens inside that component and needs no
    // desktop window.
    juce::CallOutBox box (*popUp, { 90, 40, 720, 590 }, &parent);
    box.enterModalState (false);
    ASSERT_TRUE (box.isCurrentlyModal());

    auto& search = popUp->getSearchField();
    search.setText ("rock");
    // Text in the field must not stop Escape from reaching the box, and pressKey is expected to
    // report the key as used.
    EXPECT_TRUE (test::pressKey (search, juce::KeyPress (juce::KeyPress::escapeKey)));
    // Posted messages are delivered before checking, so leaving the modal state may happen
    // asynchronously.
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_FALSE (box.isCurrentlyModal());
    EXPECT_TRUE (selected.empty());
}

TEST_F (SelectorTest, AnOwnerMayDeleteThePopUpWhenItIsHandedThePackage)
{
    auto popUp = open (&packages, &packages[1]);
    // The reference is taken before the click because popUp is null by the time the click returns.
    auto& selectButton = popUp->getSelectButton();
    popUp->onSelectPackage = [this, &popUp] (Package* p)
    {
        selected.push_back (p);
        popUp.reset();
    };

    click (selectButton);
    EXPECT_EQ (popUp, nullptr);
    EXPECT_EQ (selected, std::vector<Package*> { &packages[1] });
    // One close is still counted, so handing over the package also fires onClose.
    EXPECT_EQ (closes, 1);
}

TEST_F (SelectorTest, ACurrentPackageOutsideTheListSelectsTheFirst)
{
    Package elsewhere;
    // A current package that is not in the list and a null current package both fall back to the
    // first package.
    auto popUp = open (&packages, &elsewhere);
    EXPECT_TRUE (popUp->getButtons().getButton (0)->getToggleState());
    click (popUp->getSelectButton());
    EXPECT_EQ (selected, std::vector<Package*> { &packages[0] });

    auto withoutCurrent = open (&packages, nullptr);
    EXPECT_EQ (withoutCurrent->getChosenPackage(), &packages[0]);
}

TEST_F (SelectorTest, NoListOrAnEmptyListShowsNothingAndSelectsNothing)
{
    std::vector<Package> empty;

    // Both passes share the fixture's counters, so the two close clicks add up to closes == 2 at
    // the end.
    for (auto* list : { static_cast<std::vector<Package>*> (nullptr), &empty })
    {
        SCOPED_TRACE (list == nullptr ? "no list" : "empty list");
        auto popUp = open (list, nullptr);
        EXPECT_EQ (popUp->getButtons().getNumButtons(), 0);
        EXPECT_FALSE (popUp->getSelectButton().isEnabled());
        click (popUp->getSelectButton());
        click (popUp->getCloseButton());
        // Even with no buttons the group keeps the 48-pixel height of one empty row.
        EXPECT_EQ (popUp->getButtons().getHeight(), 48);
    }

    EXPECT_TRUE (selected.empty());
    EXPECT_TRUE (previewed.empty());
    EXPECT_EQ (closes, 2);
}

TEST_F (SelectorTest, TypingFiltersInAnyLetterCaseAndClearingShowsAll)
{
    auto popUp = open (&packages, &packages[0]);
    auto& field = popUp->getSearchField();

    for (auto character : juce::String ("LO"))
        orlavo::test::pressKey (field, juce::KeyPress (character, {}, character));

    // "LO" matches Lofi Dreams, Hello World and Slow Motion in any case, and hides Rock Anthem and
    // Jazz Club.
    const std::vector<bool> filtered { true, true, false, false, true };
    ASSERT_TRUE (orlavo::test::pumpUntil ([&]
                                          {
                                              return visibleButtons (*popUp) == filtered;
                                          }));
    // The group is sized to its content height, and its 632 width is 8 narrower than the 640-wide
    // viewport.
    EXPECT_EQ (popUp->getButtons().getHeight(), popUp->getButtons().getContentHeight());
    EXPECT_EQ (popUp->getButtons().getWidth(), 632);

    // Clears with key presses, select-all and then backspace, so the filter change comes from
    // typed input.
    const auto clearField = [&field]
    {
        orlavo::test::pressKey (field, juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        orlavo::test::pressKey (field, juce::KeyPress (juce::KeyPress::backspaceKey));
    };

    clearField();
    field.insertTextAtCaret ("anthem");
    ASSERT_TRUE (orlavo::test::pumpUntil ([&]
                                          {
                                              return visibleButtons (*popUp) == std::vector<bool> { false, false, true, false, false };
                                          }));

    clearField();
    EXPECT_TRUE (field.isEmpty());
    ASSERT_TRUE (orlavo::test::pumpUntil ([&]
                                          {
                                              return visibleButtons (*popUp) == std::vector<bool> (5, true);
                                          }));
}

TEST_F (SelectorTest, WithoutCallbacksEveryButtonIsSafe)
{
    AudioTrackSelectorPopUp popUp (&packages, &packages[1]);
    popUp.setSize (720, 590);

    for (int i = 0; i < 5; ++i)
        clickPackage (popUp, i);

    click (popUp.getSelectButton());
    click (popUp.getCloseButton());
    // Clicking every package in order leaves the last one, index 4, chosen even with no callbacks
    // set.
    EXPECT_EQ (popUp.getChosenPackage(), &packages[4]);
}

TEST_F (SelectorTest, ChildrenSitWhereTheLayoutPutsThem)
{
    auto popUp = open (&packages, &packages[0]);
    // Close sits at 720 − 16 − 40 = 664; the search field is centred at (720 − 490) / 2 = 115; the
    // viewport has 40-pixel side margins, giving 640; select is centred at (720 − 208) / 2 = 256.
    EXPECT_EQ (popUp->getCloseButton().getBounds(), juce::Rectangle<int> (664, 12, 40, 40));
    EXPECT_EQ (popUp->getSearchField().getBounds(), juce::Rectangle<int> (115, 140, 490, 40));
    EXPECT_EQ (popUp->getViewport().getBounds(), juce::Rectangle<int> (40, 200, 640, 260));
    EXPECT_EQ (popUp->getSelectButton().getBounds(), juce::Rectangle<int> (256, 487, 208, 40));
    EXPECT_EQ (popUp->getViewport().getViewedComponent(), &popUp->getButtons());
}

TEST_F (SelectorTest, NamesOfAnyScriptBecomeButtonTexts)
{
    // These are UTF-8 bytes, and the button text must match the same bytes decoded as UTF-8.
    packages[0].name = "\xe9\x9f\xb3\xe6\xa5\xbd \xc3\x9c"
                       "ber";
    auto popUp = open (&packages, &packages[0]);
    EXPECT_EQ (popUp->getButtons().getButton (0)->getButtonText(), juce::String::fromUTF8 (packages[0].name.c_str()));
    // Seven code points at 8 each plus 60 gives 116, which is above the 100-pixel floor.
    EXPECT_EQ (popUp->getButtons().getButton (0)->getWidth(), 8 * 7 + 60);
}

} // namespace
} // namespace orlavo
