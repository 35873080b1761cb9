/*
 * The player page lays the video player, a dimming overlay for the universe selector, an export
 * overlay and up to two progress cards over one another, and turns clicks into calls on its
 * PlayerEditor and its Exporter. As the editor's listener it forwards each notice to the video
 * player, and as the audio kernel's delegate it hands render notices to the editor. Pop-ups open
 * in call-out boxes on the top-level component; openCallOut points at the one on show and
 * popUpToken numbers each launch, so a box closing late cannot clear its successor's state.
 * Asynchronous callbacks hold a SafePointer and do nothing once the page is gone.
 */
#include "ui/player/PlayerPage.h"

#include "backend/AssetManager.h"
#include "engine/AudioKernel.h"
#include "model/FileAddress.h"
#include "model/Palette.h"
#include "model/SectionSettingsManager.h"
#include "platform/PostToMessageThread.h"
#include "ui/popups/AudioTrackSelectorPopUp.h"
#include "ui/popups/ExportPopUp.h"
#include "ui/popups/RemoveSectionPopUp.h"
#include "ui/popups/SectionSettingsPopUp.h"
#include "ui/timeline/SectionView.h"

namespace orlavo
{

namespace
{
constexpr int popUpWidth = 300;
constexpr int sectionSettingsHeight = 248;
constexpr int twoButtonHeight = 104;
constexpr int popUpGap = 8; // between the export's card and an open's under it
constexpr int selectorWidth = 720;
constexpr int selectorHeight = 590;
constexpr int selectorRaise = 20;
constexpr float popUpArrowSize = 10.0f;

// Shown through showExportResult after an export: an info icon on success, a warning icon on
// failure, one OK button and no callback.
void showResultBox (bool ok, const juce::String& message)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (ok ? juce::MessageBoxIconType::InfoIcon
                                                        : juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ({})
                                      .withMessage (message)
                                      .withButton (TRANS ("OK")),
                                  nullptr);
}
} // namespace

// The editor is built with the page itself as its listener, so every edit's notices come back to
// the forwarding methods at the end of this file.
PlayerPage::PlayerPage (PlayerPageDelegate* delegate, AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse,
                        SectionSettingsManager* manager, BackendClient* client, AlertPresenter& alerts)
    : Page (assetManagerToUse, audioKernelToUse),
      showExportResult (showResultBox),
      playerPageDelegate (delegate),
      sectionSettingsManager (manager),
      exportChooser (std::make_unique<SystemExportFileChooser>()),
      videoPlayer (std::make_unique<VideoPlayerComponent> (this, manager, audioKernelToUse, alerts)),
      blackOverlay (std::make_unique<BlackOverlay>()),
      exportOverlay (std::make_unique<BlackOverlay>()),
      backendClient (client),
      editor (*manager, *audioKernelToUse, *assetManagerToUse, *this),
      exporter (*audioKernelToUse, *manager, client)
{
    addAndMakeVisible (*videoPlayer);
    addAndMakeVisible (*blackOverlay);
    // Added hidden: it shows only while a progress card is up.
    addChildComponent (*exportOverlay);
    // From here on the kernel's render notices reach songDidRender; the destructor detaches the
    // page again.
    audioKernel->setDelegate (this);
    blackOverlay->setVisible (false);
    setWantsKeyboardFocus (true);
}

PlayerPage::~PlayerPage()
{
    // The export is cancelled and any box closed before the page stops being the kernel's
    // delegate.
    cancelExport();
    closePopUp();
    audioKernel->setDelegate (nullptr);
}

void PlayerPage::paint (juce::Graphics& g)
{
    g.fillAll (pageBackgroundColour);
}

void PlayerPage::resized()
{
    // All three cover the page; the overlays sit above the video player in the order they were
    // added.
    videoPlayer->setBounds (getLocalBounds());
    blackOverlay->setBounds (getLocalBounds());
    exportOverlay->setBounds (getLocalBounds());

    // Example: the cards are 300 × 104 centred on the page; with both on show the open card sits
    // 112 pixels lower.
    if (exportProgress != nullptr)
        exportProgress->setBounds (getLocalBounds().withSizeKeepingCentre (popUpWidth, twoButtonHeight));

    // Under the export's card when both show.
    if (openProgress != nullptr)
        openProgress->setBounds (getLocalBounds()
                                     .withSizeKeepingCentre (popUpWidth, twoButtonHeight)
                                     .translated (0, exportProgress != nullptr ? twoButtonHeight + popUpGap : 0));

    // The selector stays centred over the page as the window changes size; the overlay shows
    // only while it is open.
    if (auto* box = openCallOut.getComponent(); box != nullptr && blackOverlay->isVisible())
        box->updatePosition (selectorArea(), selectorArea());
}

bool PlayerPage::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        videoPlayer->togglePlayPause();
        return true;
    }

    // Masking out everything but the keyboard modifiers lets a held mouse button through, while
    // Ctrl+Shift+K or Alt+Ctrl+K still fail the exact comparison below.
    const auto modifiers = key.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;

    // The window system reports the letter as typed: with Ctrl held, X11 gives the lower case.
    const auto letter = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));

    if (letter == 'K' && modifiers == juce::ModifierKeys::ctrlModifier)
    {
        videoPlayer->toggleDebugView();
        return true;
    }

    return false;
}

void PlayerPage::reshuffleSection (TimeMarker* marker)
{
    editor.reshuffleSection (marker);
}

void PlayerPage::setUsesTheme (bool on, TimeMarker* marker)
{
    editor.setUsesTheme (on, marker);
}

void PlayerPage::setSectionType (ScorePartType type, TimeMarker* marker)
{
    editor.setSectionType (type, marker);
}

void PlayerPage::previewPackage (Package* package)
{
    editor.previewPackage (package);
}

void PlayerPage::choosePackage (Package* package)
{
    editor.choosePackage (package);
}

void PlayerPage::showCurrentPackageName()
{
    editor.showCurrentPackageName();
}

void PlayerPage::loadVideo (bool keepSections, bool snapshot)
{
    // Reloads the URL stored in the project; it is never adopted again.
    loadVideoFrom (sectionSettingsManager->getVideoUrl(), keepSections, snapshot, false);
}

void PlayerPage::loadVideoFrom (const juce::URL& url, bool keepSections, bool snapshot, bool adoptUrl)
{
    juce::Component::SafePointer<PlayerPage> self (this);

    // The project's own video (open, New, undo, redo) ends the video on show whatever it does: a
    // video that cannot be played leaves the project without one, never over another project's
    // video and piece. An import that fails keeps the project's video.
    const auto onFailure = adoptUrl ? VideoPlayerComponent::FailedLoad::keepsOpenVideo
                                    : VideoPlayerComponent::FailedLoad::endsOpenVideo;

    videoPlayer->loadVideo (
        url, [self, url, keepSections, snapshot, adoptUrl]
        {
            if (self == nullptr)
                return;

            // An imported video becomes the project's only once it plays, so a
            // failed import keeps the old one.
            if (adoptUrl)
                self->sectionSettingsManager->setVideoUrl (url);

            // Views are rebuilt for the markers as they stand before the layout fits them to the
            // new video's length.
            self->videoPlayer->rebuildSections();

            // Dropping the score and resetting the markers go together: both happen only when the
            // sections are not kept.
            if (! keepSections)
                self->sectionSettingsManager->getScore()->clear();

            self->layoutSections (! keepSections, false, snapshot);
        },
        onFailure);
}

bool PlayerPage::isVideoLoaded() const
{
    return videoPlayer->isVideoLoaded();
}

void PlayerPage::pausePlayback()
{
    editor.pause();
}

void PlayerPage::layoutSections (bool reset, bool rescale, bool snapshot)
{
    editor.layoutSections (reset, rescale, snapshot);
}

void PlayerPage::importVideoClicked()
{
    // Playback stops before the file dialog opens.
    pausePlayback();
    juce::Component::SafePointer<PlayerPage> self (this);

    chooseVideoFile ([self] (const juce::File& chosen)
                     {
                         // A chosen file without a name is ignored; a named one is loaded as a new
                         // video, with fresh sections, a snapshot, and the URL adopted only once
                         // it plays.
                         if (self != nullptr && chosen.getFileName().isNotEmpty())
                             self->loadVideoFrom (juce::URL (chosen), false, true, true);
                     });
}

void PlayerPage::audioUniverseClicked()
{
    // Any other box is closed first; the selector is the one pop-up shown with the dark overlay,
    // which launchPopUp uses to tell that it was open.
    closePopUp();
    blackOverlay->setVisible (true);

    auto popUp = std::make_unique<AudioTrackSelectorPopUp> (assetManager->getPackages(), assetManager->getCurrentPackage());
    popUp->setSize (selectorWidth, selectorHeight);

    juce::Component::SafePointer<PlayerPage> self (this);
    popUp->onPreviewPackage = [self] (Package* package)
    {
        if (self != nullptr)
            self->previewPackage (package);
    };
    popUp->onSelectPackage = [self] (Package* package)
    {
        if (self == nullptr)
            return;

        self->stopPreview();
        self->choosePackage (package);
    };
    const auto token = ++popUpToken;
    popUp->onClose = [self, token]
    {
        if (self == nullptr)
            return;

        // Every close stops the preview, even a late one from an older box.
        self->stopPreview();

        // A box closes after its successor opened: only the open one's state is the page's.
        if (self->popUpToken == token)
        {
            self->blackOverlay->setVisible (false);
            self->openCallOut = nullptr;
        }
    };

    // The selector uses no arrow and is placed with selectorArea as both target and area, so
    // resized can keep it centred.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popUp), boxArea (*this), &boxParent());
    openCallOut = &box;
    box.setArrowSize (0.0f);
    box.setLookAndFeel (&getLookAndFeel());
    box.updatePosition (selectorArea(), selectorArea());
}

juce::Rectangle<int> PlayerPage::selectorArea()
{
    // Centred over the page, 20 pixels above its middle.
    const auto page = boxArea (*this);
    // Example: a 1280 × 800 page gives x 280 and y 105 − 20 = 85.
    return { page.getX() + (page.getWidth() - selectorWidth) / 2, page.getY() + (page.getHeight() - selectorHeight) / 2 - selectorRaise,
             selectorWidth, selectorHeight };
}

void PlayerPage::exportClicked()
{
    auto popUp = std::make_unique<ExportPopUp>();
    juce::Component::SafePointer<PlayerPage> self (this);

    popUp->onExportAudio = [self]
    {
        if (self == nullptr)
            return;

        // The export dialog is started from inside the box's callback, before the box is closed.
        self->chooseAudioExportFile();
        self->closePopUp();
    };
    popUp->onExportVideo = [self]
    {
        if (self == nullptr)
            return;

        self->chooseVideoExportFile();
        self->closePopUp();
    };

    // The export choice points at the video player's export button.
    launchPopUp (std::move (popUp), videoPlayer->getExportButton(), twoButtonHeight);
}

void PlayerPage::saveClicked()
{
    if (playerPageDelegate != nullptr)
        playerPageDelegate->saveRequested();
}

void PlayerPage::playStateChanged (bool playing, float seconds)
{
    // Seeking before starting makes the music start at the video's position.
    audioKernel->seek (seconds);
    audioKernel->setPlaying (playing);
}

void PlayerPage::removeSectionClicked (SectionView* view)
{
    if (view == nullptr)
        return;

    auto popUp = std::make_unique<RemoveSectionPopUp>();
    juce::Component::SafePointer<PlayerPage> self (this);
    // The marker is taken when the box opens; the editor looks it up again at removal, so a marker
    // gone meanwhile removes nothing.
    auto* marker = view->getMarker();

    popUp->onCancel = [self]
    {
        if (self != nullptr)
            self->closePopUp();
    };
    popUp->onRemove = [self, marker]
    {
        if (self == nullptr)
            return;

        self->removeSection (marker);

        if (self != nullptr)
            self->closePopUp();
    };

    launchPopUp (std::move (popUp), *view, twoButtonHeight);
}

void PlayerPage::removeSection (TimeMarker* marker)
{
    // Only a playing video is toggled, since toggling a paused one would start it.
    if (videoPlayer->getVideoView().isPlaying())
        videoPlayer->togglePlayPause();

    editor.removeSection (marker);
}

void PlayerPage::sectionsMoved()
{
    editor.sectionsMoved();
}

void PlayerPage::sectionAdded()
{
    editor.sectionAdded();
}

void PlayerPage::stopPreview()
{
    editor.stopPreview();
}

void PlayerPage::sectionClicked (SectionView* view)
{
    if (view == nullptr)
        return;

    auto* marker = view->getMarker();
    // Each of the box's three callbacks acts on the marker captured here, through the page's
    // forwarding methods to the editor.
    auto popUp = std::make_unique<SectionSettingsPopUp> (marker);
    juce::Component::SafePointer<PlayerPage> self (this);

    popUp->onReshuffle = [self, marker]
    {
        if (self != nullptr)
            self->reshuffleSection (marker);
    };
    popUp->onBrandMelodyChanged = [self, marker] (bool on)
    {
        if (self != nullptr)
            self->setUsesTheme (on, marker);
    };
    popUp->onTypeChanged = [self, marker] (ScorePartType type)
    {
        if (self != nullptr)
            self->setSectionType (type, marker);
    };

    launchPopUp (std::move (popUp), *view, sectionSettingsHeight);
}

void PlayerPage::songDidRender (bool pushSnapshot)
{
    editor.songDidRender (pushSnapshot);
}

void PlayerPage::closePopUp()
{
    // Only a box still alive is dismissed; the pointer is cleared first so the page no longer
    // counts any box as open.
    if (auto* box = openCallOut.getComponent())
    {
        openCallOut = nullptr;
        box->exitModalState (0);
        box->setVisible (false);
    }
}

void PlayerPage::launchPopUp (std::unique_ptr<PopUpBase> popUp, juce::Component& anchor, int height)
{
    // One pop-up at a time: opening this one dismisses the box on show.
    closePopUp();

    // The selector, if it was open, has gone with its preview.
    if (blackOverlay->isVisible())
    {
        blackOverlay->setVisible (false);
        stopPreview();
    }

    popUp->setSize (popUpWidth, height);

    juce::Component::SafePointer<PlayerPage> self (this);
    // Each launch takes a new token; the onClose below clears openCallOut only if no later launch
    // has happened.
    const auto token = ++popUpToken;
    popUp->onClose = [self, token]
    {
        if (self != nullptr && self->popUpToken == token)
            self->openCallOut = nullptr;
    };

    const auto pointAt = boxArea (anchor);
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popUp), pointAt, &boxParent());
    openCallOut = &box;
    box.setLookAndFeel (&getLookAndFeel());
    box.setArrowSize (popUpArrowSize);
    // The box points at the anchor and stays within the page's area, both in the top-level
    // component's coordinates.
    box.updatePosition (pointAt, boxArea (*this));
}

juce::Component& PlayerPage::boxParent()
{
    return *getTopLevelComponent();
}

juce::Rectangle<int> PlayerPage::boxArea (juce::Component& component)
{
    // Converts the component's own bounds into the top-level component's coordinates, where every
    // box is placed.
    return boxParent().getLocalArea (&component, component.getLocalBounds());
}

void PlayerPage::chooseAudioExportFile()
{
    chooseExportFile (ExportKind::audio);
}

void PlayerPage::chooseVideoExportFile()
{
    chooseExportFile (ExportKind::video);
}

void PlayerPage::chooseExportFile (ExportKind kind)
{
    const auto url = sectionSettingsManager->getVideoUrl();

    // Nothing happens without a video URL or while an export is running.
    if (url.toString (false).isEmpty() || exporter.isRunning())
        return;

    pausePlayback();
    stopPreview();

    const auto* package = assetManager->getCurrentPackage();
    const auto local = localFileOf (url);
    // The suggested file name is built from a local path when the URL names a local file,
    // otherwise from the URL text, and from the current universe's name (empty without one).
    const auto videoPath = local != juce::File() ? local.getFullPathName() : url.toString (false);
    const auto suggested = defaultExportFile (defaultExportFolder(), videoPath,
                                              package != nullptr ? juce::String (package->name) : juce::String(), kind);
    juce::Component::SafePointer<PlayerPage> self (this);

    exportChooser->chooseExportFile (kind, suggested, [self, kind] (const juce::File& chosen)
                                     {
                                         if (self == nullptr || chosen.getFileName().isEmpty())
                                             return;

                                         // The kind's extension may change the name the user
                                         // typed, so a file that existed under the new name gets
                                         // its own replace question.
                                         const auto target = withExportExtension (chosen, kind);

                                         // The dialog asked only about the name as typed; the user
                                         // never saw this one.
                                         if (target != chosen && target.existsAsFile())
                                         {
                                             self->exportChooser->askToReplace (target, [self, kind, target] (bool replace)
                                                                                {
                                                                                    if (self != nullptr && replace)
                                                                                        self->startExport (kind, target);
                                                                                });
                                             return;
                                         }

                                         self->startExport (kind, target);
                                     });
}

void PlayerPage::exportAudio (const juce::File& target)
{
    startExport (ExportKind::audio, target);
}

void PlayerPage::exportVideo (const juce::File& target)
{
    startExport (ExportKind::video, target);
}

void PlayerPage::startExport (ExportKind kind, const juce::File& target)
{
    juce::Component::SafePointer<PlayerPage> self (this);
    // The outcome callback removes the progress card before the result box is shown.
    const auto started = exporter.start (kind, target, [self] (const Exporter::Outcome& outcome)
                                         {
                                             if (self == nullptr)
                                                 return;

                                             self->hideExportProgress();

                                             if (self->showExportResult)
                                                 self->showExportResult (outcome.ok, outcome.message);
                                         });

    // An export that did not start shows no card and keeps the open box.
    if (! started)
        return;

    closePopUp();
    // The card polls the exporter for progress and reads 0 once the page is gone.
    exportProgress = std::make_unique<ExportProgressPopUp> (exportTexts (kind).progressTitle, [self]
                                                            {
                                                                return self != nullptr ? self->exporter.getProgress() : 0.0;
                                                            });
    // One message later: the cancel deletes the pop-up whose button is still calling.
    exportProgress->onCancel = [self]
    {
        postToMessageThread (self, [] (PlayerPage& page)
                             {
                                 page.cancelExport();
                             });
    };
    showProgressCard (*exportProgress);
}

void PlayerPage::showProgressCard (ExportProgressPopUp& card)
{
    // The overlay goes above the page's children, then the cards above it, the open card last so
    // it stays on top of the export card; resized then places them.
    exportOverlay->setVisible (true);
    exportOverlay->toFront (false);
    addAndMakeVisible (card);

    if (exportProgress != nullptr)
        exportProgress->toFront (false);

    if (openProgress != nullptr)
        openProgress->toFront (false);

    resized();
}

void PlayerPage::showOpenProgress (const juce::String& title, std::function<void()> cancel)
{
    closePopUp();
    openProgress = std::make_unique<ExportProgressPopUp> (title, []
                                                          {
                                                              return -1.0;
                                                          });

    // Without a cancel action the card has no cancel button and is painted at once, before this
    // call returns, rather than on a later repaint.
    if (! cancel)
    {
        openProgress->hideCancel();
        showProgressCard (*openProgress);

        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();

        return;
    }

    // One message later: the cancel deletes the pop-up whose button is still calling.
    openProgress->onCancel = [self = juce::Component::SafePointer<PlayerPage> (this), cancel = std::move (cancel)]
    {
        postToMessageThread (self, [cancel] (PlayerPage&)
                             {
                                 cancel();
                             });
    };
    showProgressCard (*openProgress);
}

void PlayerPage::hideOpenProgress()
{
    openProgress = nullptr;
    // The overlay stays up while the export card still shows.
    exportOverlay->setVisible (exportProgress != nullptr);
    resized();
}

void PlayerPage::cancelExport()
{
    exporter.cancel();

    // An export that had already put its file in place ends as usual, with its box.
    if (! exporter.isRunning())
        hideExportProgress();
}

void PlayerPage::hideExportProgress()
{
    exportProgress = nullptr;
    // Mirror of hideOpenProgress: the overlay stays only while the open card remains.
    exportOverlay->setVisible (openProgress != nullptr);
    resized();
}

void PlayerPage::setExportFileChooser (std::unique_ptr<ExportFileChooser> chooser)
{
    // Replaces the system file chooser the constructor created.
    exportChooser = std::move (chooser);
}

// The PlayerEditorListener notices from here on each forward to the matching call on the video
// player.
void PlayerPage::pauseVideo()
{
    videoPlayer->pauseVideo();
}

double PlayerPage::getVideoDuration()
{
    return videoPlayer->getDuration();
}

void PlayerPage::packageNameChanged (const std::string& name)
{
    videoPlayer->setPackageName (name);
}

void PlayerPage::sectionsRebuilt()
{
    videoPlayer->rebuildSections();
}

void PlayerPage::sectionChanged (const TimeMarker* marker)
{
    videoPlayer->refreshSectionView (marker);
}

void PlayerPage::allSectionsChanged()
{
    videoPlayer->refreshAllSectionViews();
}

void PlayerPage::tempoChanged (double tempo)
{
    videoPlayer->setTempo (tempo);
}

void PlayerPage::waveformChanged (const TrackChange& change)
{
    videoPlayer->mainPieceRendered (change);
}

} // namespace orlavo
