#pragma once
// Tarnix3's device manager over the scripted plug-in (FakePluginRig), the scripted audio
// devices and MIDI inputs (ScriptedAudioDevice.h), with "standalone.pref" in the rig's folder:
// where the device manager's, the settings panel's and the main window's tests start.

#include "support/FakePluginRig.h"
#include "support/ScriptedAudioDevice.h"

#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"

#include <memory>

namespace TarnixTest {

class ScriptedHostIO
{
public:
    ScriptedHostIO()
        : mPrefs(juce::File(mRig.Folder() / "standalone.pref"), juce::PropertiesFile::Options())
    {
        GetDeviceScript() = DeviceScript();
    }
    ~ScriptedHostIO() { mManager.reset(); }
    ScriptedHostIO(const ScriptedHostIO&) = delete;
    ScriptedHostIO& operator=(const ScriptedHostIO&) = delete;

    // A new manager (the preferences read as they stand) over a new plug-in instance.
    Meridane::Standalone::HostIOManager& Make(
        juce::StringArray inMidiInputs = {},
        Meridane::Standalone::IMidiInputNotifier* inNotifier = nullptr)
    {
        mManager.reset();
        Meridane::Standalone::Vst3Plugin& plugin = mRig.Create();
        plugin.InitController();
        mManager = std::make_unique<Meridane::Standalone::HostIOManager>(
            &mPrefs, &plugin, inNotifier, mRig.Reports(), &ScriptedDeviceType::Create,
            [inMidiInputs](juce::AudioDeviceManager&, juce::MidiInputCallback&) {
                return std::make_unique<ScriptedMidiInputs>(inMidiInputs);
            });
        return *mManager;
    }
    ScriptedDevice* Device()
    {
        return dynamic_cast<ScriptedDevice*>(mManager->getCurrentAudioDevice());
    }
    // A block through the open device, which carries out the commands posted, then the next
    // one: what the plug-in plays once the commands took effect.
    float Tick()
    {
        if (Device() == nullptr)
            return 0.0f;
        Device()->Tick();
        return Device()->Tick();
    }

    FakePluginRig mRig;
    juce::PropertiesFile mPrefs;
    std::unique_ptr<Meridane::Standalone::HostIOManager> mManager;
};

}  // namespace TarnixTest
