// A process that crashes on purpose, for the crash handler's tests. Its log lands in the
// application-data folder named by XDG_CONFIG_HOME.
//   orlavo_crash_child segv | abort | overflow | signed-in-segv
//   orlavo_crash_child export FFMPEG VIDEO TARGET
// The export mode runs a video export of a 3-second piece of the first demo universe under VIDEO
// to TARGET through FFMPEG, as the application does, until a signal from outside ends it.
#include "app/CrashHandler.h"
#include "platform/ProcessRunner.h"
#include "ui/export/Exporter.h"

#include "ui/export/ExportWorld.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Recurses until the stack runs out; the volatile frame keeps it from becoming a loop.
int exhaustStack (int depth)
{
    volatile char frame[1024];
    frame[0] = (char) depth;

    if (depth < 0)
        return 0;

    return exhaustStack (depth + 1) + frame[0];
}

int exportUntilEnded (const char* ffmpeg, const char* video, const char* target)
{
    using namespace orlavo;

    // As the application does at its start.
    endChildrenOnTerminationSignals();

    const juce::ScopedJuceInitialiser_GUI juce;
    test::ExportWorld world (3.0);
    world.manager.setVideoUrl (juce::URL (juce::File (juce::CharPointer_UTF8 (video))));

    Exporter exporter (world.kernel, world.manager, nullptr);
    exporter.setFfmpeg (juce::File (juce::CharPointer_UTF8 (ffmpeg)));
    int outcome = 5;

    if (! exporter.start (ExportKind::video, juce::File (juce::CharPointer_UTF8 (target)), [&outcome] (const Exporter::Outcome& ended)
                          {
                              outcome = ended.ok ? 0 : 1;
                              juce::MessageManager::getInstance()->stopDispatchLoop();
                          }))
        return 5;

    juce::MessageManager::getInstance()->runDispatchLoop();
    return outcome;
}

[[noreturn]] void faultOnBadAddress()
{
    auto* volatile pointer = reinterpret_cast<int*> (std::uintptr_t { 16 });
    *pointer = 1;
    std::abort(); // not reached
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const auto* mode = argv[1];

    if (std::strncmp (mode, "signed-in-", 10) == 0)
    {
        // What a sign-in does: start the log (this run's file is reset to the header).
        orlavo::AppLogger::getInstance ([] (const juce::String&) {});
        mode += 10;
    }

    if (! orlavo::CrashHandler::install())
        return 3;

    if (std::strcmp (mode, "segv") == 0)
        faultOnBadAddress();

    if (std::strcmp (mode, "abort") == 0)
        std::abort();

    if (std::strcmp (mode, "overflow") == 0)
        return exhaustStack (argc);

    if (std::strcmp (mode, "export") == 0 && argc == 5)
        return exportUntilEnded (argv[2], argv[3], argv[4]);

    return 4;
}
