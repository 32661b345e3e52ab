// A stand-in engine library for the engine host tests: it exports GetProcessorFactory like a
// real engine and follows the script of the test's FakeEngineControl (see FakeEngineControl.h).

#include "fakes/FakeEngineControl.h"

#include <cstring>
#include <string>

using namespace Meridane::Processor;

namespace {

// An object of the library, not a heap object: it goes (with the records of its processors)
// when the library is unloaded, where a pointer to a heap object would be lost and the object
// leaked.
TarnixTest::FakeEngineControl& BuiltInControl()
{
    struct BuiltIn : TarnixTest::FakeEngineControl
    {
        BuiltIn() : FakeEngineControl(false)
        {
            mScript.mParams = {{"Volume", 0, 0.5f}, {"Mode", 1, 0.0f, 4}, {"", 2, 0.0f}};
        }
    };
    static BuiltIn control;
    return control;
}

std::string Number(float inValue)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(inValue));
    return text;
}

class FakeProcessor : public IProcessor
{
public:
    FakeProcessor(TarnixTest::FakeEngineControl& inControl)
        : mControl(inControl),
          mScript(inControl.mScript),
          mRecord(new TarnixTest::FakeProcessorRecord()),
          mIndex(inControl.mProcessors.size())
    {
        inControl.mProcessors.emplace_back(mRecord);
        inControl.mEvents.push_back("processor " + std::to_string(mIndex));
        for (const TarnixTest::FakeEngineParam& param : mScript.mParams)
        {
            if (param.mDataSize > 0)
                mRecord->mDataValues[param.mId].assign(param.mDataSize, 0);
            else
                mRecord->mValues[param.mId] = param.mValue;
        }
        mRecord->mState = mScript.mState;
    }
    ~FakeProcessor() override
    {
        mRecord->mDeleted = true;
        mControl.mEvents.push_back("~processor " + std::to_string(mIndex));
    }

    ProcessorInfo* GetInfo() override { return &mInfo; }

    bool Init(IProcessorHandler* inHandler) override
    {
        mRecord->mCalls.push_back("Init");
        mRecord->mHandler = inHandler;
        mHandler = inHandler;
        if (mScript.mRefuseInit)
            return false;
        mInfo.mParameterNumber = static_cast<int32_t>(mScript.mParams.size());
        mInfo.mInputsNb = mScript.mInputsNb;
        mInfo.mOutputsNb = mScript.mOutputsNb;
        mRecord->mInitialized = true;
        return true;
    }

    bool Terminate() override
    {
        mRecord->mCalls.push_back("Terminate");
        if (mControl.mOnTerminate)
            mControl.mOnTerminate();
        if (mScript.mRefuseTerminate)
            return false;
        mRecord->mInitialized = false;
        return true;
    }

    bool SetUpProcessing(float* inSampleRate) override
    {
        const float rate = inSampleRate != nullptr ? *inSampleRate : 0.0f;
        mRecord->mCalls.push_back("SetUpProcessing " + Number(rate));
        mRecord->mSampleRate = rate == 0.0f ? 44100.0f : rate;
        return true;
    }

    bool Process(ProcessData& ioData) override
    {
        if (!mRecord->mInitialized || ioData.mOutputs == nullptr)
        {
            Report("Ctor failed or no output channel");
            return false;
        }
        for (int32_t c = 0; c < ioData.mOutputsNb; ++c)
            if (ioData.mOutputs[c] == nullptr)
            {
                Report("Output channel " + std::to_string(c) + " empty (" +
                       std::to_string(ioData.mOutputsNb) + " should have been allocated)");
                return false;
            }
        if (mScript.mRecordBlocks)
            RecordBlock(ioData);
        if (mControl.mOnProcess)
            mControl.mOnProcess();
        for (int32_t c = 0; c < ioData.mOutputsNb; ++c)
        {
            const float* input =
                mScript.mEchoInputs && c < ioData.mInputsNb && ioData.mInputs != nullptr
                    ? ioData.mInputs[c]
                    : nullptr;
            for (int32_t f = 0; f < ioData.mFramesNb; ++f)
                ioData.mOutputs[c][f] = input != nullptr ? input[f] : mScript.mFixedOutput;
        }
        mOutParams = mScript.mOutputParamChanges;
        mOutMidi = mScript.mOutputMidi;
        mOutData.clear();
        for (auto& entry : mScript.mOutputData)
            mOutData.push_back(ParamData{entry.first, entry.second.size(),
                                         const_cast<uint8_t*>(entry.second.data())});
        ioData.mParamChangesOut = {static_cast<int32_t>(mOutParams.size()), mOutParams.data()};
        ioData.mMidiOutputs = {static_cast<int32_t>(mOutMidi.size()), mOutMidi.data()};
        ioData.mMsgOutputs = {static_cast<int32_t>(mOutData.size()), mOutData.data()};
        return true;
    }

    void RecordBlock(const ProcessData& ioData)
    {
        TarnixTest::FakeProcessorRecord& record = *mRecord;
        ++record.mProcessCalls;
        record.mLastFramesNb = ioData.mFramesNb;
        record.mLastInputsNb = ioData.mInputsNb;
        record.mLastOutputsNb = ioData.mOutputsNb;
        record.mLastRecordRate = ioData.mSampleRate;
        record.mLastTempo = ioData.mTempo;
        record.mLastPlaying = ioData.mPlaying;
        record.mLastOffline = ioData.mOffline;
        record.mLastFirstInputSamples.clear();
        for (int32_t c = 0; c < ioData.mInputsNb && ioData.mInputs != nullptr; ++c)
            record.mLastFirstInputSamples.push_back(
                ioData.mInputs[c] != nullptr && ioData.mFramesNb > 0 ? ioData.mInputs[c][0] : 0.0f);
        for (int32_t i = 0; i < ioData.mParamChangesIn.mCount; ++i)
        {
            const ParameterPacket& packet = ioData.mParamChangesIn.mData[i];
            record.mParamChangesIn.push_back(packet);
            record.mValues[packet.mId] = packet.mValue;
        }
        for (int32_t i = 0; i < ioData.mMidiInputs.mCount; ++i)
            record.mMidiIn.push_back(ioData.mMidiInputs.mData[i]);
        for (int32_t i = 0; i < ioData.mMsgInputs.mCount; ++i)
        {
            const ParamData& data = ioData.mMsgInputs.mData[i];
            const auto* bytes = static_cast<const uint8_t*>(data.mData);
            record.mMsgIn.emplace_back(data.mId, std::vector<uint8_t>(bytes, bytes + data.mSize));
        }
    }

    bool SetState(const void* inData, uint64_t inSize) override
    {
        mRecord->mCalls.push_back("SetState " + std::to_string(inSize));
        const auto* bytes = static_cast<const uint8_t*>(inData);
        mRecord->mState.assign(bytes, bytes + inSize);
        return true;
    }

    bool GetState(void* ioBuffer, uint64_t* ioSize) override
    {
        const uint64_t needed = mRecord->mState.size();
        if (*ioSize != needed)
        {
            const bool askedForSize = *ioSize == 0;
            *ioSize = needed;
            return askedForSize;
        }
        std::memcpy(ioBuffer, mRecord->mState.data(), needed);
        return true;
    }

    bool GetParameter(int32_t inId, float* outValue) override
    {
        const auto found = mRecord->mValues.find(inId);
        if (found == mRecord->mValues.end())
            return false;
        *outValue = found->second;
        return true;
    }

    bool SetParameter(int32_t inId, float inValue) override
    {
        mRecord->mCalls.push_back("SetParameter " + std::to_string(inId) + " " + Number(inValue));
        if (mRecord->mValues.count(inId) == 0 || mScript.mRefusedParamIds.count(inId) != 0)
            return false;
        mRecord->mValues[inId] = inValue;
        return true;
    }

    bool GetParameterData(int32_t inId, void* outBuffer, int32_t* outSize) override
    {
        const auto found = mRecord->mDataValues.find(inId);
        if (found == mRecord->mDataValues.end())
        {
            *outSize = 0;
            return false;
        }
        *outSize = static_cast<int32_t>(found->second.size());
        if (outBuffer != nullptr)
            std::memcpy(outBuffer, found->second.data(), found->second.size());
        return true;
    }

    bool SetParameterData(int32_t inId, const void* inData, uint32_t* inSize) override
    {
        mRecord->mCalls.push_back("SetParameterData " + std::to_string(inId) + " " +
                                  std::to_string(*inSize));
        const auto found = mRecord->mDataValues.find(inId);
        if (found == mRecord->mDataValues.end() || *inSize != found->second.size() ||
            mScript.mRefusedParamIds.count(inId) != 0)
            return false;
        std::memcpy(found->second.data(), inData, *inSize);
        return true;
    }

    bool GetParamInfo(int32_t inId, ParamInfo* outInfo) override
    {
        for (const TarnixTest::FakeEngineParam& param : mScript.mParams)
            if (param.mId == inId)
            {
                Describe(param, *outInfo);
                return true;
            }
        return false;
    }

    bool GetParamInfoByIndex(int32_t inIndex, int32_t* outId, ParamInfo* outInfo) override
    {
        if (inIndex < 0 || inIndex >= mInfo.mParameterNumber ||
            inIndex == mScript.mFailParamInfoIndex)
            return false;
        const TarnixTest::FakeEngineParam& param =
            mScript.mParams[static_cast<std::size_t>(inIndex)];
        *outId = param.mId;
        Describe(param, *outInfo);
        return true;
    }

private:
    static void Describe(const TarnixTest::FakeEngineParam& inParam, ParamInfo& outInfo)
    {
        const std::string name =
            inParam.mName.empty() ? "param " + std::to_string(inParam.mId) : inParam.mName;
        std::memset(outInfo.mName, 0, sizeof(outInfo.mName));
        std::strncpy(outInfo.mName, name.c_str(), sizeof(outInfo.mName) - 1);
        if (inParam.mValuesNb != 0)
            outInfo.mValuesNb = inParam.mValuesNb;
        if (inParam.mDataSize > 0)
        {
            outInfo.mType = ParamInfo::kType_Data;
            outInfo.mDataSize = inParam.mDataSize;
        }
    }

    void Report(const std::string& inMessage)
    {
        if (mHandler != nullptr)
            mHandler->Log(inMessage.c_str(), 2);
    }

    TarnixTest::FakeEngineControl& mControl;
    const TarnixTest::FakeEngineScript& mScript;
    TarnixTest::FakeProcessorRecord* mRecord;  // owned by the control
    std::size_t mIndex;
    ProcessorInfo mInfo;
    IProcessorHandler* mHandler = nullptr;
    std::vector<ParameterPacket> mOutParams;
    std::vector<MidiPacket> mOutMidi;
    std::vector<ParamData> mOutData;
};

// The three texts must follow the table pointer directly: the plug-in reads them there.
class FakeFactory : public IProcessorFactory
{
public:
    explicit FakeFactory(TarnixTest::FakeEngineControl& inControl) : mControl(inControl)
    {
        Copy(mVersion, inControl.mScript.mVersion);
        Copy(mVendor, inControl.mScript.mVendor);
        Copy(mProductName, inControl.mScript.mProductName);
        inControl.mEvents.push_back("factory");
    }
    ~FakeFactory() override { mControl.mEvents.push_back("~factory"); }

    int32_t GetVersion() override { return kInterfaceVersion; }
    IProcessor* CreateProcessor() override { return new FakeProcessor(mControl); }

private:
    static void Copy(char (&outText)[256], const std::string& inText)
    {
        std::strncpy(outText, inText.c_str(), sizeof(outText) - 1);
    }

    char mVersion[256] = {};
    char mVendor[256] = {};
    char mProductName[256] = {};
    TarnixTest::FakeEngineControl& mControl;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IProcessorFactory* GetProcessorFactory()
{
    TarnixTest::FakeEngineControl* control = TarnixTest::FakeEngineControl::FromEnvironment();
    if (control == nullptr)
        control = &BuiltInControl();
    if (control->mScript.mFactoryReturnsNull)
        return nullptr;
    return new FakeFactory(*control);
}
