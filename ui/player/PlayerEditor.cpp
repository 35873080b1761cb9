/*
 * Carries out the player page's edits without a window. Each edit re-finds its marker through the
 * settings manager, stops the music and the video, changes the project and has the audio kernel
 * reshuffle or rebuild the main piece. The kernel's render notice comes back through
 * songDidRender, which refreshes the waveform and may record an undo snapshot. Refreshes of
 * section views are posted to the message thread and run after the current call. The preview keeps
 * its own marker list, score and previewed package, apart from the project.
 */
#include "ui/player/PlayerEditor.h"

#include "model/SectionLayout.h"
#include "platform/PostToMessageThread.h"

namespace orlavo
{

namespace
{
// The preview plays this many beats of the universe's climax.
constexpr double previewBeats = 32.0;
} // namespace

PlayerEditor::PlayerEditor (SectionSettingsManager& managerToUse, AudioKernel& kernelToUse, AssetLibrary& libraryToUse,
                            PlayerEditorListener& listenerToUse)
    : manager (managerToUse),
      kernel (kernelToUse),
      library (libraryToUse),
      listener (listenerToUse)
{
    // The preview's one section: a climax from the start, with the brand melody.
    TimeMarker marker;
    marker.type = climaxType;
    marker.usesTheme = true;
    marker.id = takeNextTimeMarkerId();
    previewMarkers.push_back (marker);
}

PlayerEditor::~PlayerEditor() = default;

void PlayerEditor::pause()
{
    // The music stops before the video pauses, as the listener's pauseVideo expects.
    kernel.setPlaying (false);
    listener.pauseVideo();
}

void PlayerEditor::reshuffleSection (const TimeMarker* marker)
{
    // A negative index means the marker is no longer in the current project.
    const auto index = manager.indexOfSection (marker);

    if (index < 0)
        return;

    pause();
    kernel.reshuffleSection (library, manager.getTimeMarkerValues(), index);
}

void PlayerEditor::setUsesTheme (bool on, const TimeMarker* marker)
{
    const auto index = manager.indexOfSection (marker);

    if (index < 0)
        return;

    auto* section = manager.getSection (index);

    if (section->usesTheme == on)
        return;

    pause();
    section->usesTheme = on;
    kernel.rebuildAll (library, manager.getTimeMarkerValues(), true);
    refreshSectionLater (section);
}

void PlayerEditor::setSectionType (int type, const TimeMarker* marker)
{
    if (type < startType || type > silenceType)
        return;

    const auto index = manager.indexOfSection (marker);

    if (index < 0)
        return;

    auto* section = manager.getSection (index);

    if (section->type == type)
        return;

    // The type is written before the reshuffle so that the marker values passed to the kernel
    // already carry it.
    section->type = type;
    pause();

    // The reshuffle first brings every part in line with the markers (new candidates for every
    // section, the new type for this one), so it renders once even when the refill draws the
    // samples the section held.
    kernel.reshuffleSection (library, manager.getTimeMarkerValues(), index);
    // Every view is refreshed, not just this one, because every section gets new candidates.
    refreshAllSectionsLater();
}

bool PlayerEditor::removeSection (const TimeMarker* marker)
{
    const auto index = manager.indexOfSection (marker);

    // Both a vanished marker and a removal the manager refuses end here with nothing changed.
    if (index < 0 || ! manager.removeSection (index))
        return false;

    listener.sectionsRebuilt();
    // Views are rebuilt first; the render and the tempo notice then follow the same path as an
    // added section.
    sectionAdded();
    return true;
}

void PlayerEditor::sectionsMoved()
{
    // Sorting happens in the project itself, before pausing and rebuilding, so the kernel reads
    // the markers in sorted order.
    sortTimeMarkers (manager.getProject().sections);
    pause();
    kernel.rebuildAll (library, manager.getTimeMarkerValues(), true);
}

void PlayerEditor::sectionAdded()
{
    kernel.rebuildAll (library, manager.getTimeMarkerValues(), true);

    if (const auto* package = library.getCurrentPackage())
        listener.tempoChanged (package->tempo);
}

void PlayerEditor::previewPackage (const Package* package)
{
    if (package == nullptr)
        return;

    pause();

    // Clicking the package already previewed toggles the preview off; a tempo of 0 or below would
    // make the length below infinite or negative, so it only stops.
    if (package == previewedPackage || package->tempo <= 0)
    {
        stopPreview();
        return;
    }

    previewedPackage = package;
    previewScore.clear();
    kernel.setPreviewPlaying (false);
    // The length in seconds is 60 / tempo × 32 beats: at 120 beats per minute a beat lasts 0.5 s,
    // so the preview runs 16 s.
    kernel.createPreviewSong (*package, 60.0 / static_cast<double> (package->tempo) * previewBeats, previewMarkers,
                              &previewScore);
    kernel.setPreviewPlaying (true);
}

void PlayerEditor::stopPreview()
{
    kernel.setPreviewPlaying (false);
    previewedPackage = nullptr;
}

void PlayerEditor::choosePackage (Package* package)
{
    if (package == nullptr || package == library.getCurrentPackage())
        return;

    pause();
    library.setCurrentPackage (package);

    if (library.getCurrentPackage() != package)
        return; // not one of the library's universes

    listener.packageNameChanged (package->name);
    manager.setPackageId (package->id);
    // The old arrangement is dropped so the new universe's piece is arranged afresh.
    manager.getScore()->clear();
    layoutSections (false, true, true);
}

void PlayerEditor::layoutSections (bool reset, bool rescale, bool snapshot)
{
    const auto* package = library.getCurrentPackage();
    // Without a current package the tempo given to the layout is 0, and no tempo notice is sent at
    // the end.
    const auto tempo = package != nullptr ? static_cast<double> (package->tempo) : 0.0;

    SectionLayoutInput input;
    input.duration = listener.getVideoDuration();
    input.tempo = tempo;
    // The previous tempo and duration come from the project so the layout can compare them with
    // the new ones; the results are stored back for the next layout.
    input.previousTempo = manager.getTempo();
    input.previousDuration = manager.getDuration();
    input.freshLayout = freshLayout;
    input.reset = reset;
    input.rescale = rescale;

    const auto result = layoutSectionMarkers (manager.getProject().sections, input);
    manager.setTempo (result.tempo);
    manager.setDuration (result.duration);
    freshLayout = result.freshLayout;

    // Only a layout that dropped the fourth section changes the marker list, so only then are the
    // views rebuilt.
    if (result.removedFourthSection)
        listener.sectionsRebuilt();

    kernel.createMainSong (library, input.duration, manager.getTimeMarkerValues(), manager.getScore(), snapshot);

    if (package != nullptr)
        listener.tempoChanged (tempo);
}

void PlayerEditor::showCurrentPackageName()
{
    const auto* package = library.getCurrentPackage();
    listener.packageNameChanged (package != nullptr ? package->name : std::string());
}

void PlayerEditor::songDidRender (bool pushSnapshot)
{
    // A piece of length 0 (no video, as after New Project) clears the waveform rather than
    // leaving the piece before it on show.
    if (const auto* song = kernel.getMainSong())
        listener.waveformChanged (song->getLastChange());

    if (pushSnapshot)
        manager.snapshot();
}

void PlayerEditor::refreshSectionLater (const TimeMarker* marker)
{
    // The marker is captured as a pointer and looked up again when the message runs, since an undo
    // or removal may have replaced it meanwhile.
    postToMessageThread (juce::WeakReference<PlayerEditor> (this),
                         [marker] (PlayerEditor& editor)
                         {
                             if (editor.manager.indexOfSection (marker) >= 0)
                                 editor.listener.sectionChanged (marker);
                         });
}

void PlayerEditor::refreshAllSectionsLater()
{
    postToMessageThread (juce::WeakReference<PlayerEditor> (this),
                         [] (PlayerEditor& editor)
                         {
                             editor.listener.allSectionsChanged();
                         });
}

} // namespace orlavo
