#pragma once

#include "app/PlayerControls.h"

#include <functional>
#include <string>
#include <vector>

namespace orlavo::test
{

// The player page as project open, save and new see it; records every call in order, and apart
// from them the progress card of an open that reads off the message thread. Both, in the one
// order in which they came, are also in everything.
class RecordingPlayer final : public PlayerControls
{
public:
    bool isPlayerShowing() const override { return showing; }
    bool isVideoLoaded() const override { return videoLoaded; }
    void pausePlayback() override { call ("pause"); }
    void showCurrentPackageName() override { call ("name"); }
    void setFreshLayout (bool fresh) override { call (fresh ? "fresh layout" : "kept layout"); }

    void loadVideo (bool keepSections, bool snapshot) override
    {
        call (std::string ("load") + (keepSections ? " keep" : " fresh") + (snapshot ? " snapshot" : ""));
    }

    void showOpenProgress (const juce::String& title, std::function<void()> cancel) override
    {
        card ("show " + title.toStdString() + (cancel ? "" : ", no Cancel"));
        cancelOpen = std::move (cancel);
    }

    void hideOpenProgress() override
    {
        card ("hide");
        cancelOpen = nullptr;
    }

    bool showing = true;
    std::function<void()> cancelOpen; // the card's "Cancel" while it shows one
    bool videoLoaded = false;
    std::vector<std::string> calls;
    std::vector<std::string> progress; // the open's progress card, shown and hidden, apart from the calls
    std::vector<std::string> everything;

private:
    void call (const std::string& text)
    {
        calls.push_back (text);
        everything.push_back (text);
    }

    void card (const std::string& text)
    {
        progress.push_back (text);
        everything.push_back (text);
    }
};

} // namespace orlavo::test
