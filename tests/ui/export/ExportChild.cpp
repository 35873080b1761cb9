// A video export as the application runs it, in a process of its own that the tests end with a
// signal:
//   orlavo_export_child FFMPEG VIDEO TARGET
// Exports a 3-second piece of the first demo universe under VIDEO to TARGET through FFMPEG and
// runs the message loop meanwhile. Exits with the outcome once the export ends by itself (0 for
// success, 1 for failure), 2 on bad arguments, 3 when the export cannot start.
#include "ui/export/Exporter.h"

#include "model/SectionLayout.h"
#include "platform/ProcessRunner.h"
#include "support/DemoLibrary.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    using namespace orlavo;

    if (argc != 4)
        return 2;

    // As the application does at its start.
    endChildrenOnTerminationSignals();

    const juce::ScopedJuceInitialiser_GUI juce;
    test::DemoLibrary demo { juce::File (ORLAVO_DEMO_UNIVERSES_DIR) };
    SectionSettingsManager manager { &demo.library };
    AudioKernel kernel;

    const double seconds = 3.0;
    const auto& package = *demo.library.getCurrentPackage();
    manager.setPackageId (package.id);
    SectionLayoutInput input;
    input.duration = seconds;
    input.tempo = package.tempo;
    input.freshLayout = true;
    input.reset = true;
    layoutSectionMarkers (manager.getProject().sections, input);
    manager.setDuration (seconds);
    manager.setVideoUrl (juce::URL (juce::File (juce::CharPointer_UTF8 (argv[2]))));
    kernel.createMainSong (demo.library, seconds, manager.getTimeMarkerValues(), manager.getScore(), false);

    Exporter exporter (kernel, manager, nullptr);
    exporter.setFfmpeg (juce::File (juce::CharPointer_UTF8 (argv[1])));
    int outcome = 3;
    const auto started = exporter.start (ExportKind::video, juce::File (juce::CharPointer_UTF8 (argv[3])), [&outcome] (const Exporter::Outcome& ended)
                                         {
                                             outcome = ended.ok ? 0 : 1;
                                             juce::MessageManager::getInstance()->stopDispatchLoop();
                                         });

    if (! started)
        return 3;

    juce::MessageManager::getInstance()->runDispatchLoop();
    return outcome;
}
