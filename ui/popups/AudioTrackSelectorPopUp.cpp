/*
 * Shows each package's name as a button in a CloudButtonGroup, scrolled by a viewport that does
 * not own it, and keeps `chosen` as a pointer into the caller's package vector. Button clicks land
 * in packageClicked, which moves `chosen` and asks for a preview. Select hands `chosen` to
 * onSelectPackage and then closes the enclosing CallOutBox. Text typed in the search field becomes
 * the group's filter, and the group is laid out again. Every stored pointer stays valid only while
 * the vector keeps its elements in place.
 */
#include "ui/popups/AudioTrackSelectorPopUp.h"

#include "model/Palette.h"
#include "ui/popups/PopUpLayout.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

// Names are kept in list order, so button i always stands for packages[i]; a null list gives no
// names and so no buttons.
juce::StringArray AudioTrackSelectorPopUp::namesOf (const std::vector<Package>* packages)
{
    juce::StringArray names;

    if (packages != nullptr)
        for (const auto& package : *packages)
            names.add (juce::String::fromUTF8 (package.name.c_str()));

    return names;
}

// Matches by address, not by content, so an equal copy of a listed package is not found; a null
// list, a null current or an unlisted one gives 0.
int AudioTrackSelectorPopUp::indexOf (const std::vector<Package>* packages, const Package* current)
{
    if (packages != nullptr)
        for (size_t i = 0; i < packages->size(); ++i)
            if (&(*packages)[i] == current)
                return static_cast<int> (i);

    return 0;
}

AudioTrackSelectorPopUp::AudioTrackSelectorPopUp (std::vector<Package>* packageList, Package* current)
    : PopUpBase ("Select an Audio Universe"),
      buttons (namesOf (packageList), indexOf (packageList, current)),
      packages (packageList)
{
    title.setFont (getCustomFont (1));
    viewport.setViewedComponent (&buttons, false);

    // The package whose button shows as selected, so that Select hands over what the user sees.
    if (packages != nullptr && ! packages->empty())
        chosen = &(*packages)[(size_t) indexOf (packages, current)];

    addAndMakeVisible ({ &closeButton, &searchField, &selectButton, &viewport });

    searchField.setTextToShowWhenEmpty ("Search...", hintTextColour);
    searchField.setMultiLine (false, false);
    searchField.setJustification (juce::Justification::centredLeft);
    searchField.addListener (this);
    searchField.setLookAndFeel (&searchBarLookAndFeel);
    searchField.setIndents (40, 0);
    searchField.setColour (juce::TextEditor::textColourId, secondaryTextColour);

    closeButton.onClick = [this]
    {
        closeCallOut();
    };

    buttons.onButtonSelected = [this] (int index)
    {
        packageClicked (index);
    };
    // Hovering deliberately does nothing here; only clicks ask for a preview.
    buttons.onButtonHovered = [] (int) {};

    // `chosen` is null only with a null or empty list, and packageClicked can never set it then,
    // so the button stays disabled for the pop-up's whole life.
    selectButton.setEnabled (chosen != nullptr);
    selectButton.onClick = [this]
    {
        // The owner's callable may close the box itself; then there is nothing left to close.
        juce::Component::SafePointer<AudioTrackSelectorPopUp> self (this);

        if (chosen != nullptr && onSelectPackage)
            onSelectPackage (chosen);

        if (self != nullptr)
            closeCallOut();
    };
}

AudioTrackSelectorPopUp::~AudioTrackSelectorPopUp()
{
    searchField.removeListener (this);
    searchField.setLookAndFeel (nullptr);
}

void AudioTrackSelectorPopUp::packageClicked (int index)
{
    // Guards against indices outside the list, e.g. index 3 with three packages, and against a
    // null list.
    if (packages == nullptr || ! juce::isPositiveAndBelow (index, static_cast<int> (packages->size())))
        return;

    // `chosen` moves before the preview callable runs, so Select hands over the clicked package
    // even when no preview callable is set.
    chosen = &(*packages)[(size_t) index];

    if (onPreviewPackage)
        onPreviewPackage (chosen);
}

void AudioTrackSelectorPopUp::closeCallOut()
{
    // Ends the box's modal state with result 0; outside a box nothing happens.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void AudioTrackSelectorPopUp::textEditorTextChanged (juce::TextEditor&)
{
    buttons.setFilter (searchField.getText());
    // Laying out again makes the group's new content height reach the viewport.
    resized();
}

void AudioTrackSelectorPopUp::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // The field takes the key the box would otherwise close on.
    closeCallOut();
}

void AudioTrackSelectorPopUp::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour());
    g.fillRoundedRectangle (0.5f, 0.5f, static_cast<float> (getWidth()) - 1.0f, static_cast<float> (getHeight()) - 1.0f, 8.0f);
}

void AudioTrackSelectorPopUp::resized()
{
    PopUpBase::resized();
    const auto layout = selectorLayout (getWidth(), getHeight());
    closeButton.setBounds (layout.closeButton);
    title.setBounds (layout.title);
    searchField.setBounds (layout.searchField);
    // Filtering here refreshes the content height before the group is sized to it two lines below;
    // the width stays the fixed cloud width.
    buttons.setFilter (searchField.getText());
    viewport.setBounds (layout.viewport);
    buttons.setSize (selectorCloudWidth, buttons.getContentHeight());
    selectButton.setBounds (layout.selectButton);
}

} // namespace orlavo
