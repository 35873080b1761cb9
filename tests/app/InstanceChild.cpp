// A later instance of the application as the single-instance tests start it: it takes the
// project path from its arguments, as the application does, against its own working folder and
// tries the channel.
//   orlavo_instance_child CHANNEL_FOLDER WORKING_FOLDER [ARGUMENT...]
// Exits with 10 when it became the running instance, 11 when it handed its message on, 12 when
// it ran alone, 2 on bad arguments.
//
// With ORLAVO_INSTANCE_RECORD=FILE in its environment, an instance that becomes the running one
// stays: it creates FILE empty once it listens, appends every message that reaches it, each
// followed by a NUL byte, and runs until it is ended by a signal.
#include "app/CommandLinePath.h"
#include "app/InstanceChannel.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc < 3 || ::chdir (argv[2]) != 0)
        return 2;

    juce::StringArray arguments;

    for (int i = 3; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    const auto message = orlavo::projectFileFromArguments (arguments, juce::File::getCurrentWorkingDirectory()).getFullPathName();
    const char* record = std::getenv ("ORLAVO_INSTANCE_RECORD");
    const juce::ScopedJuceInitialiser_GUI juce;

    orlavo::InstanceChannel channel { juce::File (juce::CharPointer_UTF8 (argv[1])) };

    const auto role = channel.start (message, [record] (const juce::String& received)
                                     {
                                         std::ofstream out (record, std::ios::binary | std::ios::app);
                                         out << received.toStdString() << '\0';
                                     });

    switch (role)
    {
        case orlavo::InstanceChannel::Role::running:
            if (record == nullptr)
                return 10;

            std::ofstream (record, std::ios::binary | std::ios::trunc).close();
            juce::MessageManager::getInstance()->runDispatchLoop();
            return 10;
        case orlavo::InstanceChannel::Role::forwarded:
            return 11;
        case orlavo::InstanceChannel::Role::alone:
            return 12;
    }

    return 2;
}
