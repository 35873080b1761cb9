#pragma once

#include "model/Package.h"
#include "ui/lookandfeel/SearchBarLookAndFeel.h"
#include "ui/popups/CloudButtonGroup.h"
#include "ui/popups/PopUpBase.h"

#include <functional>
#include <vector>

namespace orlavo
{

// Lets the user pick an audio universe: one cloud button per package in a scrolling area, a
// search field that narrows the buttons to the names containing its text, a close button and
// "Select this Audio Universe". A click on a package's button asks for a preview of it; the
// select button hands over the last clicked package (at first, the one shown selected) and
// closes the pop-up. Escape closes it, also while the search field has the keys. It never hands over "no package": with no list or an empty one the cloud
// is empty and the select button is disabled. Opened 720 x 590.
//
// The package list must not change while the pop-up is open; the pop-up never changes the
// store itself. Message thread only.
class AudioTrackSelectorPopUp final : public PopUpBase,
                                      private juce::TextEditor::Listener
{
public:
    // packages may be nullptr (no catalogue yet) and current nullptr or not in the list; the
    // first button is then the selected one.
    AudioTrackSelectorPopUp (std::vector<Package>* packages, Package* current);
    ~AudioTrackSelectorPopUp() override;

    std::function<void (Package*)> onPreviewPackage;
    std::function<void (Package*)> onSelectPackage;

    // Closes the call-out box the pop-up lives in, which deletes the pop-up; does nothing
    // outside a box.
    void closeCallOut();

    void paint (juce::Graphics&) override;
    void resized() override;

    // For tests.
    Package* getChosenPackage() const noexcept { return chosen; }
    CloudButtonGroup& getButtons() noexcept { return buttons; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getSelectButton() noexcept { return selectButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void packageClicked (int index);

    static juce::StringArray namesOf (const std::vector<Package>* packages);
    static int indexOf (const std::vector<Package>* packages, const Package* current);

    juce::TextButton closeButton { "X", "X" };
    juce::TextEditor searchField;
    juce::DrawableButton selectButton { "Select this Audio Universe", juce::DrawableButton::ImageFitted };
    CloudButtonGroup buttons;
    juce::Viewport viewport;
    SearchBarLookAndFeel searchBarLookAndFeel;
    std::vector<Package>* packages = nullptr;
    Package* chosen = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackSelectorPopUp)
};

} // namespace orlavo
