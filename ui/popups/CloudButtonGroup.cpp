/*
 * Owns one CloudButton per name, in name order, all sharing the group's look-and-feel. A click
 * reaches select, which turns every other button off and reports the index. Layout is delegated to
 * layoutCloud: each button is copied into a CloudSlot, laid out, and its visibility and bounds are
 * written back. Both setFilter and resized run that layout.
 */
#include "ui/popups/CloudButtonGroup.h"

#include "ui/popups/CloudLayout.h"

namespace orlavo
{

CloudButtonGroup::CloudButtonGroup (juce::StringArray names, int selectedIndex)
{
    for (int i = 0; i < names.size(); ++i)
    {
        auto button = std::make_unique<CloudButton> (names[i], i);
        juce::Component::addAndMakeVisible (*button);
        button->setLookAndFeel (&lookAndFeel);
        // Buttons never flip their own state on a click; select alone sets toggle states, without
        // notifications, so clicking the selected button keeps it on.
        button->setToggleable (false);
        button->setClickingTogglesState (false);
        button->setToggleState (i == selectedIndex, juce::dontSendNotification);
        buttons.push_back (std::move (button));
    }

    for (int i = 0; i < getNumButtons(); ++i)
    {
        // The index is captured by value, so each closure reports its own button.
        buttons[(size_t) i]->onClick = [this, i]
        {
            select (i);
        };
        buttons[(size_t) i]->onHover = [this, i]
        {
            if (onButtonHovered)
                onButtonHovered (i);
        };
    }
}

CloudButtonGroup::~CloudButtonGroup()
{
    for (auto& button : buttons)
    {
        // The look-and-feel member is declared after `buttons` and so would be destroyed before
        // them; each button is detached and destroyed here first.
        button->setLookAndFeel (nullptr);
        button.reset();
    }

    buttons.clear();
}

CloudButton* CloudButtonGroup::getButton (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumButtons()) ? buttons[(size_t) index].get() : nullptr;
}

void CloudButtonGroup::setFilter (const juce::String& text)
{
    filter = text;
    layoutButtons();
}

void CloudButtonGroup::resized()
{
    layoutButtons();
}

void CloudButtonGroup::select (int index)
{
    // index only ever comes from a button's own click closure, so it is always in range.
    for (int i = 0; i < getNumButtons(); ++i)
        if (i != index)
            buttons[(size_t) i]->setToggleState (false, juce::dontSendNotification);

    buttons[(size_t) index]->setToggleState (true, juce::dontSendNotification);

    if (onButtonSelected)
        onButtonSelected (index);
}

void CloudButtonGroup::layoutButtons()
{
    std::vector<CloudSlot> slots;
    // Slot i mirrors button i, so the results can be written back by index.
    slots.reserve (buttons.size());

    for (const auto& button : buttons)
        slots.push_back ({ button->getButtonText(), button->isVisible(), button->getBounds() });

    // Kept for the owner, which sizes the group to this height.
    contentHeight = layoutCloud (slots, filter);

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->setVisible (slots[i].visible);
        buttons[i]->setBounds (slots[i].bounds);
    }
}

} // namespace orlavo
