/*
 * Presenting a warning must open exactly one modal alert window, with the given title, a warning
 * icon and a single OK button; leaving its modal state must close it.
 */
#include "support/MessageLoop.h"
#include "ui/AlertBoxPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

TEST (AlertBoxPresenter, OpensAWarningBoxWithOneDefaultButton)
{
    AlertBoxPresenter presenter;
    presenter.presentWarning ("Json Error", "Cannot find key gain");

    auto* modal = juce::ModalComponentManager::getInstance();
    // The box appears asynchronously, so the message loop is pumped until a modal component
    // exists.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return modal->getNumModalComponents() > 0;
                                  }));
    ASSERT_EQ (modal->getNumModalComponents(), 1);
    auto* box = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Json Error");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (box->getNumButtons(), 1);
    juce::StringArray buttonTexts;

    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            buttonTexts.add (button->getButtonText());

    EXPECT_EQ (buttonTexts, juce::StringArray ("OK"));
    EXPECT_TRUE (box->isShowing());

    // Dismisses the box, then pumps until no modal component is left, so none outlives the test.
    box->exitModalState (0);
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      return modal->getNumModalComponents() == 0;
                                  }));
}

} // namespace
} // namespace orlavo
