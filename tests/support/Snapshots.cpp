/*
 * Writes PNG snapshots into a folder fixed at build time, rendering a component first where
 * needed. It writes through a temporary file, so a half-written PNG never replaces an older one.
 */
#include "support/Snapshots.h"

#include "support/ComponentTesting.h"

namespace orlavo::test
{

juce::File snapshotFolder()
{
    const juce::File folder (ORLAVO_SNAPSHOT_FOLDER);
    folder.createDirectory();
    return folder;
}

bool writeSnapshot (juce::Component& component, const juce::String& name)
{
    return writeSnapshot (renderComponent (component), name);
}

bool writeSnapshot (const juce::Image& image, const juce::String& name)
{
    // Names with a slash or backslash are refused so that the file stays inside the snapshot
    // folder.
    if (! image.isValid() || name.isEmpty() || name.containsAnyOf ("/\\"))
        return false;

    // ".png" is added only when missing, so "page" becomes "page.png" and "page.PNG" stays as it
    // is.
    const auto file = snapshotFolder().getChildFile (name.endsWithIgnoreCase (".png") ? name : name + ".png");
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            return false;

        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace orlavo::test
