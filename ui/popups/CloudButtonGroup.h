#pragma once

#include "ui/ComponentBase.h"
#include "ui/lookandfeel/CloudButtonLookAndFeel.h"
#include "ui/popups/CloudButton.h"

#include <functional>
#include <memory>
#include <vector>

namespace orlavo
{

// A cloud of toggle buttons, one per name, laid out in centred rows 640 pixels wide, of which
// at most one is selected. A text filter hides the buttons whose text does not contain it.
// The group reports clicks (which also select) and hovering by the button's index.
// Message thread only.
class CloudButtonGroup final : public ComponentBase
{
public:
    // Turns on the button at selectedIndex; none when it lies outside the list. The buttons get
    // their places at the first layout.
    CloudButtonGroup (juce::StringArray names, int selectedIndex);
    ~CloudButtonGroup() override;

    // A button was clicked; it is now the only one selected. May stay empty.
    std::function<void (int index)> onButtonSelected;

    // The pointer entered a button. May stay empty.
    std::function<void (int index)> onButtonHovered;

    // Keeps the buttons whose text contains the text (ignoring case) and lays the cloud out again.
    void setFilter (const juce::String& text);

    // The height of the rows as last laid out; the owner sizes the group with it.
    int getContentHeight() const noexcept { return contentHeight; }

    int getNumButtons() const noexcept { return static_cast<int> (buttons.size()); }
    CloudButton* getButton (int index) const noexcept;

    void resized() override;

private:
    void layoutButtons();
    void select (int index);

    std::vector<std::unique_ptr<CloudButton>> buttons;
    CloudButtonLookAndFeel lookAndFeel;
    int contentHeight = 0;
    juce::String filter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloudButtonGroup)
};

} // namespace orlavo
