#pragma once

#include "model/AlertBase.h"
#include "model/AssetLibrary.h"
#include "model/SectionSettingsManager.h"

#include <juce_core/juce_core.h>

namespace orlavo
{

// Reads the demo catalogue in root (catalogue.json and files/, as the universe generator writes
// them) into the library, resolves every file of its first package as the asset store does (path,
// frames and rate from the framework's reader) and makes that package current. False when the
// catalogue or one of those files cannot be read.
bool loadDemoUniverse (AssetLibrary& library, const juce::File& root, AlertBase& reporter);

// Lays out the manager's project over a video of the given length as the app does: with no
// section count, the default layout (five sections at shares 0, 0.2, 0.48, 0.84 and 1 of the
// video up to nine beats before its end, each on a whole bar, the Climax with the brand melody);
// with one, the video cut into that many sections of equal length on whole bars, Start first,
// Sonic Logo last, Build Up, Climax (with the brand melody) and Build Down between.
void layOutDemoSections (SectionSettingsManager& manager, double tempo, double duration, int sectionCount);

} // namespace orlavo
