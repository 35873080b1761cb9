#pragma once

#include "engine/AudioKernel.h"
#include "engine/AudioKernelDelegate.h"
#include "model/AssetLibrary.h"
#include "model/Package.h"
#include "model/Score.h"
#include "model/SectionSettingsManager.h"
#include "model/TimeMarker.h"
#include "ui/player/PlayerEditorListener.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace orlavo
{

// The edits of the player page, without a window: each one runs markers → project → engine →
// render notice → undo snapshot, and tells its listener which views must follow. The page owns
// one and forwards its section actions, its universe choices and the kernel's render notices.
//
// Sections are passed by identity (pointers into the current project's list). Every operation
// looks its marker up first and does nothing when the marker is gone (an undo, redo, open or
// removal replaced or deleted it), so a stale view or pop-up can never reach another section.
//
// Undo history: a render that follows an edit pushes exactly one copy of the project; an edit
// that changes nothing (the same value, the current universe, a marker that is gone, a "+" that
// splits nothing, a reshuffle that draws what the section held) renders nothing and pushes
// nothing; a preview pushes nothing.
//
// None of the references is owned; all must outlive the editor. Message thread only (renders
// run there too, and the refreshes are posted there).
class PlayerEditor final : public AudioKernelDelegate
{
public:
    PlayerEditor (SectionSettingsManager& manager, AudioKernel& kernel, AssetLibrary& library,
                  PlayerEditorListener& listener);
    ~PlayerEditor() override;

    // Stops the main piece, then pauses the video where it is.
    void pause();

    // Refills the marker's section with other samples and renders (one snapshot); nothing is
    // rendered or recorded when the refill draws what the section held.
    void reshuffleSection (const TimeMarker* marker);

    // Switches the section's brand melody; nothing when it already has that value.
    void setUsesTheme (bool on, const TimeMarker* marker);

    // Changes the section's type (0 to 5; anything else is ignored); nothing when it already has
    // that type. Every section gets new candidates, this one is refilled, one render follows.
    void setSectionType (int type, const TimeMarker* marker);

    // Removes the marker's section. False (and nothing happens) when the marker is gone or the
    // project keeps fewer than 3 sections.
    bool removeSection (const TimeMarker* marker);

    // After the timeline moved section starts: sorts the markers and renders.
    void sectionsMoved();

    // After a section was added (or removed): renders and gives the timeline the tempo again.
    void sectionAdded();

    // Plays 32 beats of the universe's climax with its brand melody; the universe being previewed
    // stops instead. Nothing for a null package or one without a usable tempo.
    void previewPackage (const Package* package);
    void stopPreview();
    const Package* getPreviewedPackage() const noexcept { return previewedPackage; }

    // Makes the universe current and arranges the piece afresh for it, keeping the sections'
    // times in seconds. Nothing for a null package or the current one.
    void choosePackage (Package* package);

    // Fits the markers to the video and the current tempo, then makes and renders a new main
    // piece (snapshot decides whether its render records the project).
    void layoutSections (bool reset, bool rescale, bool snapshot);

    // The media selector shows the current universe's name ("" without one).
    void showCurrentPackageName();

    // True until the first layout over a video; New Project sets it again.
    bool isFreshLayout() const noexcept { return freshLayout; }
    void setFreshLayout (bool shouldLayoutFresh) noexcept { freshLayout = shouldLayoutFresh; }

    // AudioKernelDelegate: shows the main piece's waveform (none for a piece of length 0) and,
    // when asked, records the project.
    void songDidRender (bool pushSnapshot) override;

    // The preview's arrangement (for tests and the debug view).
    const Score& getPreviewScore() const noexcept { return previewScore; }

private:
    // Posted: re-finds the marker and asks for its view again (nothing when it has gone).
    void refreshSectionLater (const TimeMarker* marker);
    void refreshAllSectionsLater();

    SectionSettingsManager& manager;
    AudioKernel& kernel;
    AssetLibrary& library;
    PlayerEditorListener& listener;

    std::vector<TimeMarker> previewMarkers;
    Score previewScore;
    const Package* previewedPackage = nullptr;
    bool freshLayout = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PlayerEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerEditor)
};

} // namespace orlavo
