#pragma once
// A scripted VST3 plug-in for the host-side tests: a factory with a controller class first and
// two audio module classes ("Fake Instrument", then "Second Instrument"), whose objects write
// every call a host makes into a journal ("component initialize", "controller setActive 1",
// "component destroyed", "ModuleExit", ...). The script says which calls fail, whether the
// component is its own controller, what the states hold, what the controller asks of its
// handler and how it maps MIDI controllers.
//
// Built into the test programs (GetFakeVst3Control, MakeFakeVst3Factory) and into the module
// fake_vst3_module, which exports ModuleEntry, GetPluginFactory and ModuleExit over the same
// classes, and FakeVst3GetControl for the test that loaded it: a test opens the module first
// with dlopen, writes the script, lets the host under test load and unload it, and reads the
// journal before it closes its own handle.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace TarnixTest {

struct FakeVst3Script
{
    std::string mVendor = "Meridane";  // the factory's vendor
    bool mRefuseEntry = false;
    bool mNoFactory = false;
    bool mNoAudioModuleClass = false;  // the factory lists the controller class only
    bool mSingleObject = false;        // the component is its own controller
    bool mRefuseComponentInit = false;
    bool mRefuseControllerInit = false;
    bool mNoController = false;  // the component names no controller class
    bool mRefuseGetState = false;
    bool mWriteStateThenRefuse = false;  // getState writes its bytes, then answers kResultFalse
    bool mRefuseSetState = false;
    bool mThrowInProcess = false;  // process throws std::runtime_error
    int mThrowOtherInProcess = 0;  // process throws an int (any non-zero value)
    std::vector<char> mComponentState = {'c', 'o', 'm', 'p'};
    std::vector<char> mControllerState = {'c', 't', 'r', 'l'};
    int mParameterCount = 4;
    // Controllers 0..119 of channels 0..15 map to id 1000 + channel * 200 + controller, 128
    // (pressure) and 129 (pitch bend) too; others answer kResultFalse.
    bool mNoMidiMapping = false;  // the controller offers no IMidiMapping
    // The id of a MIDI-channel parameter (none below 0): while it selects channel c (its value
    // x 15, rounded) only channel c's controllers are mapped, and a change of it through
    // setParamNormalized announces restartComponent(kMidiCCAssignmentChanged) to the handler.
    int mMidiChannelParam = -1;
    // Outputs: every channel of output bus 0 gets this value in process.
    float mOutputValue = 0.25f;
    int mOutputBusChannels = 2;
    int mOutputBuses = 1;  // main audio output buses
    // Auxiliary audio buses after the main ones, each of two channels, declared default-active.
    int mAuxInputBuses = 0;
    int mAuxOutputBuses = 0;
    int mEventInputBuses = 1;
    int mEventOutputBuses = 0;
    // Points process writes into the output parameter changes, per parameter id, in order.
    std::vector<std::pair<Steinberg::Vst::ParamID, std::vector<double>>> mOutputPoints;
    // Flags of a restartComponent the next process call asks of the handler (0: none).
    int mRestartFlagsInProcess = 0;
    // Whether process records what it received (recording allocates).
    bool mRecordProcess = true;
    // The controller's editor view (createView): none without a maker. The view made is the
    // test's own; the host's reference to it is handed back with release.
    std::function<Steinberg::IPlugView*()> mMakeView;
};

// What one process call received, beyond its changes and events.
struct FakeProcessRecord
{
    bool mHasInputEvents = false;
    bool mHasOutputEvents = false;
    std::vector<Steinberg::uint64> mInputSilence;  // per input bus
    std::vector<std::vector<float*>> mInputChannels;
    std::vector<std::vector<float*>> mOutputChannels;
    bool mHasContext = false;
    Steinberg::Vst::ProcessContext mContext{};
};

struct FakeVst3Control
{
    FakeVst3Script mScript;
    std::vector<std::string> mJournal;
    // Parameter values of the controller by id (getParamNormalized / setParamNormalized).
    std::map<Steinberg::Vst::ParamID, double> mParamValues;
    // The last state the component and the controller were given.
    std::vector<char> mReceivedComponentState;
    std::vector<char> mReceivedControllerState;
    // Per process call: the parameter changes seen (id, value of the last point) and the events.
    std::vector<std::vector<std::pair<Steinberg::uint32, double>>> mProcessedChanges;
    std::vector<std::vector<Steinberg::Vst::Event>> mProcessedEvents;
    std::vector<FakeProcessRecord> mProcessed;
    Steinberg::Vst::IComponentHandler* mHandler = nullptr;
    // The host context the component was initialised with (not held).
    Steinberg::FUnknown* mHostContext = nullptr;
    int mLiveObjects = 0;
    int mProcessCount = 0;  // process calls that did not throw

    void Reset();
    // Any thread (the audio thread's activation calls and the message thread's edits).
    void Write(const std::string& line);
    // Any thread, against Write.
    bool Contains(const std::string& line) const;
    // Journal lines in order, those that start with `prefix` only.
    std::vector<std::string> Lines(const std::string& prefix) const;
};

// The control of this module's copy of the classes.
FakeVst3Control& GetFakeVst3Control();
// A new factory over the classes (one reference, the caller's).
Steinberg::IPluginFactory* MakeFakeVst3Factory();

}  // namespace TarnixTest

#include "pluginterfaces/base/fplatform.h"

extern "C" SMTG_EXPORT_SYMBOL TarnixTest::FakeVst3Control* FakeVst3GetControl();
