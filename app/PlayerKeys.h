#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orlavo
{

class PlayerPage;

// Brings the player page's own keys (Space, Ctrl+K) to the page wherever the keyboard focus is in
// the window. Keys go to the focused component and then up through its parents, never down: the
// root component, which holds the focus after onboarding, and the window, which holds it when no
// component does (after a box or a chooser has closed), are both above the page, which therefore
// never saw them.
//
// A key listener of the root component and of the window: it offers every key that reaches them
// to the page while the page shows, unless a pop-up's box is open or a text field has the focus,
// which then keep their keys. Message thread only.
class PlayerKeys final : public juce::KeyListener
{
public:
    // The page must outlive the listener; isPageShowing says whether the page is on show.
    PlayerKeys (PlayerPage& page, std::function<bool()> isPageShowing);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    PlayerPage& page;
    std::function<bool()> isPageShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerKeys)
};

} // namespace orlavo
