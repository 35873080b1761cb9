// ui5-: the login page (empty, and after a failed sign-in) and the onboarding page at 40 %, each
// at 1440 x 900 and 800 x 600.
#include "SnapshotSheet.h"

#include "backend/UserProfile.h"
#include "support/MessageLoop.h"
#include "ui/pages/LoginPage.h"
#include "ui/pages/OnBoardingPage.h"

namespace orlavo::snapshots
{

namespace
{
struct PageSize
{
    int width, height;
    const char* name;
};

const PageSize pageSizes[] = { { 1440, 900, "1440x900" }, { 800, 600, "800x600" } };

// A page without a backend: no version check, and no sign-in is started.
std::unique_ptr<LoginPage> makeLoginPage (UserProfile& profile, const PageSize& size)
{
    auto page = std::make_unique<LoginPage> (nullptr, nullptr, &profile, nullptr, "", "", LoginServer::LogStarter(), nullptr);
    page->setSize (size.width, size.height);
    return page;
}

// The framework's bar moves toward a new value at a fixed speed (0.8 per second), so the
// snapshot waits until it has got there.
void waitForTheBarToSettle()
{
    const auto start = juce::Time::getMillisecondCounter();
    test::pumpUntil ([start]
                     {
                         return juce::Time::getMillisecondCounter() - start > 800;
                     });
}
} // namespace

void writePagesSnapshots()
{
    UserProfile profile;

    for (const auto& size : pageSizes)
    {
        const juce::String suffix = juce::String ("-") + size.name;

        auto login = makeLoginPage (profile, size);
        write (*login, "ui5-login" + suffix);

        login->getEmailEditor().setText ("ana@orlavo.example", false);
        login->getPasswordEditor().setText ("secret", false);
        login->onLoginResult (false);
        write (*login, "ui5-login-failed" + suffix);

        OnBoardingPage onBoarding (nullptr, nullptr, nullptr, nullptr);
        onBoarding.setSize (size.width, size.height);
        onBoarding.downloadProgress ("Downloading assets ...", 0.4);
        onBoarding.timerCallback();
        waitForTheBarToSettle();
        write (onBoarding, "ui5-onboarding-40" + suffix);
    }
}

} // namespace orlavo::snapshots
