// The scripted VST2 plug-in of FakeVst2Plugin.h: one effect per VSTPluginMain call, two outputs,
// two parameters, deleted by effClose.
#include "fakes/FakeVst2Plugin.h"

#include <cstring>
#include <string>

namespace TarnixTest {

namespace {

FakeVst2Control& Control()
{
    static FakeVst2Control control;
    return control;
}

struct FakeEffect
{
    Vst2::AEffect mRecord = {};
    float mParameters[2] = {0.0f, 0.5f};
};

FakeEffect* EffectOf(Vst2::AEffect* inRecord)
{
    return static_cast<FakeEffect*>(inRecord->object);
}

intptr_t Dispatcher(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex, intptr_t inValue,
                    void* inPtr, float inOpt)
{
    switch (inOpcode)
    {
    case Vst2::effMainsChanged:
        Control().mCalls.push_back("mains " + std::to_string(inValue));
        return 0;
    case Vst2::effSetSampleRate:
        Control().mCalls.push_back("rate " + std::to_string(static_cast<int>(inOpt)));
        return 0;
    case Vst2::effGetVendorVersion:
        return Control().mVendorVersion;
    case Vst2::effEditGetRect:
        Control().mCalls.push_back("edit rect");
        return 0;
    case Vst2::effCanDo:
        Control().mCalls.push_back(std::string("can do ") +
                                   (inPtr != nullptr ? static_cast<const char*>(inPtr) : ""));
        return 0;
    case Vst2::effEditOpen:
        Control().mCalls.push_back("edit open");
        return 1;
    case Vst2::effEditClose:
        Control().mCalls.push_back("edit close");
        return 0;
    case Vst2::effClose:
        if (Control().mEffect == inEffect)
            Control().mEffect = nullptr;
        delete EffectOf(inEffect);
        return 1;
    case Vst2::effGetVendorString:
        std::strncpy(static_cast<char*>(inPtr), Control().mVendor.c_str(),
                     Vst2::kVstMaxVendorStrLen - 1);
        return 1;
    case Vst2::effGetParamName:
        std::strncpy(static_cast<char*>(inPtr), inIndex == 0 ? "Level" : "Tone",
                     Vst2::kVstMaxParamStrLen - 1);
        return 0;
    default:
        return 0;
    }
}

void ProcessReplacing(Vst2::AEffect* inEffect, float** /*inInputs*/, float** outOutputs,
                      int32_t inFrames)
{
    Control().mBlocks.push_back(inFrames);
    const auto* time = reinterpret_cast<const Vst2::VstTimeInfo*>(
        Control().mHost(inEffect, Vst2::audioMasterGetTime, 0, 0, nullptr, 0.0f));
    if (time != nullptr)
        Control().mTimes.push_back(*time);
    for (int32_t channel = 0; channel < inEffect->numOutputs; ++channel)
        for (int32_t i = 0; i < inFrames; ++i)
            outOutputs[channel][i] = Control().mOutputValue;
    if (Control().mNoteInProcess)
        Control().SendNote(60, 3);
}

void SetParameter(Vst2::AEffect* inEffect, int32_t inIndex, float inValue)
{
    if (inIndex >= 0 && inIndex < 2)
        EffectOf(inEffect)->mParameters[inIndex] = inValue;
}

float GetParameter(Vst2::AEffect* inEffect, int32_t inIndex)
{
    return inIndex >= 0 && inIndex < 2 ? EffectOf(inEffect)->mParameters[inIndex] : 0.0f;
}

}  // namespace

}  // namespace TarnixTest

extern "C" {

__attribute__((visibility("default"))) TarnixTest::FakeVst2Control* FakeVst2GetControl()
{
    return &TarnixTest::Control();
}

__attribute__((visibility("default"))) Vst2::AEffect* VSTPluginMain(
    Vst2::audioMasterCallback inHost)
{
    using namespace TarnixTest;
    auto* effect = new FakeEffect;
    Vst2::AEffect& record = effect->mRecord;
    record.magic = Vst2::kEffectMagic;
    record.dispatcher = &Dispatcher;
    record.setParameter = &SetParameter;
    record.getParameter = &GetParameter;
    record.numPrograms = 1;
    record.numParams = 2;
    record.numInputs = 0;
    record.numOutputs = 2;
    record.ioRatio = 1.0f;
    record.object = effect;
    record.uniqueID = Control().mUniqueId;
    record.version = 1;
    record.processReplacing = &ProcessReplacing;
    Control().mEffect = &record;
    Control().mHost = inHost;
    return &record;
}

}  // extern "C"
