/*
 * Plays the kernel's output on the default device through a source player attached to the device
 * manager. open initialises the device, attaches this source once, updates the latency and records
 * the default device's name. checkDefaultOutputDevice compares that name with the current default
 * and opens the device again when it differs. prepareToPlay sizes the channel pointers and routes
 * the rate to applyRate on the message thread, where the kernel's format changes and formatChanged
 * runs. getNextAudioBlock then hands the block's channel pointers to the kernel.
 */
#include "app/AudioOutput.h"

#include "engine/AudioKernel.h"
#include "platform/PostToMessageThread.h"

#include <algorithm>
#include <iostream>

namespace orlavo
{

// Example: a 6-channel buffer with 2 prepared pointers gives 2, and a negative channel count is
// clamped to 0.
int outputChannelsToWrite (int bufferChannels, size_t preparedPointers) noexcept
{
    return static_cast<int> (std::min (static_cast<size_t> (std::max (bufferChannels, 0)), preparedPointers));
}

AudioOutput::AudioOutput (AudioKernel& kernelToUse, std::function<void()> formatChangedToCall)
    : kernel (kernelToUse),
      formatChanged (std::move (formatChangedToCall))
{
}

AudioOutput::~AudioOutput()
{
    close();
}

void AudioOutput::open()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto error = deviceManager.initialise (0, numOutputChannels, nullptr, true);

    // open runs again whenever the default device changes; without this flag the callback would be
    // added to the device manager a second time.
    if (! playerAttached)
    {
        sourcePlayer.setSource (this);
        deviceManager.addAudioCallback (&sourcePlayer);
        playerAttached = true;
    }

    updateLatency();

    if (deviceManager.getCurrentAudioDevice() == nullptr)
        std::cout << "No audio output device" << (error.isNotEmpty() ? " (" + error.toStdString() + ")" : std::string())
                  << ": running silent" << std::endl;

    // This is the name that checkDefaultOutputDevice compares against.
    lastDefaultOutputDevice = currentDefaultOutputDevice();
}

void AudioOutput::close()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (playerAttached)
    {
        deviceManager.removeAudioCallback (&sourcePlayer);
        sourcePlayer.setSource (nullptr);
        playerAttached = false;
    }

    deviceManager.closeAudioDevice();
}

juce::String AudioOutput::currentDefaultOutputDevice()
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return {};

    const auto names = type->getDeviceNames (false);
    const int index = type->getDefaultDeviceIndex (false);
    // A default index of -1, or one past the known names, gives an empty name.
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
}

void AudioOutput::checkDefaultOutputDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (deviceManager.getCurrentDeviceTypeObject() == nullptr)
        return;

    const auto name = currentDefaultOutputDevice();

    if (name == lastDefaultOutputDevice)
        return;

    open();
    lastDefaultOutputDevice = name;
}

void AudioOutput::prepareToPlay (int, double sampleRate)
{
    // The device is not playing blocks while it prepares, so the list may grow here.
    channelPointers.assign (static_cast<size_t> (numOutputChannels), nullptr);

    // On the message thread the rate is applied at once; from the device's thread it is posted
    // there, with the rate captured by value.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
        applyRate (sampleRate);
    else
        postToMessageThread (juce::WeakReference<AudioOutput> (this), [sampleRate] (AudioOutput& output)
                             {
                                 output.applyRate (sampleRate);
                             });
}

void AudioOutput::updateLatency()
{
    // The music is placed this far ahead of the picture when it follows the video.
    auto* device = deviceManager.getCurrentAudioDevice();
    const auto rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
    // Example: 480 samples of latency at 48000 Hz gives 0.01 s. With no device, or a rate of 0,
    // the latency is 0.
    kernel.setOutputLatency (rate > 0.0 ? device->getOutputLatencyInSamples() / rate : 0.0);
}

void AudioOutput::applyRate (double sampleRate)
{
    // The latency is updated before the rate test, because a reopened device may keep the same
    // rate but report another latency.
    updateLatency();

    // With an unchanged rate, the kernel keeps its format and formatChanged does not run.
    if (sampleRate <= 0.0 || sampleRate == kernel.getRate())
        return;

    kernel.setFormat (numOutputChannels, sampleRate);

    if (formatChanged)
        formatChanged();
}

void AudioOutput::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    auto* buffer = block.buffer;
    // Pointers past this count keep their old values, but the kernel is told to read only this
    // many.
    const int channels = outputChannelsToWrite (buffer->getNumChannels(), channelPointers.size());

    for (int c = 0; c < channels; ++c)
        channelPointers[static_cast<size_t> (c)] = buffer->getWritePointer (c, block.startSample);

    kernel.process (channelPointers.data(), channels, block.numSamples, 0, false);
}

} // namespace orlavo
