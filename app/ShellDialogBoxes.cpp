/*
 * Shows the shell's message boxes and file choosers through the framework's asynchronous calls,
 * and hands each answer to the caller's callback. Each callback captures a WeakReference to this
 * object and does nothing once the object is gone. The choosers are held as members so they live
 * while they are open. The open chooser is built once and reused; the save chooser is built anew
 * for each save.
 */
#include "app/ShellDialogBoxes.h"

#include "app/ProjectController.h"
#include "app/ProjectNames.h"

namespace orlavo
{

namespace
{
juce::String projectPattern()
{
    // Gives "*.olvp", so the choosers list only current project files, not the older extension.
    return juce::String ("*.") + projectExtension;
}
} // namespace

ShellDialogBoxes::ShellDialogBoxes (juce::Component& ownerToUse)
    : owner (ownerToUse)
{
}

ShellDialogBoxes::~ShellDialogBoxes() = default;

void ShellDialogBoxes::dismissOpenBoxes()
{
    // Asking without creating means no manager is made just to find nothing open.
    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        modal->cancelAllModalComponents();
}

void ShellDialogBoxes::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK")
                                      .withAssociatedComponent (&owner),
                                  nullptr);
}

void ShellDialogBoxes::showCouldNotLoad()
{
    showWarning (couldNotLoadTitle, couldNotLoadText);
}

void ShellDialogBoxes::showSaveFailed (const juce::File& target)
{
    // A default File stands for a target with no name.
    const auto where = target == juce::File() ? juce::String ("this file") : target.getFullPathName();
    showWarning (saveFailedTitle, "The project could not be written to " + where + ". Check that the folder can be written to and that the disk is not full.");
}

void ShellDialogBoxes::showTooLargeToSave (const juce::File& target, const juce::String& reason)
{
    showWarning (saveFailedTitle, tooLargeToSaveMessage (target, reason));
}

void ShellDialogBoxes::showMissingVideo (std::function<void (bool)> answer)
{
    askOrCancel (missingVideoTitle, missingVideoText, "Retrieve video", std::move (answer));
}

void ShellDialogBoxes::askToSaveChanges (std::function<void (int)> answer)
{
    // With three buttons the framework answers 1, 2 and 0 for the first, second and third.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ({})
                                      .withMessage (saveChangesText)
                                      .withButton ("Save")
                                      .withButton ("Don't Save")
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (&owner),
                                  [self = juce::WeakReference<ShellDialogBoxes> (this), answer = std::move (answer)] (int result)
                                  {
                                      // The number is passed on unchanged; the caller decides what
                                      // each button means.
                                      if (self != nullptr && answer)
                                          answer (result);
                                  });
}

void ShellDialogBoxes::askToReplace (const juce::File& existing, std::function<void (bool)> answer)
{
    // The framework's own words, as its chooser asks them for a name as it was typed.
    askOrCancel (replaceTitle,
                 "There's already a file called: " + existing.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
                 "Overwrite", std::move (answer));
}

void ShellDialogBoxes::askOrCancel (const juce::String& title, const juce::String& message, const juce::String& action,
                                    std::function<void (bool)> answer)
{
    // With two buttons the framework answers 1 for the first and 0 for the second or a dismissal.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton (action)
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (&owner),
                                  [self = juce::WeakReference<ShellDialogBoxes> (this), answer = std::move (answer)] (int result)
                                  {
                                      // Only the action's button gives true; Cancel and a
                                      // dismissed box both answer 0, so both give false.
                                      if (self != nullptr && answer)
                                          answer (result == 1);
                                  });
}

void ShellDialogBoxes::launch (std::unique_ptr<juce::FileChooser>& chooser, int flags, FileAnswer answer)
{
    // The chooser is a member passed by reference, so it outlives the asynchronous launch. The
    // callback holds only a weak reference to this object.
    chooser->launchAsync (flags, [self = juce::WeakReference<ShellDialogBoxes> (this), answer = std::move (answer)] (const juce::FileChooser& finished)
                          {
                              // When the user cancels, getResult gives a default File, and the
                              // caller receives that.
                              if (self != nullptr && answer)
                                  answer (finished.getResult());
                          });
}

void ShellDialogBoxes::chooseProjectToOpen (FileAnswer answer)
{
    // Built on the first Open and reused by each later one, with the folder given when it was
    // built.
    if (openChooser == nullptr)
        openChooser = std::make_unique<juce::FileChooser> ("Open Orlavo file...", projectChooserFolder(), projectPattern());

    launch (openChooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (answer));
}

void ShellDialogBoxes::chooseProjectToSave (const juce::File& proposed, FileAnswer answer)
{
    // A new chooser each time, starting at the proposed file; it does not ask before replacing
    // the file it shows.
    saveChooser = std::make_unique<juce::FileChooser> ("Save Orlavo file...", proposed, projectPattern());
    launch (saveChooser, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, std::move (answer));
}

void ShellDialogBoxes::chooseVideo (FileAnswer answer)
{
    // The video chooser takes its own callback. Wrapping the answer with the weak reference drops
    // it once this object is gone.
    videoChooser.chooseVideo ([self = juce::WeakReference<ShellDialogBoxes> (this), answer = std::move (answer)] (const juce::File& chosen)
                              {
                                  if (self != nullptr && answer)
                                      answer (chosen);
                              });
}

} // namespace orlavo
