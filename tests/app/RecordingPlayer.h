#pragma once

#include "app/PlayerControls.h"

#include <string>
#include <vector>

namespace orlavo::test
{

// The player page as project open, save and new see it; records every call in order.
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

    bool showing = true;
    bool videoLoaded = false;
    std::vector<std::string> calls;
};

} // namespace orlavo::test
