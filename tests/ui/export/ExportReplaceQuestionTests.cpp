// The real question before an export replaces a file whose name the dialog never showed: the
// framework's overwrite box, and which of its buttons answers what.
#include "ui/export/ExportFileChooser.h"

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>

namespace orlavo
{
namespace
{

// Tests wait on this through pumpUntil because the box opens on a later pass of the message loop,
// not inside askToReplace.
bool aBoxIsOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

bool noBoxIsOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
}

// The box on top, when it is an alert box.
juce::AlertWindow* topAlertBox()
{
    // Only index 0 is looked at; dynamic_cast yields nullptr when the top modal component is not
    // an AlertWindow, which each test then asserts against.
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

TEST (ExportReplaceQuestion, TheOverwriteBoxAsksAndOnlyOverwriteSaysYes)
{
    const auto existing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("holiday.wav");

    struct Case
    {
        const char* button; // nullptr: the box is closed without a button
        bool replace;
    };

    // Only "Overwrite" answers true; both "Cancel" and closing the box without any button must
    // answer false.
    const Case cases[] { { "Overwrite", true }, { "Cancel", false }, { nullptr, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button != nullptr ? c.button : "closed");
        SystemExportFileChooser chooser;
        std::optional<bool> answer;
        chooser.askToReplace (existing, [&answer] (bool replace)
                              {
                                  answer = replace;
                              });

        ASSERT_TRUE (test::pumpUntil (aBoxIsOpen));
        auto* box = topAlertBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), "File already exists");
        EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);

        juce::Button* pressed = nullptr;
        juce::StringArray buttonTexts;

        // One pass over the box's children both records the button texts in order, for the
        // exact-list check, and finds the button this case presses.
        for (auto* child : box->getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                buttonTexts.add (button->getButtonText());

                if (c.button != nullptr && button->getButtonText() == c.button)
                    pressed = button;
            }
        }

        EXPECT_EQ (buttonTexts, juce::StringArray ("Overwrite", "Cancel"));

        if (c.button != nullptr)
        {
            ASSERT_NE (pressed, nullptr);
            pressed->triggerClick();
        }
        else
        {
            // Closing with result 0 and no click stands for dismissing the box, for example with
            // Escape; the answer must still arrive and be false.
            box->exitModalState (0);
        }

        // The callback runs only after the box has closed, on a later message, so the test pumps
        // until it has set the answer.
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          return answer.has_value();
                                      }));
        EXPECT_EQ (*answer, c.replace);
        ASSERT_TRUE (test::pumpUntil (noBoxIsOpen));
    }
}

TEST (ExportReplaceQuestion, NoAnswerReachesAChooserThatHasGone)
{
    bool answered = false;

    {
        // The chooser is destroyed at the end of this block while its box is still pending; the
        // box then closes with result 1, and the callback must not run for the destroyed chooser.
        SystemExportFileChooser chooser;
        chooser.askToReplace (juce::File ("/tmp/holiday.wav"), [&answered] (bool)
                              {
                                  answered = true;
                              });
    }

    ASSERT_TRUE (test::pumpUntil (aBoxIsOpen));
    auto* box = topAlertBox();
    ASSERT_NE (box, nullptr);
    box->exitModalState (1);
    ASSERT_TRUE (test::pumpUntil (noBoxIsOpen));
    // Any answer posted as the box closed is delivered here first, so a false `answered` means
    // none was sent, not that it is still queued.
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_FALSE (answered);
}

} // namespace
} // namespace orlavo
