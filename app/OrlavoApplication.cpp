#include "app/OrlavoApplication.h"

#include "app/CommandLinePath.h"
#include "backend/BackendClient.h"
#include "platform/ProcessRunner.h"

namespace orlavo
{

void OrlavoApplication::initialise (const juce::String&)
{
    // Logout and shutdown end the app with SIGTERM or SIGHUP: a running export's ffmpeg, and what
    // it started, end with it.
    endChildrenOnTerminationSignals();

    // The path comes from the arguments as given: the framework's command-line text joins them
    // and trims the result, which would cut a tab or a line feed a file name begins with.
    const auto project = projectFileFromArguments (getCommandLineParameterArray(), juce::File::getCurrentWorkingDirectory());

    // A later instance sends the project path resolved against its own working folder and ends
    // once the running one has taken it; when it is not taken, the channel has said so on
    // standard error and this instance opens its own window.
    instanceChannel = std::make_unique<InstanceChannel>();

    if (instanceChannel->start (project.getFullPathName(), [this] (const juce::String& path)
                                {
                                    anotherInstanceStarted (path);
                                })
        == InstanceChannel::Role::forwarded)
    {
        instanceChannel = nullptr;
        quit();
        return;
    }

    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    if (project != juce::File())
        openProjectFile (project);
}

void OrlavoApplication::shutdown()
{
    mainWindow = nullptr;
    instanceChannel = nullptr;
    BackendClient::getInstance().waitForPendingRequests();
}

void OrlavoApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    if (commandLine.isNotEmpty())
        openFileFromCommandLine (commandLine);
}

void OrlavoApplication::openFileFromCommandLine (const juce::String& commandLine)
{
    openProjectFile (projectFileFromArguments (juce::StringArray (commandLine), juce::File::getCurrentWorkingDirectory()));
}

void OrlavoApplication::openProjectFile (const juce::File& file)
{
    if (file == juce::File() || mainWindow == nullptr)
        return;

    mainWindow->getMainComponent().openUrl (juce::URL (file));
}

void OrlavoApplication::systemRequestedQuit()
{
    if (mainWindow == nullptr)
    {
        quit();
        return;
    }

    mainWindow->getMainComponent().checkUnsavedChanges ([] (bool proceed)
                                                        {
                                                            if (proceed)
                                                                JUCEApplicationBase::quit();
                                                        });
}

} // namespace orlavo

START_JUCE_APPLICATION (orlavo::OrlavoApplication)
