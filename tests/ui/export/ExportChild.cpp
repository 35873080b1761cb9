// A video export as the application runs it, in a process of its own that the tests end with a
// signal:
//   orlavo_export_child FFMPEG VIDEO TARGET
// Exports a 3-second piece of the first demo universe under VIDEO to TARGET through FFMPEG and
// runs the message loop meanwhile. Exits with the outcome once the export ends by itself (0 for
// success, 1 for failure), 2 on bad arguments, 3 when the export cannot start.
#include "ui/export/Exporter.h"

#include "platform/ProcessRunner.h"

#include "ExportWorld.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    using namespace orlavo;

    if (argc != 4)
        return 2;

    // As the application does at its start.
    endChildrenOnTerminationSignals();

    const juce::ScopedJuceInitialiser_GUI juce;
    test::ExportWorld world (3.0);
    world.manager.setVideoUrl (juce::URL (juce::File (juce::CharPointer_UTF8 (argv[2]))));

    Exporter exporter (world.kernel, world.manager, nullptr);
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
