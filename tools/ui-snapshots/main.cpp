// Writes a PNG of every component a user sees into the build tree's snapshots/ folder, for
// review. Run through scripts/snapshots. Each area of the editor has one source file here with
// one function that writes its PNGs (named after the area's prefix: ui1- look-and-feels and
// resources, ui2- timeline, ui3- video player, ui4- pop-ups, ui5- pages, ui6- player page).
#include "SnapshotSheet.h"

#include "support/Snapshots.h"
#include "support/WindowManagerAtoms.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace orlavo::snapshots
{
void writeLookAndFeelSnapshots();
void writeTimelineSnapshots();
void writeVideoPlayerSnapshots();
void writePopUpSnapshots();
void writePagesSnapshots();
void writePlayerPageSnapshots();
} // namespace orlavo::snapshots

int main()
{
    orlavo::test::makeWindowManagerAtomsExist();
    juce::ScopedJuceInitialiser_GUI juce;

    const std::initializer_list<void (*)()> areas {
        orlavo::snapshots::writeLookAndFeelSnapshots,
        orlavo::snapshots::writeTimelineSnapshots,
        orlavo::snapshots::writeVideoPlayerSnapshots,
        orlavo::snapshots::writePopUpSnapshots,
        orlavo::snapshots::writePagesSnapshots,
        orlavo::snapshots::writePlayerPageSnapshots,
    };

    for (auto* writeArea : areas)
        writeArea();

    std::cout << "snapshots in " << orlavo::test::snapshotFolder().getFullPathName() << std::endl;
    return orlavo::snapshots::failures() == 0 ? 0 : 1;
}
