#pragma once

namespace orlavo
{

class AssetLibrary;
class AudioKernel;
class PlayerControls;
class SectionSettingsManager;

// Makes the main piece again from the current score at the kernel's present format, as undo does:
// playback stops first, the arrangement stays as it is and no undo copy is pushed. Used when the
// output device runs at another rate, so that the piece does not play at the wrong speed.
// Nothing happens without a main song. Message thread.
void renderMainPieceAgain (AudioKernel& kernel, const AssetLibrary& library, SectionSettingsManager& manager,
                           PlayerControls& player);

} // namespace orlavo
