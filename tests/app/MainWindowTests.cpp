// The main window as the application opens it, on a real (virtual) display.
#include "app/MainWindow.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

TEST (MainWindow, OpensOnTheDisplayTitledWithTheNameAndVersion)
{
    EXPECT_EQ (mainWindowTitle ("Orlavo"), "Orlavo - v1.1.11");

    MainWindow window ("Orlavo");

    EXPECT_EQ (window.getName(), "Orlavo - v1.1.11");
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    ASSERT_NE (window.getPeer(), nullptr) << "no window was opened on the display";
    EXPECT_TRUE (window.isShowing());
    EXPECT_TRUE (window.isOnDesktop());
}

} // namespace
} // namespace orlavo
