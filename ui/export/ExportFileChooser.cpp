/*
 * Shows the framework's asynchronous save dialog and warning box. Each dialog is kept in the
 * member for its kind, and results are passed on only while this chooser still exists.
 */
#include "ui/export/ExportFileChooser.h"

namespace orlavo
{

void SystemExportFileChooser::chooseExportFile (ExportKind kind, const juce::File& suggested, Completion done)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto& texts = exportTexts (kind);
    // Audio and video keep separate dialogs, so starting one kind leaves a dialog of the other
    // kind untouched.
    auto& chooser = kind == ExportKind::audio ? audioExportChooser : videoExportChooser;
    // Kept in a member because launchAsync needs the chooser alive until the dialog finishes; a
    // new request of the same kind replaces the earlier one.
    chooser = std::make_unique<juce::FileChooser> (texts.dialogTitle, suggested, texts.filter);

    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;
    // The callbacks capture a weak reference instead of this, so they can tell whether the chooser
    // was destroyed before the user answered.
    juce::WeakReference<SystemExportFileChooser> self (this);

    chooser->launchAsync (flags, [self, done = std::move (done)] (const juce::FileChooser& finished)
                          {
                              if (self.get() != nullptr && done)
                                  done (finished.getResult());
                          });
}

void SystemExportFileChooser::askToReplace (const juce::File& existing, std::function<void (bool replace)> answer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::WeakReference<SystemExportFileChooser> self (this);

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (TRANS ("File already exists"))
                                      .withMessage (replaceQuestion (existing))
                                      .withButton (TRANS ("Overwrite"))
                                      .withButton (TRANS ("Cancel")),
                                  [self, answer = std::move (answer)] (int button)
                                  {
                                      // 1 is the first button; 0 the last one, or the box closed otherwise.
                                      if (self.get() != nullptr && answer)
                                          answer (button == 1);
                                  });
}

} // namespace orlavo
