#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace orlavo::test
{

// What the test devices share with the test: the blocks they played and which device the system
// names as its default output.
struct TestAudioDeviceState
{
    // Index into TestAudioDeviceType's output names; the test changes it to move the default.
    std::atomic<int> defaultOutput { 0 };

    std::atomic<int> blocksPlayed { 0 };
    std::atomic<int> devicesOpened { 0 };

    // The largest absolute sample each output channel has played since the last reset, and the
    // name and rate of the device that played it.
    std::vector<float> peaks() const;
    juce::String lastDeviceName() const;
    double lastSampleRate() const;
    void resetPeaks();

    // Called by the device's thread after each block.
    void recordBlock (const juce::String& deviceName, double rate, const float* const* channels, int numChannels, int numSamples);

private:
    mutable std::mutex lock;
    std::vector<float> channelPeaks;
    juce::String deviceName;
    double rate = 0.0;
};

// An audio device type for tests, in place of a sound card: its devices "Test Output A" and
// "Test Output B" play blocks of blockSize samples on numChannels output channels on a thread of
// their own, paced as a real device at its rate, and record what they were given. Register it on
// a device manager with addAudioDeviceType before the manager is first initialised: it is then
// the only type, and the one chosen.
class TestAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    static constexpr int blockSize = 8192;
    static constexpr int numChannels = 3;

    explicit TestAudioDeviceType (std::shared_ptr<TestAudioDeviceState> state);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    std::shared_ptr<TestAudioDeviceState> state;
};

} // namespace orlavo::test
