/*
 * Rebuilds the kernel's main song from the manager's duration, time markers and score after
 * pausing the player, and does nothing when the kernel has no main song.
 */
#include "app/MainPieceRender.h"

#include "app/PlayerControls.h"
#include "engine/AudioKernel.h"
#include "model/SectionSettingsManager.h"

namespace orlavo
{

void renderMainPieceAgain (AudioKernel& kernel, const AssetLibrary& library, SectionSettingsManager& manager,
                           PlayerControls& player)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (kernel.getMainSong() == nullptr)
        return;

    player.pausePlayback();
    kernel.createMainSong (library, manager.getDuration(), manager.getTimeMarkerValues(), manager.getScore(), false);
}

} // namespace orlavo
