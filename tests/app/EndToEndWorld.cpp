/*
 * Sets up the world the end-to-end tests run in. The constructor makes a temporary work folder,
 * renders a 24-second test clip into it with ffmpeg, and then starts the local backend with a
 * fresh password, along with a client on its address. The destructor removes the folder again.
 * makeOptions hands the scripted dialogs and the shared fakes to the window options.
 * writeEndToEndStep saves a PNG of a component under a step name.
 */
#include "EndToEndWorld.h"

#include "TestWindowOptions.h"
#include "platform/ProcessRunner.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace orlavo::test
{

EndToEndWorld::EndToEndWorld()
    : work (juce::File::createTempFile ("e2e")),
      clip (work.getChildFile ("Clips/spot.mp4")),
      password ("e2e-" + juce::Uuid().toString().substring (0, 12).toStdString())
{
    EXPECT_TRUE (work.createDirectory());
    EXPECT_TRUE (clip.getParentDirectory().createDirectory());
    const auto made = runFfmpeg ({ "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=24", "-f", "lavfi", "-i",
                                   "sine=frequency=330:duration=24", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                   "-shortest", clip.getFullPathName().toStdString() });
    EXPECT_TRUE (made.succeeded()) << made.describe() << made.output;

    backend = std::make_unique<LocalBackendProcess> (std::vector<std::string> { "--user", email + ":" + password, "--data", ORLAVO_DEMO_UNIVERSES_DIR });
    client = std::make_unique<BackendClient> (backend->baseAddress());
    // The raw pointer is kept before makeOptions moves the unique_ptr into the options, so tests
    // can still script the dialogs once the window owns them.
    dialogs = scriptedDialogs.get();
}

EndToEndWorld::~EndToEndWorld()
{
    work.deleteRecursively();
}

MainComponent::Options EndToEndWorld::makeOptions()
{
    return testWindowOptions (work, *client, device, alerts, std::move (scriptedDialogs), [this]
                              {
                                  quitAsked = true;
                              });
}

void writeEndToEndStep (juce::Component& component, const juce::String& name)
{
    const juce::File folder (ORLAVO_E2E_FOLDER);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    const auto image = renderComponent (component);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out)) << name;
}

} // namespace orlavo::test
