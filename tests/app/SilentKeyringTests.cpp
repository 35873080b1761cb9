// The keyring calls against a Secret Service that never answers: the start and the sign-in go on
// without the saved password.
#include "SilentKeyring.h"

#include "app/Settings.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orlavo
{
namespace
{
using Clock = std::chrono::steady_clock;

// Far beyond the store's own wait for an answer and what a loaded machine adds to it, and well short
// of the 25 s that the bus gives a call before it fails, which a blocking call would wait out.
constexpr double ceilingSeconds = 15.0;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

TEST (SilentKeyring, TheStartAndTheSignInGoOnWithoutTheSavedPassword)
{
    const test::SilentKeyring keyring;
    ASSERT_TRUE (keyring.isReady());

    const juce::TemporaryFile settingsFile (".settings");
    const juce::String mail ("ana@orlavo.example");
    Settings (settingsFile.getFile(), nullptr).setCredentials (mail, {}); // an earlier run's sign-in

    auto started = Clock::now();
    auto settings = std::make_unique<Settings> (settingsFile.getFile(), makeSystemCredentialStore());

    // What the start does: the login page is filled with the saved address and password.
    EXPECT_EQ (settings->getMail(), mail);
    EXPECT_EQ (settings->getPassword(), juce::String());
    const auto startSeconds = secondsSince (started);

    // What a successful sign-in of another account does.
    started = Clock::now();
    settings->setCredentials ("bo@orlavo.example", "secret");
    const auto signInSeconds = secondsSince (started);
    EXPECT_EQ (settings->getMail(), "bo@orlavo.example");

    started = Clock::now();
    settings = nullptr;
    const auto quitSeconds = secondsSince (started);

    std::cout << "With a silent keyring: start " << startSeconds << " s, sign-in " << signInSeconds << " s, quit "
              << quitSeconds << " s" << std::endl;
    EXPECT_LT (startSeconds, ceilingSeconds);
    EXPECT_LT (signInSeconds, ceilingSeconds);
    EXPECT_LT (quitSeconds, ceilingSeconds);
    EXPECT_EQ (Settings (settingsFile.getFile(), nullptr).getMail(), "bo@orlavo.example");
}
} // namespace
} // namespace orlavo
