// A later instance of the application as the single-instance tests start it: it takes the
// command line's project path against its own working folder and tries the channel.
//   orlavo_instance_child CHANNEL_FOLDER WORKING_FOLDER [COMMAND_LINE]
// Exits with 10 when it became the running instance, 11 when it handed its message on, 12 when
// it ran alone, 2 on bad arguments.
#include "app/CommandLinePath.h"
#include "app/InstanceChannel.h"

#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc < 3 || ::chdir (argv[2]) != 0)
        return 2;

    const juce::String commandLine (argc > 3 ? juce::CharPointer_UTF8 (argv[3]) : juce::CharPointer_UTF8 (""));
    const auto message = orlavo::projectFileFromCommandLine (commandLine, juce::File::getCurrentWorkingDirectory()).getFullPathName();

    orlavo::InstanceChannel channel { juce::File (juce::CharPointer_UTF8 (argv[1])) };

    switch (channel.start (message, {}))
    {
        case orlavo::InstanceChannel::Role::running:
            return 10;
        case orlavo::InstanceChannel::Role::forwarded:
            return 11;
        case orlavo::InstanceChannel::Role::alone:
            return 12;
    }

    return 2;
}
