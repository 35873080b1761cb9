#include "app/PlayerKeys.h"

#include "ui/player/PlayerPage.h"

namespace orlavo
{

PlayerKeys::PlayerKeys (PlayerPage& pageToServe, std::function<bool()> isPageShowingNow)
    : page (pageToServe),
      isPageShowing (std::move (isPageShowingNow))
{
}

bool PlayerKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isPageShowing() || page.getOpenCallOut() != nullptr)
        return false;

    // A text field that let the key pass keeps it from the page all the same.
    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;

    return page.keyPressed (key);
}

} // namespace orlavo
