/*
 * Fills the root menu with one item per section type, each with its name and icon. Item ids start
 * at 1 because a ComboBox reserves id 0 for no selection.
 */
#include "ui/popups/DynamicComboBox.h"

#include "model/SectionTemplate.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

DynamicComboBox::DynamicComboBox()
    : juce::ComboBox (juce::String())
{
    for (ScorePartType type = 0; type < numScorePartTypes; ++type)
        getRootMenu()->addItem (juce::PopupMenu::Item (juce::String::fromUTF8 (sectionTypeName (type).c_str()))
                                    .setID (type + 1)
                                    .setImage (getPartTypeIcon (type)));
}

} // namespace orlavo
