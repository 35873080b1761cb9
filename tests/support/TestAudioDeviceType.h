#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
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

    // With a device of manual pace running: plays its next block on the calling thread and
    // returns true. False when no such device runs.
    bool playManualBlock();

    // Set by a manual device while it runs.
    void setManualBlock (std::function<void()> playOne);

private:
    std::mutex manualLock;
    std::function<void()> manualBlock;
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
//
// Options give the devices another block size, an output latency to report, and a manual pace:
// no thread, each block played when the test calls TestAudioDeviceState::playManualBlock, so
// that positions can be checked block by block without depending on timing.
class TestAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    static constexpr int blockSize = 8192;
    static constexpr int numChannels = 3;

    struct Options
    {
        int blockSize = TestAudioDeviceType::blockSize;
        int outputLatency = 0; // samples, as the device reports it
        bool manual = false;
    };

    explicit TestAudioDeviceType (std::shared_ptr<TestAudioDeviceState> state);
    TestAudioDeviceType (std::shared_ptr<TestAudioDeviceState> state, Options options);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    std::shared_ptr<TestAudioDeviceState> state;
    Options options;
};

} // namespace orlavo::test
