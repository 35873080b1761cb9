/*
 * Checks the pure layout functions for the login and onboarding pages against hand-worked
 * rectangles at several window sizes, including odd and tiny ones. Each row gives a width, a
 * height and every box expected. The loop computes the layout once per row and compares each box,
 * with the size traced so a failure names its row.
 */
#include "ui/pages/PageLayout.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using Box = juce::Rectangle<int>;

TEST (PageLayout, LoginPageStacksItsControlsUnderTheLogo)
{
    // Worked from the 1440 x 900 row: the logo sits at ((1440 − 200) / 2, 900 / 2 − 180) = (620,
    // 270), and each control below starts at the previous one's top plus 120, 26, 36, 26, 36, 46
    // and 46 in turn.
    const struct
    {
        int w, h;
        LoginPageLayout expected;
    } rows[] = {
        { 1440, 900, { Box (0, 0, 1440, 900), Box (620, 270, 200, 120), Box (565, 390, 300, 20), Box (570, 416, 300, 30), Box (565, 452, 300, 20), Box (570, 478, 300, 30), Box (575, 514, 300, 20), Box (645, 560, 150, 40), Box (575, 606, 300, 20) } },
        { 800, 600, { Box (0, 0, 800, 600), Box (300, 120, 200, 120), Box (245, 240, 300, 20), Box (250, 266, 300, 30), Box (245, 302, 300, 20), Box (250, 328, 300, 30), Box (255, 364, 300, 20), Box (325, 410, 150, 40), Box (255, 456, 300, 20) } },
        // Odd sizes: halves truncate, also below zero.
        { 901, 601, { Box (0, 0, 901, 601), Box (350, 120, 200, 120), Box (295, 240, 300, 20), Box (300, 266, 300, 30), Box (295, 302, 300, 20), Box (300, 328, 300, 30), Box (305, 364, 300, 20), Box (375, 410, 150, 40), Box (305, 456, 300, 20) } },
        { 101, 3, { Box (0, 0, 101, 3), Box (-49, -179, 200, 120), Box (-104, -59, 300, 20), Box (-99, -33, 300, 30), Box (-104, 3, 300, 20), Box (-99, 29, 300, 30), Box (-94, 65, 300, 20), Box (-24, 111, 150, 40), Box (-94, 157, 300, 20) } },
    };

    // In the 101 x 3 row, (101 − 200) / 2 = −49.5 becomes −49, and 3 / 2 = 1 gives a logo top of
    // −179, showing truncation toward zero.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.w << " x " << row.h);
        const auto layout = loginPageLayout (row.w, row.h);
        EXPECT_EQ (layout.background, row.expected.background);
        EXPECT_EQ (layout.logo, row.expected.logo);
        EXPECT_EQ (layout.emailLabel, row.expected.emailLabel);
        EXPECT_EQ (layout.emailEditor, row.expected.emailEditor);
        EXPECT_EQ (layout.passwordLabel, row.expected.passwordLabel);
        EXPECT_EQ (layout.passwordEditor, row.expected.passwordEditor);
        EXPECT_EQ (layout.forgotPasswordLink, row.expected.forgotPasswordLink);
        EXPECT_EQ (layout.loginButton, row.expected.loginButton);
        EXPECT_EQ (layout.statusLabel, row.expected.statusLabel);
    }
}

TEST (PageLayout, OnBoardingPageCentresItsBarUnderTheStatus)
{
    // The status label spans the width 140 below the logo's top, and the bar sits 60 below that,
    // 10 % in from the left and 80 % of the width wide: 144 and 1152 at 1440.
    const struct
    {
        int w, h;
        OnBoardingPageLayout expected;
    } rows[] = {
        { 1440, 900, { Box (0, 0, 1440, 900), Box (620, 270, 200, 120), Box (0, 410, 1440, 40), Box (144, 470, 1152, 30) } },
        { 800, 600, { Box (0, 0, 800, 600), Box (300, 120, 200, 120), Box (0, 260, 800, 40), Box (80, 320, 640, 30) } },
        // Tenths truncate: 999 × 0.1 = 99.9 and 999 × 0.8 = 799.2.
        { 999, 333, { Box (0, 0, 999, 333), Box (399, -14, 200, 120), Box (0, 126, 999, 40), Box (99, 186, 799, 30) } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.w << " x " << row.h);
        const auto layout = onBoardingPageLayout (row.w, row.h);
        EXPECT_EQ (layout.background, row.expected.background);
        EXPECT_EQ (layout.logo, row.expected.logo);
        EXPECT_EQ (layout.statusLabel, row.expected.statusLabel);
        EXPECT_EQ (layout.progressBar, row.expected.progressBar);
    }
}

} // namespace
} // namespace orlavo
