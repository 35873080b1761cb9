#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orlavo
{

// Where the login and onboarding pages put their children, for a page of width w and height h.
// Halves are whole numbers truncated toward zero, so a page narrower than a control places it
// partly left of 0 rather than failing.

// The logo, 200 × 120, centred across and 180 pixels above the middle; shared by both pages.
juce::Rectangle<int> pageLogoBounds (int w, int h);

struct LoginPageLayout
{
    juce::Rectangle<int> background, logo;
    juce::Rectangle<int> emailLabel, emailEditor, passwordLabel, passwordEditor;
    juce::Rectangle<int> forgotPasswordLink, loginButton, statusLabel;
};

// A column 300 pixels wide from 60 pixels above the middle, top to bottom: the e-mail label and
// editor, the password label and editor, the forgotten-password link, the button (150 wide, 20
// pixels further down) and the status label, 6 pixels apart. Labels are 20 high, editors 30, the
// button 40; the two field labels sit 5 pixels left of the column, the link and status 5 right.
LoginPageLayout loginPageLayout (int w, int h);

struct OnBoardingPageLayout
{
    juce::Rectangle<int> background, logo, statusLabel, progressBar;
};

// The status label across the page 20 pixels under the logo, 40 high, and the progress bar 20
// pixels under it, 30 high, over the middle eight tenths of the width.
OnBoardingPageLayout onBoardingPageLayout (int w, int h);

} // namespace orlavo
