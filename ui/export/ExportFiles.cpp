#include "ui/export/ExportFiles.h"

#include "platform/AppDataFolder.h"
#include "ui/export/ExportRules.h"

#include <cstdio>

namespace orlavo
{

juce::File defaultExportJournal()
{
    return getAppDataFolder().getChildFile ("export-temporaries");
}

void removeStaleExportTemporaries (const juce::File& journal, const std::atomic<bool>* stop)
{
    removeStaleTemporaries (
        journal, [] (const juce::String& name)
        {
            return isTemporaryExportName (name) || isTemporaryWavName (name);
        },
        stop);
}

bool replaceTarget (const juce::File& temporary, const juce::File& target)
{
    // rename replaces a file atomically and refuses a folder (EISDIR), where deleting first would
    // remove an empty folder and could lose the old file.
    return std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

} // namespace orlavo
