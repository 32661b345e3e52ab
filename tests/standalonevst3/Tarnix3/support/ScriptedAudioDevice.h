#pragma once
// Audio device types for the device manager's tests: devices that open or refuse as scripted
// and run no thread of their own; a test plays one block through the manager with Tick.
//
// Type "Scripted": "Alpha" (2 outputs, the default), "Beta" (4 outputs, a control panel),
// "Broken" (never opens). Type "Other": "Gamma" (2 outputs). Type "Silent": no device.
// Every device offers 44100, 48000 and 96000 Hz and 64, 128, 256, 441 and 512 samples; the
// script refuses some of them, one open given by its number, or every open.

#include "standalonevst3/Tarnix3/Devices/MidiInputs.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <set>

namespace TarnixTest {

struct DeviceScript
{
    std::set<int> mRefusedRates;
    std::set<int> mRefusedSizes;
    bool mRefuseEveryOpen = false;
    int mRefusedOpen = 0;  // the open of that number (mOpens after it) is refused; 0: none
    int mOpens = 0;
};

inline DeviceScript& GetDeviceScript()
{
    static DeviceScript script;
    return script;
}

class ScriptedDevice : public juce::AudioIODevice
{
public:
    ScriptedDevice(const juce::String& inName, const juce::String& inType, int inOutputs)
        : juce::AudioIODevice(inName, inType), mOutputs(inOutputs)
    {
    }
    ~ScriptedDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 0; i < mOutputs; ++i)
            names.add("Out " + juce::String(i + 1));
        return names;
    }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0, 96000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {64, 128, 256, 441, 512}; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open(const juce::BigInteger&, const juce::BigInteger& inOutputs, double inRate,
                      int inSize) override
    {
        DeviceScript& script = GetDeviceScript();
        ++script.mOpens;
        if (getName() == "Broken" || script.mRefuseEveryOpen ||
            script.mOpens == script.mRefusedOpen)
            return "the device does not open";
        if (script.mRefusedRates.count(static_cast<int>(inRate)) != 0)
            return "rate refused";
        if (script.mRefusedSizes.count(inSize) != 0)
            return "size refused";
        mActive = inOutputs;
        mActive.setRange(mOutputs, 256, false);
        mRate = inRate;
        mSize = inSize;
        mOpen = true;
        return {};
    }
    void close() override
    {
        stop();
        mOpen = false;
    }
    bool isOpen() override { return mOpen; }
    void start(juce::AudioIODeviceCallback* inCallback) override
    {
        if (inCallback != nullptr)
            inCallback->audioDeviceAboutToStart(this);
        mCallback = inCallback;
    }
    void stop() override
    {
        if (mCallback != nullptr)
            mCallback->audioDeviceStopped();
        mCallback = nullptr;
    }
    bool isPlaying() override { return mCallback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return mSize; }
    double getCurrentSampleRate() override { return mRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return mActive; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    bool hasControlPanel() const override { return getName() == "Beta"; }

    // One block through the callback (the device manager's, then the streamer's); the first
    // active channel's first sample afterwards.
    float Tick(int inFrames = 64)
    {
        std::vector<std::vector<float>> buffers(static_cast<size_t>(mActive.countNumberOfSetBits()),
                                                std::vector<float>(static_cast<size_t>(inFrames),
                                                                   9.0f));
        std::vector<float*> pointers;
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
        if (mCallback != nullptr)
            mCallback->audioDeviceIOCallbackWithContext(nullptr, 0, pointers.data(),
                                                        static_cast<int>(pointers.size()), inFrames,
                                                        {});
        return buffers.empty() ? 0.0f : buffers[0][0];
    }

private:
    int mOutputs;
    juce::BigInteger mActive;
    double mRate = 0.0;
    int mSize = 0;
    bool mOpen = false;
    juce::AudioIODeviceCallback* mCallback = nullptr;
};

class ScriptedDeviceType : public juce::AudioIODeviceType
{
public:
    // inDevices: name and output count, the first being the default.
    ScriptedDeviceType(const juce::String& inName,
                       std::vector<std::pair<juce::String, int>> inDevices)
        : juce::AudioIODeviceType(inName), mDevices(std::move(inDevices))
    {
    }
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool inInputs) const override
    {
        juce::StringArray names;
        if (!inInputs)
            for (const auto& device : mDevices)
                names.add(device.first);
        return names;
    }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* inDevice, bool inAsInput) const override
    {
        return inDevice != nullptr ? getDeviceNames(inAsInput).indexOf(inDevice->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& inOutput, const juce::String&) override
    {
        for (const auto& device : mDevices)
            if (device.first == inOutput)
                return new ScriptedDevice(inOutput, getTypeName(), device.second);
        return nullptr;
    }

    // The device types of the tests, in this order.
    static void Create(juce::OwnedArray<juce::AudioIODeviceType>& ioTypes)
    {
        ioTypes.add(new ScriptedDeviceType("Scripted", {{"Alpha", 2}, {"Beta", 4}, {"Broken", 2}}));
        ioTypes.add(new ScriptedDeviceType("Other", {{"Gamma", 2}}));
        ioTypes.add(new ScriptedDeviceType("Silent", {}));
    }

private:
    std::vector<std::pair<juce::String, int>> mDevices;
};

// MIDI inputs by name, enabled or not.
class ScriptedMidiInputs : public Meridane::Standalone::IMidiInputs
{
public:
    explicit ScriptedMidiInputs(juce::StringArray inNames) : mNames(std::move(inNames)) {}
    juce::StringArray GetNames() override { return mNames; }
    bool SetEnabled(const juce::String& inName, bool inEnabled) override
    {
        if (!mNames.contains(inName))
            return false;
        if (inEnabled)
            mEnabled.insert(inName);
        else
            mEnabled.erase(inName);
        return true;
    }
    bool IsEnabled(const juce::String& inName) override { return mEnabled.count(inName) != 0; }

    juce::StringArray mNames;
    std::set<juce::String> mEnabled;
};

}  // namespace TarnixTest
