/*
 * Tests the two pop-ups built on the two-button layout, ExportPopUp and RemoveSectionPopUp. Each
 * button is clicked through TestMouse and must fire only its own callable; destroying a pop-up
 * reports close, and empty callables are tolerated. A fixture installs CustomLookAndFeel as the
 * default, so that rendered pixels can be checked for the card gap, the rounded outer corners, and
 * the remove button's white cross on red.
 */
#include "model/Palette.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/popups/ExportPopUp.h"
#include "ui/popups/RemoveSectionPopUp.h"
#include "ui/resources/EmbeddedResources.h"

#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using orlavo::test::pixelAt;
using orlavo::test::TestMouse;

// The mouse works in the button's own coordinates, so its local centre is the target.
void click (juce::Component& component)
{
    TestMouse mouse (component);
    mouse.click (component.getLocalBounds().getCentre().toFloat());
}

// The calls follow the click order, and closes stays at 0 until both pop-ups leave the scope,
// which raises it to 2.
TEST (TwoButtonPopUps, ButtonsCallOnlyTheirOwnCallable)
{
    juce::StringArray calls;
    int closes = 0;
    {
        ExportPopUp exportPopUp;
        exportPopUp.setSize (300, 104);
        exportPopUp.onExportAudio = [&calls]
        {
            calls.add ("audio");
        };
        exportPopUp.onExportVideo = [&calls]
        {
            calls.add ("video");
        };
        exportPopUp.onClose = [&closes]
        {
            ++closes;
        };
        // Same rectangles as twoButtonLayout (300).
        EXPECT_EQ (exportPopUp.getAudioButton().getBounds(), juce::Rectangle<int> (16, 58, 128, 40));
        EXPECT_EQ (exportPopUp.getVideoButton().getBounds(), juce::Rectangle<int> (156, 58, 128, 40));
        click (exportPopUp.getVideoButton());
        click (exportPopUp.getAudioButton());

        RemoveSectionPopUp removePopUp;
        removePopUp.setSize (300, 104);
        removePopUp.onCancel = [&calls]
        {
            calls.add ("cancel");
        };
        removePopUp.onRemove = [&calls]
        {
            calls.add ("remove");
        };
        removePopUp.onClose = [&closes]
        {
            ++closes;
        };
        EXPECT_EQ (removePopUp.getCancelButton().getBounds(), juce::Rectangle<int> (16, 58, 128, 40));
        EXPECT_EQ (removePopUp.getRemoveButton().getBounds(), juce::Rectangle<int> (156, 58, 128, 40));
        click (removePopUp.getCancelButton());
        click (removePopUp.getRemoveButton());
        EXPECT_EQ (closes, 0);
    }
    EXPECT_EQ (calls, juce::StringArray ("video", "audio", "cancel", "remove"));
    EXPECT_EQ (closes, 2);
}

TEST (TwoButtonPopUps, WithoutCallbacksEveryButtonIsSafe)
{
    ExportPopUp exportPopUp;
    RemoveSectionPopUp removePopUp;

    // The casts give both elements one type, so the braced list can be iterated.
    for (juce::Component* popUp : { static_cast<juce::Component*> (&exportPopUp), static_cast<juce::Component*> (&removePopUp) })
    {
        popUp->setSize (300, 104);

        // Clicks every child that is a Button with no callables set.
        for (auto* child : popUp->getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr)
                click (*child);
    }

    EXPECT_EQ (exportPopUp.getAudioButton().getButtonText(), "Audio");
    EXPECT_EQ (exportPopUp.getVideoButton().getButtonText(), "Video");
    EXPECT_EQ (removePopUp.getRemoveButton().getButtonText(), "Yes, remove");
}

// The pop-ups as the application draws them: through its own look-and-feel.
struct PopUpPixels : ::testing::Test
{
    PopUpPixels() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    // Resets the default in the destructor body, which runs before the lookAndFeel member is
    // destroyed, so the default never points at a dead object.
    ~PopUpPixels() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    CustomLookAndFeel lookAndFeel;
};

// Card heights 52 and 52 at 104 give filled rows 0..50 and 52..102, an empty row 51 between them,
// and an empty row 103 below.
TEST_F (PopUpPixels, CardsAreOnePixelApartWithRoundedOuterCorners)
{
    ExportPopUp popUp;
    popUp.setSize (300, 104);
    const auto image = orlavo::test::renderComponent (popUp);

    const struct
    {
        int x, y, alpha;
        const char* what;
    } rows[] = {
        { 150, 50, 0xe6, "last row of the first card" },
        { 150, 51, 0, "the gap" },
        { 150, 52, 0xe6, "first row of the second card" },
        { 0, 0, 0, "rounded top-left corner" },
        { 299, 0, 0, "rounded top-right corner" },
        { 0, 50, 0xe6, "square bottom corner of the first card" },
        { 0, 52, 0xe6, "square top corner of the second card" },
        { 0, 102, 0, "rounded bottom-left corner" },
        { 299, 102, 0, "rounded bottom-right corner" },
        { 8, 1, 0xe6, "beside the corner" },
        { 150, 103, 0, "below the last card" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto colour = pixelAt (image, row.x, row.y);
        // Alpha may differ by 1 and each colour channel by 2.
        EXPECT_NEAR (colour.getAlpha(), row.alpha, 1);

        // Colour is checked only where the card covers the pixel.
        if (row.alpha != 0)
        {
            EXPECT_NEAR (colour.getRed(), panelColour.getRed(), 2);
            EXPECT_NEAR (colour.getGreen(), panelColour.getGreen(), 2);
            EXPECT_NEAR (colour.getBlue(), panelColour.getBlue(), 2);
        }
    }
}

TEST_F (PopUpPixels, YesRemoveShowsAWhiteCrossOnRed)
{
    RemoveSectionPopUp popUp;
    popUp.setSize (300, 104);
    const auto image = orlavo::test::renderComponent (popUp);
    const auto& button = popUp.getRemoveButton();

    // The icon and the text are centred as a group: a 20-pixel icon, 6 pixels, the text.
    const auto textWidth = getCustomFont (5).getStringWidthFloat (button.getButtonText());
    // The icon (20) plus its gap (6) plus the text is centred in the button. For a 128-wide button
    // and 70-pixel text, (128 − 96) / 2 = 16, so the icon starts 16 pixels in and its centre is 10
    // further, halfway down the 40-high button.
    const auto iconX = button.getX() + static_cast<int> ((button.getWidth() - (textWidth + 26.0f)) * 0.5f);
    const auto iconCentre = juce::Point<int> (iconX + 10, button.getY() + 20);

    const auto cross = pixelAt (image, iconCentre.x, iconCentre.y);
    EXPECT_GT (cross.getRed(), 230);
    EXPECT_GT (cross.getGreen(), 230);
    EXPECT_GT (cross.getBlue(), 230);

    // Two points on the red fill: near the button's left edge, and just left of the icon lower
    // down.
    for (const auto& point : { juce::Point<int> (button.getX() + 4, button.getY() + 20), juce::Point<int> (iconX - 3, button.getY() + 30) })
    {
        SCOPED_TRACE (point.toString());
        const auto red = pixelAt (image, point.x, point.y);
        EXPECT_GT (red.getRed(), 150);
        EXPECT_LT (red.getGreen(), 100);
        EXPECT_LT (red.getBlue(), 60);
    }
}

} // namespace
} // namespace orlavo
