// The update box and the system's video chooser in real windows (run under a virtual display).
#include "backend/BackendClient.h"
#include "backend/BackendConfig.h"
#include "support/ComponentTesting.h"
#include "support/LocalBackendProcess.h"
#include "support/MessageLoop.h"
#include "ui/pages/LoginPage.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
using test::LocalBackendProcess;

// Answers the first modal box that appears, from inside its modal loop, the way a user
// would: by clicking a button or pressing a key. Records what the box showed.
class ModalBoxAnswerer final : private juce::Timer
{
public:
    using Answer = std::function<void (juce::Component& box)>;

    explicit ModalBoxAnswerer (Answer answerToGive)
        : answer (std::move (answerToGive))
    {
        // Polls every 5 ms; a JUCE timer fires on the message thread, so it keeps running while a
        // modal loop is pumping.
        startTimer (5);
    }

    ~ModalBoxAnswerer() override { stopTimer(); }

    // Set before the answer is given, so a pump loop can see that the box was reached.
    bool answered = false;
    juce::String boxName, boxText;
    juce::StringArray buttons;

private:
    void timerCallback() override
    {
        // Looks at the modal component at index 0 and waits while there is none or it is not yet
        // on screen.
        auto* box = juce::ModalComponentManager::getInstance()->getModalComponent (0);

        if (box == nullptr || ! box->isShowing())
            return;

        // Stopped before answering so only the first box that shows is read and answered.
        stopTimer();
        boxName = box->getName();

        // Buttons are gathered in child order; if several labels are present, the last one's text
        // wins.
        for (auto* child : box->getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button->getButtonText());
            else if (auto* label = dynamic_cast<juce::Label*> (child))
                boxText = label->getText();
        }

        answered = true;
        answer (*box);
    }

    Answer answer;
};

// Returns the first text button whose caption matches exactly, or nullptr when none does.
juce::Button* findButton (juce::Component& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;

    return nullptr;
}

class UpdateDialogTest : public testing::Test
{
protected:
    std::unique_ptr<LoginPage> makePage()
    {
        // Records each update action as an event string, so the test can check both which actions
        // ran and their order.
        UpdateActions actions;
        actions.openWebPage = [this] (const juce::String& address)
        {
            events.add ("open " + address);
            return true;
        };
        actions.quit = [this]
        {
            events.add ("quit");
        };

        // No credential keeper and a startup callback that does nothing: this page is only here
        // for the check it runs when built.
        auto page = std::make_unique<LoginPage> (
            nullptr, nullptr, &profile, nullptr, "ana@orlavo.example", "pw",
            [] (BackendClient&) {}, &client, actions);
        page->setSize (1440, 900);
        return page;
    }

    static bool noModalBox() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }

    // The backend reports 1.1.12 as its latest build, which compares as newer than the
    // application's version.
    LocalBackendProcess backend { { "--latest-version", "1.1.12" } };
    BackendClient client { backend.baseAddress() };
    UserProfile profile;
    juce::StringArray events;
};

TEST_F (UpdateDialogTest, ANewerBuildAsksWhetherToDownloadIt)
{
    const struct
    {
        const char* how;
        std::function<void (juce::Component&)> answer;
        bool downloads;
    } rows[] = {
        { "click Download", [] (juce::Component& box)
          {
              test::TestMouse (box).click (findButton (box, "Download")->getBounds().getCentre().toFloat());
          },
          true },
        { "click Later", [] (juce::Component& box)
          {
              test::TestMouse (box).click (findButton (box, "Later")->getBounds().getCentre().toFloat());
          },
          false },
        { "Return", [] (juce::Component& box)
          {
              test::pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
          },
          true },
        { "Escape", [] (juce::Component& box)
          {
              test::pressKey (box, juce::KeyPress (juce::KeyPress::escapeKey));
          },
          false },
    };

    // Each round uses a fresh page and answerer; Return acts like Download and Escape like Later.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.how);
        events.clear();
        // Made before the page so its timer is already running when the page's check brings the
        // box up.
        ModalBoxAnswerer answerer (row.answer);
        auto page = makePage();

        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          // Waits until the box was both answered and closed, then
                                          // delivers posted messages so the actions it triggers
                                          // have run.
                                          return answerer.answered && noModalBox();
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());

        EXPECT_EQ (answerer.boxName, "Update Available");
        EXPECT_EQ (answerer.boxText, "Update Available. A new version (1.1.12) of Orlavo is available! Would you like to download it now?");
        EXPECT_EQ (answerer.buttons, juce::StringArray ("Download", "Later"));

        // Download opens the download page and then quits; declining records nothing.
        if (row.downloads)
            EXPECT_EQ (events, juce::StringArray ("open " + downloadPageUrl(), "quit"));
        else
            EXPECT_TRUE (events.isEmpty()) << events.joinIntoString (", ");

        // The page is as it was.
        EXPECT_EQ (page->getEmailEditor().getText(), "ana@orlavo.example");
        EXPECT_EQ (page->getStatusLabel().getText(), "");
        EXPECT_TRUE (page->getLoginButton().isEnabled());
    }
}

} // namespace
} // namespace orlavo
