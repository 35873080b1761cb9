#pragma once

#include "engine/AudioKernelDelegate.h"
#include "model/Package.h"
#include "model/SectionTemplate.h"
#include "model/TimeMarker.h"
#include "ui/export/ExportFileChooser.h"
#include "ui/export/Exporter.h"
#include "ui/pages/Page.h"
#include "ui/player/BlackOverlay.h"
#include "ui/player/PlayerEditor.h"
#include "ui/player/PlayerEditorListener.h"
#include "ui/player/PlayerPageDelegate.h"
#include "ui/player/VideoPlayerComponent.h"
#include "ui/player/VideoPlayerComponentDelegate.h"
#include "ui/popups/ExportProgressPopUp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orlavo
{

class AlertPresenter;
class AssetManager;
class AudioKernel;
class BackendClient;
class PopUpBase;
class SectionSettingsManager;
class SectionView;

// The editing page: the video player with the timeline, and the dimming overlay behind the
// audio-universe selector. Section actions from the timeline, the player's buttons and the
// kernel's render notices end here; the edits themselves run in the page's PlayerEditor and the
// exports in its Exporter, so that both work without a window.
//
// Pop-ups live in a call-out box placed in the page's top-level component, which owns and
// deletes them; the page keeps a pointer to the open box and dismisses it before it dies.
// Every deferred callback (choosers, posted refreshes, pop-up callables) checks that the page is
// still there.
//
// None of the given objects is owned; all must outlive the page. Message thread only.
class PlayerPage final : public Page,
                         public VideoPlayerComponentDelegate,
                         public AudioKernelDelegate,
                         private PlayerEditorListener
{
public:
    PlayerPage (PlayerPageDelegate* delegate, AssetManager* assetManager, AudioKernel* audioKernel,
                SectionSettingsManager* sectionSettingsManager, BackendClient* backendClient, AlertPresenter& alerts);
    ~PlayerPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    virtual void reshuffleSection (TimeMarker* marker);
    virtual void setUsesTheme (bool on, TimeMarker* marker);
    virtual void setSectionType (ScorePartType type, TimeMarker* marker);
    virtual void previewPackage (Package* package);
    virtual void choosePackage (Package* package);

    // What the application calls after onboarding, undo, redo, New Project and Open. loadVideo
    // loads the project's own video: the video on show before ends whatever the load does, and
    // one that cannot be played leaves the page without a video (the placeholder, a timeline of
    // no length, a piece of no length), the project's sections kept.
    void showCurrentPackageName();
    void loadVideo (bool keepSections, bool snapshot);
    bool isVideoLoaded() const;
    void pausePlayback();
    void layoutSections (bool reset, bool rescale, bool snapshot);
    void setFreshLayout (bool shouldLayoutFresh) { editor.setFreshLayout (shouldLayoutFresh); }
    bool isFreshLayout() const noexcept { return editor.isFreshLayout(); }

    // The export dialogs (nothing without a video, or while an export runs). A name chosen
    // without an extension gets the kind's; when a file of that final name exists, the user is
    // asked first, since the dialog asked only about the name as typed.
    void chooseAudioExportFile();
    void chooseVideoExportFile();

    // Starts an export to the target as it is, unless one runs. Its progress shows over the
    // dimmed page with a "Cancel" until the export ends and its result box is shown.
    void exportAudio (const juce::File& target);
    void exportVideo (const juce::File& target);

    // Ends the running export, if any, and hides its progress: no result box follows, and the
    // target is as it was (see Exporter::cancel).
    void cancelExport();
    bool isExporting() const noexcept { return exporter.isRunning(); }
    ExportProgressPopUp* getExportProgress() const noexcept { return exportProgress.get(); }

    // An open that reads a large file: its card (the export's, titled for the open, with a bar
    // whose progress is not known) over the dimmed page until hideOpenProgress. "Cancel" calls
    // cancel one message later. Shown again, the card takes the new title and cancel. Without a
    // cancel the card offers no "Cancel", and it is drawn at once where the window system lets
    // it: the step that follows holds the message thread.
    void showOpenProgress (const juce::String& title, std::function<void()> cancel);
    void hideOpenProgress();
    ExportProgressPopUp* getOpenProgress() const noexcept { return openProgress.get(); }

    // Closes the open pop-up, if any.
    void closePopUp();
    juce::CallOutBox* getOpenCallOut() const noexcept { return openCallOut.getComponent(); }

    // VideoPlayerComponentDelegate
    void importVideoClicked() override;
    void audioUniverseClicked() override;
    void exportClicked() override;
    void saveClicked() override;
    void playStateChanged (bool playing, float seconds) override;
    void removeSectionClicked (SectionView* view) override;
    void sectionsMoved() override;
    void sectionAdded() override;
    void stopPreview() override;
    void sectionClicked (SectionView* view) override;

    // AudioKernelDelegate
    void songDidRender (bool pushSnapshot) override;

    // Seams: where exports go, and how their result is shown (an information or warning box).
    void setExportFileChooser (std::unique_ptr<ExportFileChooser> chooser);
    std::function<void (bool ok, const juce::String& message)> showExportResult;

    VideoPlayerComponent& getVideoPlayer() noexcept { return *videoPlayer; }
    BlackOverlay& getBlackOverlay() noexcept { return *blackOverlay; }
    PlayerEditor& getEditor() noexcept { return editor; }
    Exporter& getExporter() noexcept { return exporter; }

private:
    // PlayerEditorListener
    void pauseVideo() override;
    double getVideoDuration() override;
    void packageNameChanged (const std::string& name) override;
    void sectionsRebuilt() override;
    void sectionChanged (const TimeMarker* marker) override;
    void allSectionsChanged() override;
    void tempoChanged (double tempo) override;
    void waveformChanged (const TrackChange& change) override;

    void launchPopUp (std::unique_ptr<PopUpBase> popUp, juce::Component& anchor, int height);
    void removeSection (TimeMarker* marker);
    void loadVideoFrom (const juce::URL& url, bool keepSections, bool snapshot, bool adoptUrl);
    void chooseExportFile (ExportKind kind);
    void startExport (ExportKind kind, const juce::File& target);
    void hideExportProgress();
    void showProgressCard (ExportProgressPopUp& card);

    // The area of a component of this page in the coordinates of the box's parent.
    juce::Rectangle<int> boxArea (juce::Component& component);
    juce::Component& boxParent();

    // Where the audio-universe selector's box goes, in the coordinates of the box's parent.
    juce::Rectangle<int> selectorArea();

    PlayerPageDelegate* playerPageDelegate = nullptr;
    SectionSettingsManager* sectionSettingsManager = nullptr;
    std::unique_ptr<ExportFileChooser> exportChooser;
    std::unique_ptr<VideoPlayerComponent> videoPlayer;
    std::unique_ptr<BlackOverlay> blackOverlay;
    std::unique_ptr<BlackOverlay> exportOverlay; // dims the page and takes its clicks while an export or an open runs
    std::unique_ptr<ExportProgressPopUp> exportProgress;
    std::unique_ptr<ExportProgressPopUp> openProgress;
    BackendClient* backendClient = nullptr;
    juce::Component::SafePointer<juce::CallOutBox> openCallOut;
    uint32_t popUpToken = 0; // counts the pop-ups launched, so a late close finds whether it is still the open one
    PlayerEditor editor;
    Exporter exporter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerPage)
};

} // namespace orlavo
