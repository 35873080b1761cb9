#pragma once

#include "engine/AudioKernel.h"
#include "model/SectionLayout.h"
#include "model/SectionSettingsManager.h"
#include "support/DemoLibrary.h"

namespace orlavo::test
{

// A project over a video of the given length, laid out by default at the first universe's
// tempo, with its piece rendered: what an export reads.
struct ExportWorld
{
    explicit ExportWorld (double seconds)
    {
        const auto& package = *demo.library.getCurrentPackage();
        manager.setPackageId (package.id);
        SectionLayoutInput input;
        input.duration = seconds;
        input.tempo = package.tempo;
        input.freshLayout = true;
        input.reset = true;
        layoutSectionMarkers (manager.getProject().sections, input);
        manager.setDuration (seconds);
        kernel.createMainSong (demo.library, seconds, manager.getTimeMarkerValues(), manager.getScore(), false);
    }

    DemoLibrary demo { juce::File (ORLAVO_DEMO_UNIVERSES_DIR) };
    SectionSettingsManager manager { &demo.library };
    AudioKernel kernel;
};

} // namespace orlavo::test
