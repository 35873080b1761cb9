#include "ui/export/ExportFileChooser.h"

namespace orlavo
{

void SystemExportFileChooser::chooseExportFile (ExportKind kind, const juce::File& suggested, Completion done)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto& texts = exportTexts (kind);
    auto& chooser = kind == ExportKind::audio ? audioExportChooser : videoExportChooser;
    chooser = std::make_unique<juce::FileChooser> (texts.dialogTitle, suggested, texts.filter);

    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;
    juce::WeakReference<SystemExportFileChooser> self (this);

    chooser->launchAsync (flags, [self, kind, done = std::move (done)] (const juce::FileChooser& finished)
                          {
                              if (self.get() == nullptr || ! done)
                                  return;

                              const auto chosen = finished.getResult();
                              done (chosen == juce::File() ? chosen : withExportExtension (chosen, kind));
                          });
}

} // namespace orlavo
