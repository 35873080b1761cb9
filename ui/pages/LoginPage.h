#pragma once

#include "backend/LoginServer.h"
#include "platform/CallbackGuard.h"
#include "ui/pages/LoginPageDelegate.h"
#include "ui/pages/Page.h"
#include "ui/pages/UpdateDialog.h"

namespace orlavo
{

// The first page: e-mail address and password, the Login button, a link to the password-reset
// web page, and a status line. Signs in through the login service and tells its delegate of a
// successful sign-in; a failure shows "Login failed" until the next edit.
//
// At construction it asks the backend for the latest version; when the reply names a newer build
// than this application's, the modal update box is posted to the message loop. The reply is
// compared on a request worker and the posted box holds only its own copies, so a page destroyed
// before the reply arrives is never touched.
//
// The profile, keeper and client are not owned; the profile and client must outlive the page,
// and the keeper (null: credentials are not remembered) too. Message thread.
class LoginPage final : public Page,
                        private juce::TextEditor::Listener
{
public:
    // savedMail and savedPassword fill the fields (the credentials of the last sign-in, empty
    // when none were kept). actions serve the update box and the link; empty members stand for
    // the system's browser and the framework's quit.
    LoginPage (AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse, UserProfile* profile,
               CredentialKeeper* credentialKeeper, const juce::String& savedMail, const juce::String& savedPassword,
               LoginServer::LogStarter logStarter, BackendClient* backendClient, UpdateActions actions = {});
    ~LoginPage() override;

    // Not owned; nullptr for none, in which case Login and Return do nothing.
    void setDelegate (LoginPageDelegate* newDelegate) noexcept { loginPageDelegate = newDelegate; }

    // Signs in with the fields' texts (the sign-in blocks until its reply, at most the client's
    // time-out) and shows the outcome.
    void loginClicked();

    // The sign-in's outcome: the delegate hears of a success, a failure shows "Login failed";
    // the button is enabled again either way.
    void onLoginResult (bool ok);

    void resized() override;

    juce::TextEditor& getEmailEditor() noexcept { return emailEditor; }
    juce::TextEditor& getPasswordEditor() noexcept { return passwordEditor; }
    juce::TextButton& getLoginButton() noexcept { return loginButton; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getForgotPasswordLink() noexcept { return forgotPasswordLink; }

    static constexpr const char* checkingServerMessage = "Checking Server ...";
    static constexpr const char* loginFailedMessage = "Login failed";

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void openWebPage (const juce::String& address) const;
    void checkForUpdate (BackendClient& client);

    LoginPageDelegate* loginPageDelegate = nullptr;
    UserProfile* userProfile = nullptr;
    UpdateActions updateActions;

    juce::Label emailLabel;
    juce::TextEditor emailEditor;
    juce::Label passwordLabel;
    juce::TextEditor passwordEditor;
    juce::TextButton loginButton;
    juce::Label forgotPasswordLink;
    juce::Label statusLabel;
    LoginServer loginServer;

    // Keeps the version reply away from a destroyed page; invalidated first in the destructor.
    CallbackGuard versionReplyGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginPage)
};

} // namespace orlavo
