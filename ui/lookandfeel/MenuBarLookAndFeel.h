#pragma once

#include "ui/lookandfeel/CustomLookAndFeel.h"

namespace orlavo
{

// The menus that drop down from the menu bar: 200 x 30 items, 6-pixel separators with a line,
// accent-coloured highlight of enabled items, greyed disabled items, no ticks, icons or
// shortcut texts. The bar itself is CustomLookAndFeel's.
class MenuBarLookAndFeel final : public CustomLookAndFeel
{
public:
    MenuBarLookAndFeel() = default;

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBarLookAndFeel)
};

} // namespace orlavo
