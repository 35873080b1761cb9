#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace orlavo
{

// The boxes and file choosers of project open, save and new. The application shows the
// framework's asynchronous boxes and choosers; tests answer from a script. Every answer arrives
// later, on the message thread, and never after the dialogs object is gone. Message thread.
class ShellDialogs
{
public:
    using FileAnswer = std::function<void (const juce::File& chosen)>; // juce::File() when cancelled

    // Answers of the unsaved-changes question.
    enum SaveChangesAnswer
    {
        cancelAnswer = 0,
        saveAnswer = 1,
        dontSaveAnswer = 2
    };

    virtual ~ShellDialogs() = default;

    // "Couldn't load the file!": the project file could not be read.
    virtual void showCouldNotLoad() = 0;

    // "Couldn't save the file!": the project could not be written to that file.
    virtual void showSaveFailed (const juce::File& target) = 0;

    // "Couldn't save the file!": the project holds more than a file that opens again can carry,
    // for the reason given (the bound it passes); nothing was written and the target is as it was.
    virtual void showTooLargeToSave (const juce::File& target, const juce::String& reason) = 0;

    // "Missing video URL.": retrieve is true for "Retrieve video", false for "Cancel".
    virtual void showMissingVideo (std::function<void (bool retrieve)> answer) = 0;

    // "Save changes before closing?" with "Save", "Don't Save" and "Cancel"; a dismissed box
    // answers cancelAnswer.
    virtual void askToSaveChanges (std::function<void (int answer)> answer) = 0;

    // "File already exists" for a file the user did not see in the chooser: replace is true for
    // "Overwrite", false for "Cancel" (or a dismissed box).
    virtual void askToReplace (const juce::File& existing, std::function<void (bool replace)> answer) = 0;

    virtual void chooseProjectToOpen (FileAnswer answer) = 0;
    virtual void chooseProjectToSave (const juce::File& proposed, FileAnswer answer) = 0;
    virtual void chooseVideo (FileAnswer answer) = 0;
};

} // namespace orlavo
