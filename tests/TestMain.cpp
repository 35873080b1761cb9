// Shared main for every test executable: points HOME and XDG_CONFIG_HOME at a fresh temporary
// folder so no test touches the user's files (nor their keyring), then sets up JUCE once.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>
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

    // A bare virtual display has no window manager, so the window-manager atoms that JUCE looks
    // up without creating them do not exist, and its first property change on a window ends
    // the process with BadAtom. A desktop always has them; here the test run creates them. The
    // connection stays open for the whole run: a virtual display forgets its atoms when its
    // last client leaves.
    void makeWindowManagerAtomsExist()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (openDisplay != nullptr && internAtom != nullptr)
        {
            if (auto* display = openDisplay (nullptr))
            {
                for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                          "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                          "_NET_WM_STATE_HIDDEN" })
                    internAtom (display, name, 0);
            }
        }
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
    makeWindowManagerAtomsExist();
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
