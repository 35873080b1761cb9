// Shared main for every test executable: points HOME, XDG_CONFIG_HOME and TMPDIR at a fresh
// temporary folder so no test touches the user's files (nor their keyring), then sets up JUCE once.
#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
std::string makeTemporaryHome()
{
    const auto base = std::filesystem::temp_directory_path() / "orlavo-test-XXXXXX";
    std::string pattern = base.string();

    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    std::filesystem::create_directories (pattern + "/.config");

    // And a temporary folder of its own, shared only with the programs a test starts: an export
    // removes the temporary files that ended exports left there, and tests running side by side
    // must not take each other's for those.
    setenv ("TMPDIR", (pattern + "/tmp").c_str(), 1);
    std::filesystem::create_directories (pattern + "/tmp");

    // Nor the user's keyring: without a session bus the credential store keeps nothing.
    // The keyring test brings a private bus of its own and says so.
    if (std::getenv ("ORLAVO_TEST_PRIVATE_SESSION_BUS") == nullptr)
    {
        unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        setenv ("XDG_RUNTIME_DIR", (pattern + "/run").c_str(), 1);
        std::filesystem::create_directories (pattern + "/run");
    }

    return pattern;
}

bool isListingOnly (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]) == "--gtest_list_tests")
            return true;

    return false;
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    if (isListingOnly (argc, argv))
        return RUN_ALL_TESTS();

    const auto home = makeTemporaryHome();
    orlavo::test::makeWindowManagerAtomsExist();
    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (! home.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }

    return result;
}
