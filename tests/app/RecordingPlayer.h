#pragma once

#include "app/PlayerControls.h"

#include <functional>
#include <string>
#include <vector>

namespace orlavo::test
{

// The player page as project open, save and new see it; records every call in order, and apart
// from them the progress card of an open that reads off the message thread.
class RecordingPlayer final : public PlayerControls
{
public:
    bool isPlayerShowing() const override { return showing; }
    bool isVideoLoaded() const override { return videoLoaded; }
    void pausePlayback() override { calls.push_back ("pause"); }
    void showCurrentPackageName() override { calls.push_back ("name"); }
    void setFreshLayout (bool fresh) override { calls.push_back (fresh ? "fresh layout" : "kept layout"); }

    void loadVideo (bool keepSections, bool snapshot) override
    {
        calls.push_back (std::string ("load") + (keepSections ? " keep" : " fresh") + (snapshot ? " snapshot" : ""));
    }

    void showOpenProgress (const juce::String& title, std::function<void()> cancel) override
    {
        progress.push_back ("show " + title.toStdString());
        cancelOpen = std::move (cancel);
    }

    void hideOpenProgress() override
    {
        progress.push_back ("hide");
        cancelOpen = nullptr;
    }

    bool showing = true;
    std::function<void()> cancelOpen; // the card's "Cancel" while it shows
    bool videoLoaded = false;
    std::vector<std::string> calls;
    std::vector<std::string> progress; // the open's progress card, shown and hidden, apart from the calls
};

} // namespace orlavo::test
