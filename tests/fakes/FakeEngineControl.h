#pragma once
// The script and the records of the fake engine library (tests/fakes/FakeEngine.cpp), shared by
// that library and the tests that load it.
//
// The fake library exports only GetProcessorFactory, like a real engine library. A test makes a
// FakeEngineControl, fills its script and keeps it alive while engines from the library exist;
// the control publishes its address in the environment variable kFakeEngineControlEnv, and
// every factory the library creates afterwards follows that control: its texts, its
// processors' parameter table and behaviour come from the script, and every processor records
// what the plug-in did to it. Without a control the library runs a small built-in script.
//
// Header only: both modules compile the same inline code, so the objects may be shared. The
// records outlive the library (tests read them after it is released), so they hold no object
// whose destruction would call into the library's code. The records are written by the engine
// calls (the audio thread for Process); tests read them once
// those calls are over.

#include "engine/interface/ProcessorInterface.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TarnixTest {

constexpr const char* kFakeEngineControlEnv = "TARNIX_FAKE_ENGINE_CONTROL";

// One engine parameter.
struct FakeEngineParam
{
    std::string mName;  // empty: reported as "param <id>"
    int32_t mId = 0;
    float mValue = 0.0f;     // initial normalised value
    int32_t mValuesNb = 0;   // reported in ParamInfo::mValuesNb when not 0
    uint32_t mDataSize = 0;  // not 0: a data parameter of that many bytes
};

struct FakeEngineScript
{
    std::string mVersion = "?.?.?";
    std::string mVendor = "Meridane Test";
    std::string mProductName = "FakeEngine";
    // Reported by GetParamInfoByIndex in this order.
    std::vector<FakeEngineParam> mParams;
    bool mFactoryReturnsNull = false;
    bool mRefuseInit = false;
    bool mRefuseTerminate = false;
    // GetParamInfoByIndex fails for this index (-1: never).
    int32_t mFailParamInfoIndex = -1;
    // SetParameter and SetParameterData refuse these ids.
    std::set<int32_t> mRefusedParamIds;
    int32_t mInputsNb = 2;
    int32_t mOutputsNb = 2;
    // Output channel c copies input channel c when it exists, else holds mFixedOutput.
    bool mEchoInputs = true;
    float mFixedOutput = 0.0f;
    // Handed out by every block.
    std::vector<Meridane::Processor::ParameterPacket> mOutputParamChanges;
    std::vector<Meridane::Processor::MidiPacket> mOutputMidi;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> mOutputData;
    // The state GetState hands out.
    std::vector<uint8_t> mState = {1, 2, 3, 4};
    // False: Process records nothing about its blocks (no allocation per block), for
    // benchmarks that need a do-nothing engine.
    bool mRecordBlocks = true;
};

// What one processor saw.
struct FakeProcessorRecord
{
    std::vector<std::string> mCalls;  // "Init", "SetUpProcessing 48000", "SetParameter 3 0.5", ...
    std::map<int32_t, float> mValues;
    std::map<int32_t, std::vector<uint8_t>> mDataValues;
    std::vector<uint8_t> mState;
    bool mInitialized = false;
    bool mDeleted = false;
    float mSampleRate = 0.0f;
    int32_t mProcessCalls = 0;
    int32_t mLastFramesNb = 0;
    int32_t mLastInputsNb = 0;
    int32_t mLastOutputsNb = 0;
    // The block record's context as the engine got it.
    float mLastRecordRate = 0.0f;
    float mLastTempo = 0.0f;
    uint8_t mLastPlaying = 0;
    int32_t mLastOffline = 0;
    // The first sample of each input channel of the last block (0 for a null channel).
    std::vector<float> mLastFirstInputSamples;
    std::vector<Meridane::Processor::ParameterPacket> mParamChangesIn;
    std::vector<Meridane::Processor::MidiPacket> mMidiIn;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> mMsgIn;
    Meridane::Processor::IProcessorHandler* mHandler = nullptr;

    bool Saw(const std::string& inCall) const
    {
        for (const std::string& call : mCalls)
            if (call == inCall)
                return true;
        return false;
    }
};

class FakeEngineControl
{
public:
    // Publishes this control unless inPublish is false (the library's built-in control).
    explicit FakeEngineControl(bool inPublish = true) : mPublished(inPublish)
    {
        if (!mPublished)
            return;
        char address[32];
        std::snprintf(address, sizeof(address), "%p", static_cast<void*>(this));
        ::setenv(kFakeEngineControlEnv, address, 1);
    }
    ~FakeEngineControl()
    {
        if (mPublished)
            ::unsetenv(kFakeEngineControlEnv);
    }
    FakeEngineControl(const FakeEngineControl&) = delete;
    FakeEngineControl& operator=(const FakeEngineControl&) = delete;

    // The control published in the environment, or null.
    static FakeEngineControl* FromEnvironment()
    {
        const char* text = std::getenv(kFakeEngineControlEnv);
        if (text == nullptr)
            return nullptr;
        void* address = nullptr;
        return std::sscanf(text, "%p", &address) == 1 ? static_cast<FakeEngineControl*>(address)
                                                      : nullptr;
    }

    // The record of the n-th processor created (from 0), or null.
    FakeProcessorRecord* Processor(std::size_t inIndex) const
    {
        return inIndex < mProcessors.size() ? mProcessors[inIndex].get() : nullptr;
    }
    FakeProcessorRecord* LastProcessor() const
    {
        return mProcessors.empty() ? nullptr : mProcessors.back().get();
    }

    FakeEngineScript mScript;
    // Runs inside every engine Terminate, before it answers.
    std::function<void()> mOnTerminate;
    // Runs inside every engine Process after the block is recorded, before it renders; it may
    // throw (the exception leaves the engine call) or wait for the test.
    std::function<void()> mOnProcess;
    // In creation order; owned here (plain deletes only: nothing made by the library's code
    // may need that code once the library is unloaded).
    std::vector<std::unique_ptr<FakeProcessorRecord>> mProcessors;
    // Lifecycle of the engine objects: "factory", "~factory", "processor 0", "~processor 0", ...
    std::vector<std::string> mEvents;

private:
    bool mPublished;
};

}  // namespace TarnixTest
