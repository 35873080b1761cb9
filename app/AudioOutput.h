#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <vector>

namespace orlavo
{

class AudioKernel;

// The application's sound output: the device manager with its source player, opened with no
// inputs and two outputs on the system's default device, feeding the device's blocks from the
// kernel. It follows the system's default output device and tells its owner when the device
// runs at another rate than the kernel's, so that the piece can be made again at that rate, and
// gives the kernel the device's output latency, so that the music is heard with the picture.
//
// Threads. Construction, open, close, checkDefaultOutputDevice and the destructor run on the
// message thread. getNextAudioBlock runs on the device's thread; it allocates nothing and takes
// no lock. prepareToPlay may come on either; the kernel's format is changed on the message thread.
class AudioOutput final : public juce::AudioSource
{
public:
    static constexpr int numOutputChannels = 2;

    // formatChanged runs on the message thread after the kernel took a new rate from the device.
    AudioOutput (AudioKernel& kernel, std::function<void()> formatChanged);

    // Closes the output.
    ~AudioOutput() override;

    // Opens (or opens again) the default output device with no inputs and two outputs. Without a
    // device nothing opens and the application runs silent; one line says so.
    void open();

    // Detaches the source and closes the device.
    void close();

    // The check run every millisecond: when the default output device's name has changed since
    // the output was last opened, the output is opened again. Reads the device type's known
    // device names; does not scan for devices.
    void checkDefaultOutputDevice();

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::String getLastDefaultOutputDevice() const { return lastDefaultOutputDevice; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

private:
    juce::String currentDefaultOutputDevice();
    void applyRate (double sampleRate);
    void updateLatency();

    AudioKernel& kernel;
    std::function<void()> formatChanged;
    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer sourcePlayer;
    std::vector<float*> channelPointers; // sized in prepareToPlay, while no block is being played
    juce::String lastDefaultOutputDevice;
    bool playerAttached = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioOutput)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioOutput)
};

// The number of channels a device block gets from the kernel: the smaller of the block buffer's
// channels and the prepared channel pointers. Any thread.
int outputChannelsToWrite (int bufferChannels, size_t preparedPointers) noexcept;

} // namespace orlavo
