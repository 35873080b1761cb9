// The login page against the real local backend, without a display.
#include "backend/BackendClient.h"
#include "backend/BackendConfig.h"
#include "support/ComponentTesting.h"
#include "support/LocalBackendProcess.h"
#include "support/MessageLoop.h"
#include "ui/pages/LoginPage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orlavo
{
namespace
{
using test::LocalBackendProcess;

const juce::String email ("ana@orlavo.example");
// The password holds a double quote, a blank, an ampersand and an equals sign; the success test
// needs them to reach the backend unchanged, since the backend is started with exactly this pair.
const juce::String password ("pa\"ss w&rd=1");

// Stands in as the page's credential store and records every pair it is given, in order, so tests
// can check that only a successful sign-in stores anything.
class RecordingKeeper final : public CredentialKeeper
{
public:
    void setCredentials (const juce::String& mail, const juce::String& pw) override { kept.push_back ({ mail, pw }); }

    std::vector<std::pair<juce::String, juce::String>> kept;
};

// Counts successful sign-ins reported to the page's delegate; the fixture shares one instance
// across loop rounds, so looping tests either reset it or never raise it.
class RecordingLoginDelegate final : public LoginPageDelegate
{
public:
    void loginSucceeded() override { ++successes; }

    int successes = 0;
};

class LoginPageTest : public testing::Test
{
protected:
    // Builds a page wired to the fixture's profile, keeper and client; the update actions and the
    // startup callback only record their calls, so nothing leaves the test. Empty defaults give a
    // page with blank fields.
    std::unique_ptr<LoginPage> makePage (const juce::String& savedMail = {}, const juce::String& savedPassword = {})
    {
        UpdateActions actions;
        actions.openWebPage = [this] (const juce::String& address)
        {
            openedPages.push_back (address);
            return true;
        };
        actions.quit = [this]
        {
            ++quits;
        };

        // The callback counts its runs in logStarts; a successful sign-in runs it once, and a
        // failed or skipped one never does.
        auto page = std::make_unique<LoginPage> (
            nullptr, nullptr, &profile, &keeper, savedMail, savedPassword,
            [this] (BackendClient&)
            {
                ++logStarts;
            },
            &client, actions);
        // The tests click at the centres of the children's bounds, so these must come from a real
        // page size.
        page->setSize (1440, 900);
        return page;
    }

    // Gives a point in the page's own coordinates, which is what the tests pass to a TestMouse
    // built on the page.
    static juce::Point<float> centreOf (const juce::Component& c) { return c.getBounds().getCentre().toFloat(); }

    // Types the text one key press per character, each carrying the character with key code 0 and
    // no modifiers.
    void typeInto (juce::TextEditor& editor, const juce::String& text)
    {
        for (auto c : text)
            test::pressKey (editor, juce::KeyPress (0, {}, c));
    }

    // How often the backend was asked for the path, once every request has finished.
    long requestsTo (const std::string& path)
    {
        // Counts exact matches only: a journal of login_check, latest_version, login_check gives 2
        // for api/login_check.
        const auto paths = journalPaths();
        return std::count (paths.begin(), paths.end(), path);
    }

    std::vector<std::string> journalPaths()
    {
        // Waits for every request in flight first, so a late request cannot be missed from the
        // journal.
        client.waitForPendingRequests();
        std::vector<std::string> paths;

        // Entries without a path field show up as an empty string rather than being dropped, so
        // the list keeps one entry per request.
        for (const auto& entry : backend.journal())
            paths.push_back (entry.value ("path", std::string()));

        return paths;
    }

    // Asks the global modal manager, so any modal box counts, not just one the page made.
    static bool anyModalBox() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

    // Starts the backend with exactly one known account; members are built in declaration order,
    // so the backend exists before the client reads its base address.
    LocalBackendProcess backend { { "--user", (email + ":" + password).toStdString() } };
    BackendClient client { backend.baseAddress() };
    RecordingKeeper keeper;
    UserProfile profile;
    RecordingLoginDelegate delegate;
    int logStarts = 0;
    std::vector<juce::String> openedPages;
    int quits = 0;
};

TEST_F (LoginPageTest, FillsTheFieldsWithTheSavedCredentialsAndHidesThePassword)
{
    auto page = makePage (email, password);

    EXPECT_EQ (page->getEmailEditor().getText(), email);
    EXPECT_EQ (page->getPasswordEditor().getText(), password);
    // The password editor masks its text with a fixed character rather than showing it.
    EXPECT_EQ (page->getPasswordEditor().getPasswordCharacter(), static_cast<juce::juce_wchar> (0x2022));
    EXPECT_EQ (page->getStatusLabel().getText(), "");
    EXPECT_TRUE (page->getLoginButton().isEnabled());
    EXPECT_EQ (page->getLoginButton().getButtonText(), "Login");

    // A page built without saved credentials must start with both fields blank.
    auto empty = makePage();
    EXPECT_EQ (empty->getEmailEditor().getText(), "");
    EXPECT_EQ (empty->getPasswordEditor().getText(), "");
}

TEST_F (LoginPageTest, ASuccessfulSignInTellsTheDelegateOnceAndKeepsTheCredentials)
{
    auto page = makePage (email, password);
    page->setDelegate (&delegate);
    test::TestMouse mouse (*page);
    mouse.click (centreOf (page->getLoginButton()));

    // These checks follow the click directly, so the test relies on the sign-in and its callbacks
    // having finished when the click returns.
    EXPECT_EQ (delegate.successes, 1);
    ASSERT_EQ (keeper.kept.size(), 1u);
    EXPECT_EQ (keeper.kept[0].first, email);
    EXPECT_EQ (keeper.kept[0].second, password);
    EXPECT_EQ (profile.email, email.toStdString());
    EXPECT_EQ (logStarts, 1);
    EXPECT_TRUE (page->getLoginButton().isEnabled());
    EXPECT_EQ (page->getEmailEditor().getText(), email);
}

TEST_F (LoginPageTest, AFailedSignInSaysSoUntilTheNextEdit)
{
    // Runs twice on fresh pages, once editing each field, to show that an edit in either one
    // clears the failure message.
    for (auto* editorName : { "email", "password" })
    {
        SCOPED_TRACE (editorName);
        // Only the password is wrong, so the backend rejects the pair.
        auto page = makePage (email, "wrong");
        page->setDelegate (&delegate);
        test::TestMouse mouse (*page);
        mouse.click (centreOf (page->getLoginButton()));

        EXPECT_EQ (delegate.successes, 0);
        EXPECT_EQ (page->getStatusLabel().getText(), "Login failed");
        EXPECT_TRUE (page->getLoginButton().isEnabled());
        EXPECT_EQ (page->getEmailEditor().getText(), email);
        EXPECT_EQ (page->getPasswordEditor().getText(), "wrong");
        // The keeper is shared across both rounds and stays empty because a failed sign-in stores
        // nothing.
        EXPECT_TRUE (keeper.kept.empty());
        EXPECT_EQ (logStarts, 0);

        auto& editor = juce::String (editorName) == "email" ? page->getEmailEditor() : page->getPasswordEditor();
        // With the caret at the end, typing keeps the existing text and adds one character.
        editor.moveCaretToEnd();
        typeInto (editor, "x");
        // Polled because the status may clear after the key press returns rather than during it.
        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          return page->getStatusLabel().getText().isEmpty();
                                      }));
    }
}

TEST_F (LoginPageTest, ReturnInEitherFieldSignsIn)
{
    for (auto* editorName : { "email", "password" })
    {
        SCOPED_TRACE (editorName);
        // The delegate outlives each round's page, so its count is reset to keep the later check
        // at exactly one.
        delegate.successes = 0;
        auto page = makePage (email, password);
        page->setDelegate (&delegate);
        auto& editor = juce::String (editorName) == "email" ? page->getEmailEditor() : page->getPasswordEditor();

        EXPECT_TRUE (test::pressKey (editor, juce::KeyPress (juce::KeyPress::returnKey)));
        // Waits for the first success, then flushes posted messages so a second success posted by
        // the same key press would raise the count past one.
        EXPECT_TRUE (test::pumpUntil ([this]
                                      {
                                          return delegate.successes > 0;
                                      }));
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_EQ (delegate.successes, 1);
    }
}

TEST_F (LoginPageTest, WithoutADelegateNothingHappens)
{
    auto page = makePage (email, password);
    test::TestMouse mouse (*page);
    mouse.click (centreOf (page->getLoginButton()));
    test::pressKey (page->getPasswordEditor(), juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_EQ (page->getStatusLabel().getText(), "");
    EXPECT_TRUE (page->getLoginButton().isEnabled());
    EXPECT_TRUE (keeper.kept.empty());
    // requestsTo waits out pending requests, so even a late sign-in request would be counted here.
    EXPECT_EQ (requestsTo ("api/login_check"), 0);
}

TEST_F (LoginPageTest, NoServerIsAFailedSignIn)
{
    auto page = makePage (email, password);
    page->setDelegate (&delegate);
    // The page starts its own requests when built; letting them finish before stopping the backend
    // leaves only the sign-in to meet the stopped server.
    client.waitForPendingRequests();
    backend.stop();

    test::TestMouse mouse (*page);
    mouse.click (centreOf (page->getLoginButton()));

    EXPECT_EQ (delegate.successes, 0);
    EXPECT_EQ (page->getStatusLabel().getText(), "Login failed");
    EXPECT_TRUE (page->getLoginButton().isEnabled());
}

TEST_F (LoginPageTest, TheLinkLightsUpUnderThePointerAndOpensThePasswordResetPage)
{
    auto page = makePage();
    auto& link = page->getForgotPasswordLink();
    EXPECT_EQ (link.getText(), "Forgot Password ?");

    // Half alpha when idle and full alpha under the pointer; the dim colour is kept to check that
    // it comes back exactly.
    const auto dim = link.findColour (juce::Label::textColourId);
    EXPECT_EQ (dim.getAlpha(), 128);

    test::TestMouse mouse (*page);
    // Starting over the email editor makes the next move an entry into the link from elsewhere.
    mouse.move (centreOf (page->getEmailEditor()));
    mouse.move (centreOf (link));
    EXPECT_EQ (link.findColour (juce::Label::textColourId).getAlpha(), 255);
    mouse.move (centreOf (page->getLoginButton()));
    EXPECT_EQ (link.findColour (juce::Label::textColourId), dim);

    // Clicks elsewhere on the page open nothing.
    mouse.click ({ 10.0f, 10.0f });
    // Each click is followed by 1000 on the test mouse's clock, spacing it apart in time from the
    // next one.
    mouse.advanceClock (1000);
    mouse.click (centreOf (page->getEmailEditor()));
    mouse.advanceClock (1000);
    EXPECT_TRUE (openedPages.empty());

    mouse.click (centreOf (link));
    // Only the link opens a page, and it opens the reset page without quitting.
    EXPECT_EQ (openedPages, (std::vector<juce::String> { passwordResetPageUrl() }));
    EXPECT_EQ (quits, 0);
}

TEST_F (LoginPageTest, AVersionReplyThatIsNotNewerShowsNoBox)
{
    // Each body is served once to a fresh page: an equal and an older build, an empty or
    // unreadable build, a build given as a number, a missing field, an array and text that is not
    // JSON.
    for (const auto* body : { R"({"build":"1.1.11"})", R"({"build":"1.1.10"})", R"({"build":""})", R"({"build":"junk"})",
                              R"({"build":12})", R"({})", R"([])", R"(not json)" })
    {
        SCOPED_TRACE (body);
        // times 1 limits the override to the next request to that path, which the new page makes
        // when it is built.
        backend.control ("override", { { "path", "api/latest_version" }, { "status", 200 }, { "body", body }, { "times", 1 } });
        auto page = makePage();
        // Waits for the reply, then delivers whatever the page posted, so a box would already be
        // up when checked.
        client.waitForPendingRequests();
        ASSERT_TRUE (test::deliverPostedMessages());
        EXPECT_FALSE (anyModalBox());
    }

    // A server error is tried last, and it too must not open a page or quit.
    backend.control ("override", { { "path", "api/latest_version" }, { "status", 500 }, { "body", "" }, { "times", 1 } });
    auto page = makePage();
    client.waitForPendingRequests();
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_FALSE (anyModalBox());
    EXPECT_TRUE (openedPages.empty());
    EXPECT_EQ (quits, 0);
}

TEST_F (LoginPageTest, APageDestroyedBeforeANewerVersionArrivesIsLeftAlone)
{
    // The reply names a newer build but is held back 500 ms, long enough to destroy the page
    // before it arrives.
    backend.control ("override", { { "path", "api/latest_version" }, { "status", 200 }, { "body", R"({"build":"9.0"})" }, { "delayMs", 500 }, { "times", 1 } });
    makePage().reset();
    client.waitForPendingRequests();
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_FALSE (anyModalBox());
    EXPECT_TRUE (openedPages.empty());
    EXPECT_EQ (quits, 0);
    // The request was still made once, so the page's absence, not a missing request, is what keeps
    // the box away.
    EXPECT_EQ (requestsTo ("api/latest_version"), 1);
}

} // namespace
} // namespace orlavo
