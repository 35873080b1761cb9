#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace orlavo
{

// The folder that holds the settings file, the log and the asset folder: "Orlavo" in the user's
// application-data folder, $XDG_CONFIG_HOME when that names an absolute path, else ~/.config on
// Linux. When the system names no such folder, the temporary folder stands in so that the
// application still runs. Any thread.
inline juce::File getAppDataFolder()
{
    juce::File base;

    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"); configHome != nullptr && configHome[0] == '/')
        base = juce::File (juce::String::fromUTF8 (configHome));
    else
        base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (base == juce::File())
        base = juce::File::getSpecialLocation (juce::File::tempDirectory);

    return base.getChildFile ("Orlavo");
}

} // namespace orlavo
