/*
 * A fake JUCE audio device type offering two output devices, which share a TestAudioDeviceState
 * with the test. Each played block records the device name, the rate and the per-channel peaks
 * under a mutex, then counts the block. Blocks are played either by a thread paced at the device's
 * rate or, in manual mode, one at a time when the test calls playManualBlock. The device sets that
 * manual block on start and clears it on stop, and a block never runs after audioDeviceStopped.
 */
#include "support/TestAudioDeviceType.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

namespace orlavo::test
{

std::vector<float> TestAudioDeviceState::peaks() const
{
    // Each getter copies under the lock because the audio thread writes these fields while tests
    // read them.
    const std::lock_guard<std::mutex> guard (lock);
    return channelPeaks;
}

juce::String TestAudioDeviceState::lastDeviceName() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return deviceName;
}

double TestAudioDeviceState::lastSampleRate() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return rate;
}

void TestAudioDeviceState::resetPeaks()
{
    const std::lock_guard<std::mutex> guard (lock);
    channelPeaks.clear();
}

void TestAudioDeviceState::recordBlock (const juce::String& name, double sampleRate, const float* const* channels, int count, int numSamples)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        deviceName = name;
        rate = sampleRate;
        // The vector only grows: after a 3-channel block, a 2-channel block updates entries 0 and
        // 1 and keeps the old peak in entry 2, and new entries start at 0.
        channelPeaks.resize (static_cast<size_t> (std::max (count, static_cast<int> (channelPeaks.size()))), 0.0f);

        for (int c = 0; c < count; ++c)
            for (int i = 0; i < numSamples; ++i)
                channelPeaks[static_cast<size_t> (c)] = std::max (channelPeaks[static_cast<size_t> (c)], std::abs (channels[c][i]));
    }

    ++blocksPlayed;
}

bool TestAudioDeviceState::playManualBlock()
{
    // The lock is held while the block plays, so setManualBlock (nullptr) in stop waits for a
    // block in progress before the callback hears that the device stopped.
    const std::lock_guard<std::mutex> guard (manualLock);

    if (! manualBlock)
        return false;

    manualBlock();
    return true;
}

void TestAudioDeviceState::setManualBlock (std::function<void()> playOne)
{
    const std::lock_guard<std::mutex> guard (manualLock);
    manualBlock = std::move (playOne);
}

namespace
{
// Positions in this list are the device indices that getIndexOfDevice and defaultOutput use.
const juce::StringArray outputNames { "Test Output A", "Test Output B" };

class TestAudioDevice final : public juce::AudioIODevice
{
public:
    TestAudioDevice (const juce::String& deviceName, std::shared_ptr<TestAudioDeviceState> stateToUse,
                     TestAudioDeviceType::Options optionsToUse)
        : AudioIODevice (deviceName, "Test"),
          state (std::move (stateToUse)),
          options (optionsToUse),
          buffers (TestAudioDeviceType::numChannels, std::vector<float> (static_cast<size_t> (options.blockSize)))
    {
        // channelPointers point into buffers, so buffers must not be resized afterwards.
        for (auto& b : buffers)
            channelPointers.push_back (b.data());
    }

    ~TestAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2", "Out 3" }; }
    juce::StringArray getInputChannelNames() override { return {}; }

    // Each device has a rate of its own, so that moving to the other one changes the rate.
    juce::Array<double> getAvailableSampleRates() override { return { getName() == outputNames[0] ? 44100.0 : 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { options.blockSize }; }
    int getDefaultBufferSize() override { return options.blockSize; }

    // The requested channels, rate and buffer size are ignored; the device always opens at its one
    // rate and counts the open in the shared state.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        rate = getAvailableSampleRates()[0];
        opened = true;
        ++state->devicesOpened;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // A null callback or a second start is ignored; the callback hears audioDeviceAboutToStart
        // before any block can play.
        if (newCallback == nullptr || running)
            return;

        callback = newCallback;
        callback->audioDeviceAboutToStart (this);
        running = true;

        if (options.manual)
        {
            state->setManualBlock ([this]
                                   {
                                       playOneBlock();
                                   });
            return;
        }

        // The thread uses this device; stop joins it, and the destructor reaches stop through
        // close.
        thread = std::thread ([this]
                              {
                                  play();
                              });
    }

    void stop() override
    {
        if (! running)
            return;

        {
            // Clearing running under stopLock means the playing thread, which checks running under
            // the same lock, cannot miss the notification between its check and its wait.
            const std::lock_guard<std::mutex> guard (stopLock);
            running = false;
        }

        stopped.notify_all();

        // In manual mode, clearing the block waits for one in progress; otherwise the join waits
        // for the thread's last block.
        if (options.manual)
            state->setManualBlock (nullptr);
        else
            thread.join();

        // The callback is told it stopped only once no further block can call it.
        callback->audioDeviceStopped();
        callback = nullptr;
    }

    bool isPlaying() override { return running; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return options.blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }

    juce::BigInteger getActiveOutputChannels() const override
    {
        juce::BigInteger channels;
        channels.setRange (0, TestAudioDeviceType::numChannels, true);
        return channels;
    }

    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return options.outputLatency; }
    int getInputLatencyInSamples() override { return 0; }

private:
    // One block: the buffers hold what a device leaves there before the callback, then the
    // callback's samples, which are recorded.
    void playOneBlock()
    {
        // A callback that leaves a channel untouched shows a peak of 1.0 for that channel instead
        // of 0.
        for (auto& b : buffers)
            std::fill (b.begin(), b.end(), 1.0f);

        // The block has no input channels and an empty context.
        callback->audioDeviceIOCallbackWithContext (nullptr, 0, channelPointers.data(), TestAudioDeviceType::numChannels,
                                                    options.blockSize, {});
        state->recordBlock (getName(), rate, channelPointers.data(), TestAudioDeviceType::numChannels, options.blockSize);
    }

    // Plays blocks at the pace of the device's rate, as a sound card asks for them.
    void play()
    {
        // One block lasts blockSize / rate seconds; for example, 512 samples at 48000 Hz take
        // about 10.7 ms.
        const auto blockTime = std::chrono::duration<double> (options.blockSize / rate);
        auto next = std::chrono::steady_clock::now();

        for (;;)
        {
            playOneBlock();
            // next moves in fixed steps from the first block rather than from now, so time spent
            // in the callback does not add drift.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
            std::unique_lock<std::mutex> guard (stopLock);

            // wait_until returns true as soon as stop clears running, and false at the deadline,
            // which leads to the next block.
            if (stopped.wait_until (guard, next, [this]
                                    {
                                        return ! running;
                                    }))
                return;
        }
    }

    std::shared_ptr<TestAudioDeviceState> state;
    const TestAudioDeviceType::Options options;
    std::vector<std::vector<float>> buffers;
    std::vector<float*> channelPointers;
    double rate = 44100.0;
    bool opened = false;
    std::atomic<bool> running { false };
    juce::AudioIODeviceCallback* callback = nullptr;
    std::mutex stopLock;
    std::condition_variable stopped;
    std::thread thread;
};
} // namespace

TestAudioDeviceType::TestAudioDeviceType (std::shared_ptr<TestAudioDeviceState> stateToUse)
    : TestAudioDeviceType (std::move (stateToUse), Options())
{
}

TestAudioDeviceType::TestAudioDeviceType (std::shared_ptr<TestAudioDeviceState> stateToUse, Options optionsToUse)
    : AudioIODeviceType ("Test"),
      state (std::move (stateToUse)),
      options (optionsToUse)
{
}

juce::StringArray TestAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? juce::StringArray() : outputNames;
}

int TestAudioDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    // The test chooses the default output through the shared state, and may change it while the
    // type is in use.
    return forInput ? -1 : state->defaultOutput.load();
}

int TestAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // Inputs, a null device and unknown names all give -1.
    return device == nullptr || asInput ? -1 : outputNames.indexOf (device->getName());
}

juce::AudioIODevice* TestAudioDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String&)
{
    // An unknown output name gives null and the input name is ignored; otherwise the caller takes
    // ownership of the new device.
    if (! outputNames.contains (outputDeviceName))
        return nullptr;

    return new TestAudioDevice (outputDeviceName, state, options);
}

} // namespace orlavo::test
