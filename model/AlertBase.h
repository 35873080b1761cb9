#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace orlavo
{

// The kind of a data problem reported while reading the asset catalogue; it picks the title of
// the box that shows the report.
using AlertType = int32_t;

enum AlertTypes : AlertType
{
    unknownSampleTypeAlert = 0,
    unreferencedAudioFileAlert = 1,
    jsonErrorAlert = 2
};

// "Unknow Sample Type", "Unreferenced Audio File", "Json Error"; the empty text for any other kind.
std::string alertTitle (AlertType kind);

// Where readers send data problems instead of failing. The base reports into the void, so a
// reader given a bare AlertBase stays silent. Lives in the model so that the catalogue readers
// need nothing from the layers above; the backend provides the implementation that shows boxes.
class AlertBase
{
public:
    AlertBase() = default;
    virtual ~AlertBase() = default;

    // May be called on any thread; must return at once.
    virtual void show (AlertType kind, const std::string& message);

    // A line for the diagnostic output that opens no box: for what a reader mended by itself
    // and the user need not act on. The line carries no newline. Any thread; returns at once.
    virtual void writeDiagnosticLine (const std::string& line);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertBase)
};

} // namespace orlavo
