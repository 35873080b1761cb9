#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/types.h>

namespace orlavo::test
{

// A keyring that never answers: a private session bus (a dbus-daemon of its own) on which a
// stand-in Secret Service (orlavo_silent_secret_service) owns org.freedesktop.secrets and swallows
// every call. While the object lives, DBUS_SESSION_BUS_ADDRESS names that bus.
//
// The stand-in ends with the object. The bus lives until the test process ends (the kernel ends it
// then): the framework's session-bus connection, once made, ends its process when the bus goes.
class SilentKeyring final
{
public:
    // Fails the calling test when the bus or the stand-in cannot start.
    SilentKeyring();
    ~SilentKeyring();

    bool isReady() const noexcept { return service > 0; }

private:
    // In the test's own home folder, which goes with the test process.
    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("keyring", {});
    pid_t bus = -1;
    pid_t service = -1;
    std::optional<std::string> previousAddress;

    JUCE_DECLARE_NON_COPYABLE (SilentKeyring)
};

} // namespace orlavo::test
