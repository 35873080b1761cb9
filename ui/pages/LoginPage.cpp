/*
 * The sign-in page. The constructor styles and adds the controls, fills in the saved credentials
 * and, when a backend is given, asks for the latest build so it can offer an update. The button or
 * Return calls loginClicked, which hands the entered texts to loginServer; its completion goes to
 * onLoginResult, which tells the delegate on success or shows the failure text. The
 * forgot-password label works as a link through mouse events the page listens to itself. The
 * destructor invalidates the version reply guard and removes those listeners.
 */
#include "ui/pages/LoginPage.h"

#include "backend/BackendClient.h"
#include "backend/BackendConfig.h"
#include "model/Palette.h"
#include "ui/pages/PageLayout.h"
#include "ui/pages/VersionCompare.h"

namespace orlavo
{

namespace
{
// Link text is at half alpha, and mouseEnter raises it to full opacity.
const juce::Colour linkColour = textColour.withAlpha (static_cast<juce::uint8> (128));
const juce::Colour linkHoverColour = textColour;
const juce::Colour editorHighlightColour = textColour.withAlpha (static_cast<juce::uint8> (128));

// The framework's password character on Linux, a bullet.
constexpr juce::juce_wchar bullet = 0x2022;
} // namespace

LoginPage::LoginPage (AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse, UserProfile* profile,
                      CredentialKeeper* credentialKeeper, const juce::String& savedMail, const juce::String& savedPassword,
                      LoginServer::LogStarter logStarter, BackendClient* backendClient, UpdateActions actions)
    : Page (assetManagerToUse, audioKernelToUse),
      userProfile (profile),
      updateActions (std::move (actions)),
      loginButton ("Login"),
      loginServer (credentialKeeper, backendClient, std::move (logStarter))
{
    emailLabel.setText ("Email", juce::dontSendNotification);
    emailLabel.setJustificationType (juce::Justification::bottomLeft);
    passwordLabel.setText ("Password", juce::dontSendNotification);
    passwordLabel.setJustificationType (juce::Justification::bottomLeft);
    forgotPasswordLink.setText ("Forgot Password ?", juce::dontSendNotification);
    forgotPasswordLink.setJustificationType (juce::Justification::bottomRight);
    forgotPasswordLink.setColour (juce::Label::textColourId, linkColour);
    forgotPasswordLink.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The page listens to the label's mouse events, so mouseEnter, mouseExit and mouseUp check
    // eventComponent before acting.
    forgotPasswordLink.addMouseListener (this, false);
    statusLabel.setJustificationType (juce::Justification::centredTop);

    // The dynamic_cast picks out the two editors for styling and the text listener. Every control,
    // whatever its type, is added and made visible.
    for (auto* control : std::initializer_list<juce::Component*> { &emailLabel, &emailEditor, &passwordLabel, &passwordEditor,
                                                                   &loginButton, &statusLabel, &forgotPasswordLink })
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (control))
        {
            editor->setJustification (juce::Justification::centred);
            editor->addListener (this);
            editor->setColour (juce::TextEditor::backgroundColourId, panelColour);
            editor->setColour (juce::TextEditor::outlineColourId, textColour);
            editor->setColour (juce::TextEditor::focusedOutlineColourId, textColour);
            editor->setColour (juce::CaretComponent::caretColourId, textColour);
            editor->setColour (juce::TextEditor::highlightColourId, editorHighlightColour);
        }

        addAndMakeVisible (control);
    }

    // The password is shown as bullets.
    passwordEditor.setPasswordCharacter (bullet);
    loginButton.onClick = [this]
    {
        loginClicked();
    };

    // Passing false sends no change notification, so filling in the saved values does not trigger
    // textEditorTextChanged.
    emailEditor.setText (savedMail, false);
    passwordEditor.setText (savedPassword, false);

    // Without a backend client the update check is skipped.
    if (backendClient != nullptr)
        checkForUpdate (*backendClient);
}

LoginPage::~LoginPage()
{
    // The guard is invalidated first, before the listeners this page put on its own children are
    // removed.
    versionReplyGuard.invalidate();
    forgotPasswordLink.removeMouseListener (this);
    emailEditor.removeListener (this);
    passwordEditor.removeListener (this);
}

void LoginPage::checkForUpdate (BackendClient& client)
{
    // Runs on a request worker: it compares texts and posts the box with copies of what it needs,
    // never a pointer to the page.
    auto onReply = [actions = updateActions] (const juce::String& build)
    {
        // The update box is offered only when the reported build compares as newer than this app's
        // version. The box is then posted to the message thread.
        if (isNewerVersion (ORLAVO_VERSION_STRING, build))
            juce::MessageManager::callAsync ([build, actions]
                                             {
                                                 showUpdateDialog (build, actions);
                                             });
    };

    // The guard wraps the callback that goes to the client, and the destructor invalidates that
    // guard.
    client.getLatestVersion (versionReplyGuard.wrap (std::move (onReply)));
}

void LoginPage::loginClicked()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (loginPageDelegate == nullptr || userProfile == nullptr)
        return;

    statusLabel.setText (checkingServerMessage, juce::dontSendNotification);
    // The button stays disabled during sign-in, and onLoginResult enables it again whether the
    // sign-in worked or not.
    loginButton.setEnabled (false);

    // The sign-in is synchronous: the completion runs before login returns.
    loginServer.login (emailEditor.getText(), passwordEditor.getText(), *userProfile,
                       [this] (bool ok)
                       {
                           onLoginResult (ok);
                       });
}

void LoginPage::onLoginResult (bool ok)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (ok)
    {
        if (loginPageDelegate != nullptr)
            loginPageDelegate->loginSucceeded();
    }
    else
    {
        // The failure text stays until either editor changes, which clears it.
        statusLabel.setText (loginFailedMessage, juce::dontSendNotification);
    }

    // The button is enabled again in both branches.
    loginButton.setEnabled (true);
}

void LoginPage::resized()
{
    // Every bound comes from loginPageLayout, given only the page size.
    const auto layout = loginPageLayout (getWidth(), getHeight());
    backgroundImage.setBounds (layout.background);
    logoImage.setBounds (layout.logo);
    emailLabel.setBounds (layout.emailLabel);
    emailEditor.setBounds (layout.emailEditor);
    passwordLabel.setBounds (layout.passwordLabel);
    passwordEditor.setBounds (layout.passwordEditor);
    forgotPasswordLink.setBounds (layout.forgotPasswordLink);
    loginButton.setBounds (layout.loginButton);
    statusLabel.setBounds (layout.statusLabel);
}

void LoginPage::textEditorTextChanged (juce::TextEditor&)
{
    // Any edit clears the status line, whether it held the checking text or a failure.
    statusLabel.setText ({}, juce::dontSendNotification);
}

void LoginPage::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return in either editor does the same as clicking the button.
    loginClicked();
}

void LoginPage::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == &forgotPasswordLink)
        forgotPasswordLink.setColour (juce::Label::textColourId, linkHoverColour);
}

void LoginPage::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == &forgotPasswordLink)
        forgotPasswordLink.setColour (juce::Label::textColourId, linkColour);
}

void LoginPage::mouseUp (const juce::MouseEvent& e)
{
    // Releasing the mouse on the link opens the password-reset page.
    if (e.eventComponent == &forgotPasswordLink)
        openWebPage (passwordResetPageUrl());
}

void LoginPage::openWebPage (const juce::String& address) const
{
    // An openWebPage action passed in is used when set. Otherwise the address opens with
    // openInBrowser.
    if (updateActions.openWebPage)
        updateActions.openWebPage (address);
    else
        openInBrowser (address);
}

} // namespace orlavo
