#pragma once

#include "ui/export/ExportRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orlavo
{

// Asks the user where an export goes. The player page holds one; tests hand it a chooser that
// answers without a dialog.
class ExportFileChooser
{
public:
    using Completion = std::function<void (const juce::File& chosen)>;

    virtual ~ExportFileChooser() = default;

    // Message thread. Asks for a file to write, proposing suggested; done runs later on the
    // message thread with the file as chosen (juce::File() when cancelled), never once the chooser
    // is gone.
    virtual void chooseExportFile (ExportKind kind, const juce::File& suggested, Completion done) = 0;

    // Message thread. Asks whether the existing file may be replaced; answer runs later on the
    // message thread with true for yes, never once the chooser is gone.
    virtual void askToReplace (const juce::File& existing, std::function<void (bool replace)> answer) = 0;
};

// The framework's save dialogs, titled "Export audio" and "Export video", with their filters and a
// warning before overwriting the name as typed. Each export replaces the dialog of its kind. The
// question about replacing is the framework's own overwrite question, in a box of the warning
// kind.
class SystemExportFileChooser final : public ExportFileChooser
{
public:
    SystemExportFileChooser() = default;

    void chooseExportFile (ExportKind kind, const juce::File& suggested, Completion done) override;
    void askToReplace (const juce::File& existing, std::function<void (bool replace)> answer) override;

private:
    std::unique_ptr<juce::FileChooser> audioExportChooser;
    std::unique_ptr<juce::FileChooser> videoExportChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SystemExportFileChooser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemExportFileChooser)
};

} // namespace orlavo
