// The application's look on real windows: a popup menu and an alert box, under a (virtual)
// display.
#include "model/Palette.h"
#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

// Installs the look-and-feel as the framework's default and puts the previous one back before
// the look-and-feel goes.
class DefaultLook final
{
public:
    DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    CustomLookAndFeel look;
};

juce::Component* findWindow (const juce::String& classNamePart)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing()
                                                     && juce::String (typeid (*window).name()).contains (classNamePart))
            return window;

    return nullptr;
}

TEST (LookAndFeelWindows, PopupMenuHasTransparentWindowAndRoundedFortyPixelRows)
{
    CustomLookAndFeel look;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    menu.addItem (1, "Start");
    menu.addItem (2, "Build Up");
    menu.addSeparator();
    menu.addItem (3, "Climax", false);

    bool closed = false;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 10, 10 }).withMinimumWidth (200),
                        [&closed] (int)
                        {
                            closed = true;
                        });

    juce::Component* window = nullptr;
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return (window = findWindow ("MenuWindow")) != nullptr;
                                  }));
    // Transparent wherever the display can show it (a bare virtual display cannot, and the
    // framework then paints the corners white).
    const auto transparent = juce::Desktop::canUseSemiTransparentWindows();
    EXPECT_EQ (window->isOpaque(), ! transparent);
    EXPECT_EQ (&window->getLookAndFeel(), &look);

    // Every row, the separator included, is 40 pixels high.
    std::vector<juce::Component*> rows;

    for (auto* child : window->getChildren())
        if (child->isVisible() && child->getHeight() > 0)
            rows.push_back (child);

    ASSERT_EQ (rows.size(), 4u);

    for (auto* row : rows)
        EXPECT_EQ (row->getHeight(), 40);

    // The first row rounds the window's top corners only; its middle is the dark row colour.
    const auto image = test::renderComponent (*window);
    const auto first = rows.front()->getBounds();
    EXPECT_EQ (test::pixelAt (image, first.getCentreX(), first.getCentreY()), backgroundDarkColour);
    EXPECT_EQ (test::pixelAt (image, first.getX() + 1, first.getY() + 1),
               transparent ? transparentBlackColour : juce::Colours::white);
    EXPECT_EQ (test::pixelAt (image, first.getX() + 1, first.getBottom() - 2), backgroundDarkColour);

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      return closed;
                                  }));
    menu.setLookAndFeel (nullptr);
}

TEST (LookAndFeelWindows, AlertBoxHasARimNoIconAndWideMargins)
{
    DefaultLook defaultLook;
    bool closed = false;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Couldn't load the file!",
                                            "The project file could not be read.", "OK", nullptr,
                                            juce::ModalCallbackFunction::create ([&closed] (int)
                                                                                 {
                                                                                     closed = true;
                                                                                 }));

    auto* modal = juce::ModalComponentManager::getInstance();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return modal->getNumModalComponents() > 0;
                                  }));
    auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (&alert->getLookAndFeel(), &defaultLook.look);

    const auto image = test::renderComponent (*alert);
    const auto width = image.getWidth();
    const auto height = image.getHeight();
    EXPECT_EQ (test::pixelAt (image, width / 2, 0), controlColour);
    EXPECT_EQ (test::pixelAt (image, width / 2, 3), backgroundDarkColour);

    // Where the framework would draw the warning icon there is only the dark background: the
    // text starts 48 pixels into the text area (which starts 10 pixels in).
    for (int y = 12; y < height / 2; ++y)
        for (int x = 12; x < 56; ++x)
            ASSERT_EQ (test::pixelAt (image, x, y), backgroundDarkColour) << x << ", " << y;

    int textStart = -1;

    for (int x = 0; x < width && textStart < 0; ++x)
        for (int y = 0; y < height / 2 && textStart < 0; ++y)
            if (test::pixelAt (image, x, y) == textColour)
                textStart = x;

    EXPECT_GE (textStart, 58);
    EXPECT_LE (textStart, 62);

    alert->exitModalState (0);
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      return closed;
                                  }));
}

} // namespace
} // namespace orlavo
