#pragma once

#include "app/ShellDialogs.h"
#include "ui/pages/VideoFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orlavo
{

// The shell's boxes and choosers as the user sees them: the framework's asynchronous message
// boxes (warning kind, placed over the owner component) and file choosers. An answer that arrives
// once this object is gone is dropped. Message thread.
class ShellDialogBoxes final : public ShellDialogs
{
public:
    // The boxes are placed over owner, which must outlive this object.
    explicit ShellDialogBoxes (juce::Component& owner);
    ~ShellDialogBoxes() override;

    void showCouldNotLoad() override;
    void showSaveFailed (const juce::File& target) override;
    void showTooLargeToSave (const juce::File& target, const juce::String& reason) override;
    void showMissingVideo (std::function<void (bool)> answer) override;
    void askToSaveChanges (std::function<void (int)> answer) override;
    void askToReplace (const juce::File& existing, std::function<void (bool)> answer) override;
    void chooseProjectToOpen (FileAnswer answer) override;
    void chooseProjectToSave (const juce::File& proposed, FileAnswer answer) override;
    void chooseVideo (FileAnswer answer) override;

    // Closes any box that is open, as if it had been dismissed.
    static void dismissOpenBoxes();

    static constexpr const char* couldNotLoadTitle = "Couldn't load the file!";
    static constexpr const char* couldNotLoadText = "The file may be corrupted or doesn't exist anymore.";
    static constexpr const char* saveFailedTitle = "Couldn't save the file!";
    static constexpr const char* missingVideoTitle = "Missing video URL.";
    static constexpr const char* missingVideoText = "We couldn't find the video.";
    static constexpr const char* saveChangesText = "Save changes before closing?";
    static constexpr const char* replaceTitle = "File already exists";

private:
    // A warning box with the single button "OK".
    void showWarning (const juce::String& title, const juce::String& message);

    // A warning box with the action's button and Cancel: answer (true) for the action, false for
    // Cancel or a dismissed box.
    void askOrCancel (const juce::String& title, const juce::String& message, const juce::String& action,
                      std::function<void (bool)> answer);
    void launch (std::unique_ptr<juce::FileChooser>& chooser, int flags, FileAnswer answer);

    juce::Component& owner;
    std::unique_ptr<juce::FileChooser> openChooser;
    std::unique_ptr<juce::FileChooser> saveChooser;
    SystemVideoFileChooser videoChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ShellDialogBoxes)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShellDialogBoxes)
};

} // namespace orlavo
