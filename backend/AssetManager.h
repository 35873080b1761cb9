#pragma once

#include "backend/Alert.h"
#include "model/AssetLibrary.h"

#include <juce_core/juce_core.h>

namespace orlavo
{

// Owner of the audio universes for the whole run. The library operations (package list, current
// package, sample lookup) come from AssetLibrary and can be used with a catalogue set by hand;
// the store (fetching the asset list, downloading and checking the files) is added here.
//
// The reporter handed to the catalogue readers is the manager's own Alert; the application
// gives it the presenter that shows real boxes.
class AssetManager : public AssetLibrary
{
public:
    AssetManager() = default;
    ~AssetManager() override = default;

    // The reporter for the catalogue readers. Any thread.
    Alert& getAlert() noexcept { return alert; }

private:
    Alert alert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetManager)
};

} // namespace orlavo
