/*
 * Computes child bounds as pure functions of the page size. Both pages share the logo box, and the
 * login column is stacked with a running y.
 */
#include "ui/pages/PageLayout.h"

namespace orlavo
{

namespace
{
constexpr int columnWidth = 300;
constexpr int gap = 6;
} // namespace

juce::Rectangle<int> pageLogoBounds (int w, int h)
{
    // For an 800 × 600 page this gives x 300 and y 120, so the logo spans 120 to 240.
    return { (w - 200) / 2, h / 2 - 180, 200, 120 };
}

LoginPageLayout loginPageLayout (int w, int h)
{
    LoginPageLayout layout;
    layout.background = { 0, 0, w, h };
    layout.logo = pageLogoBounds (w, h);

    const auto x0 = (w - columnWidth) / 2;
    // With a height of 600 the column starts at y 240, just under a logo that ends at 240.
    auto y = h / 2 - 60;

    // Each call returns a box at the current y and moves y to its bottom plus the gap, so the
    // order of the calls is the order down the page.
    auto place = [&y] (int x, int width, int height)
    {
        const juce::Rectangle<int> bounds (x, y, width, height);
        y = bounds.getBottom() + gap;
        return bounds;
    };

    layout.emailLabel = place (x0 - 5, columnWidth, 20);
    layout.emailEditor = place (x0, columnWidth, 30);
    layout.passwordLabel = place (x0 - 5, columnWidth, 20);
    layout.passwordEditor = place (x0, columnWidth, 30);
    layout.forgotPasswordLink = place (x0 + 5, columnWidth, 20);
    // Extra space above the button, on top of the usual gap.
    y += 20;
    layout.loginButton = place (x0 + 75, 150, 40);
    layout.statusLabel = place (x0 + 5, columnWidth, 20);
    return layout;
}

OnBoardingPageLayout onBoardingPageLayout (int w, int h)
{
    OnBoardingPageLayout layout;
    layout.background = { 0, 0, w, h };
    layout.logo = pageLogoBounds (w, h);
    layout.statusLabel = { 0, layout.logo.getBottom() + 20, w, 40 };
    // For w 801: x is 80 and the width is 640 (640.8 truncated).
    layout.progressBar = { static_cast<int> (w * 0.1), layout.statusLabel.getBottom() + 20, static_cast<int> (w * 0.8), 30 };
    return layout;
}

} // namespace orlavo
