// ui4-: the pop-ups and the cloud buttons as the application draws them, each on the window's
// dark background: the cloud with one button selected and one under the pointer, section settings
// for a normal and a "Sonic Logo" section, the audio-universe selector with 40 universes
// unfiltered and filtered, the export and the remove-section pop-ups.

#include "SnapshotSheet.h"

#include "model/Palette.h"
#include "model/TimeMarker.h"
#include "tools/common/DemoUniverseNames.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/popups/AudioTrackSelectorPopUp.h"
#include "ui/popups/CloudButtonGroup.h"
#include "ui/popups/ExportPopUp.h"
#include "ui/popups/ExportProgressPopUp.h"
#include "ui/popups/RemoveSectionPopUp.h"
#include "ui/popups/SectionSettingsPopUp.h"

#include "support/ComponentTesting.h"

namespace orlavo::snapshots
{

namespace
{
// The component painted over the window background with a margin around it, as it shows in
// its call-out box.
void writeOnBackground (juce::Component& component, const juce::String& name)
{
    constexpr int margin = 16;
    juce::Image image (juce::Image::ARGB, component.getWidth() + 2 * margin, component.getHeight() + 2 * margin, true);
    juce::Graphics g (image);
    g.fillAll (windowBackgroundColour);
    g.drawImageAt (component.createComponentSnapshot (component.getLocalBounds()), margin, margin);
    write (image, name);
}

std::vector<Package> demoPackages (int count)
{
    std::vector<Package> packages;

    for (const auto& name : demoUniverseNames (count))
    {
        Package package;
        package.id = static_cast<int32_t> (packages.size());
        package.name = name.toStdString();
        packages.push_back (package);
    }

    return packages;
}
} // namespace

void writePopUpSnapshots()
{
    // As in the application, every control without a look-and-feel of its own uses this one.
    CustomLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    {
        CloudButtonGroup group (demoUniverseNames (9), 2);
        group.setSize (632, 200);
        group.setSize (632, group.getContentHeight());
        orlavo::test::TestMouse mouse (group); // the pointer over one idle button: full colour
        mouse.move (group.getButton (7)->getBounds().getCentre().toFloat());
        writeOnBackground (group, "ui4-cloud-buttons");
    }

    const struct
    {
        ScorePartType type;
        bool usesTheme;
        const char* name;
    } sections[] = {
        { buildUpType, true, "ui4-section-settings" },
        { sonicLogoType, false, "ui4-section-settings-sonic-logo" },
    };

    for (const auto& section : sections)
    {
        TimeMarker marker;
        marker.type = section.type;
        marker.usesTheme = section.usesTheme;
        SectionSettingsPopUp popUp (&marker);
        popUp.setSize (300, 248);
        writeOnBackground (popUp, section.name);
    }

    {
        auto packages = demoPackages (40);
        AudioTrackSelectorPopUp popUp (&packages, &packages[5]);
        popUp.setSize (720, 590);
        writeOnBackground (popUp, "ui4-selector-40");

        popUp.getSearchField().setText ("mid", false);
        popUp.resized();
        writeOnBackground (popUp, "ui4-selector-40-filtered");
    }

    {
        ExportPopUp popUp;
        popUp.setSize (300, 104);
        writeOnBackground (popUp, "ui4-export");
    }

    {
        RemoveSectionPopUp popUp;
        popUp.setSize (300, 104);
        writeOnBackground (popUp, "ui4-remove-section");
    }

    // A running export: 40 % of its WAV written, then ffmpeg at work (no share known).
    for (const auto progress : { 0.4, -1.0 })
    {
        ExportProgressPopUp popUp (progress < 0.0 ? "Exporting video" : "Exporting audio", [progress]
                                   {
                                       return progress;
                                   });
        popUp.setSize (300, 104);
        writeOnBackground (popUp, progress < 0.0 ? "ui4-export-progress-ffmpeg" : "ui4-export-progress");
    }

    // An open of a large project: its file being read, then its last step, which nothing stops.
    for (const bool finishing : { false, true })
    {
        ExportProgressPopUp popUp (finishing ? "Finishing opening Spot.olvp" : "Opening Spot.olvp", []
                                   {
                                       return -1.0;
                                   });

        if (finishing)
            popUp.hideCancel();

        popUp.setSize (300, 104);
        writeOnBackground (popUp, finishing ? "ui4-open-progress-finishing" : "ui4-open-progress");
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

} // namespace orlavo::snapshots
