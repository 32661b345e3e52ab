#pragma once
// A VST2 host reduced to its callback, for the VST2 entry's tests: it answers the version,
// capability, product-name and time queries and records what the effect tells it (automation,
// edit brackets, vendor-specific notifications). One host at a time: the callback is a plain
// function and reaches the active host through a static. The effect may call from its own
// threads: the records are kept under a lock.

#include "sdkhelpers/Vst2Types.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace TarnixTest {

class FakeVst2Host
{
public:
    struct Call
    {
        int32_t mOpcode;
        int32_t mIndex;
        intptr_t mValue;
        float mOpt;
        std::vector<uint8_t> mPayload;  // vendor-specific calls: the bytes sent
        Vst2::AEffect* mEffect;
    };

    FakeVst2Host() { sActive = this; }
    ~FakeVst2Host() { sActive = nullptr; }
    FakeVst2Host(const FakeVst2Host&) = delete;
    FakeVst2Host& operator=(const FakeVst2Host&) = delete;

    static intptr_t Callback(Vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt)
    {
        return sActive != nullptr ? sActive->Answer(effect, opcode, index, value, ptr, opt) : 0;
    }

    // The effect that a library's VST2 entry point ("VSTPluginMain", found at inEntry) creates
    // for this host; null when there is no entry or it refuses.
    static Vst2::AEffect* OpenEffect(void* inEntry)
    {
        using Main = Vst2::AEffect* (*)(Vst2::audioMasterCallback);
        return inEntry != nullptr ? reinterpret_cast<Main>(inEntry)(&Callback) : nullptr;
    }

    // Calls of one opcode, in order.
    std::vector<Call> CallsOf(int32_t opcode) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<Call> found;
        for (const Call& call : mCalls)
            if (call.mOpcode == opcode)
                found.push_back(call);
        return found;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.clear();
    }

    intptr_t mVersion = Vst2::kVstVersion;
    bool mNKSCapable = true;
    std::string mProductName = "Fake Host";
    Vst2::VstTimeInfo mTime = {};

private:
    intptr_t Answer(Vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                    float opt)
    {
        Call call{opcode, index, value, opt, {}, effect};
        if (opcode == Vst2::audioMasterVendorSpecific && ptr != nullptr && value > 0)
            call.mPayload.assign(static_cast<uint8_t*>(ptr), static_cast<uint8_t*>(ptr) + value);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mCalls.push_back(call);
        }
        switch (opcode)
        {
        case Vst2::audioMasterVersion:
            return mVersion;
        case Vst2::audioMasterCanDo:
            return mNKSCapable && std::strcmp(static_cast<const char*>(ptr),
                                              "NIMKPIVendorSpecificCallbacks") == 0
                       ? 1
                       : 0;
        case Vst2::audioMasterGetProductString:
            std::strncpy(static_cast<char*>(ptr), mProductName.c_str(),
                         Vst2::kVstMaxProductStrLen - 1);
            return 1;
        case Vst2::audioMasterGetTime:
            return reinterpret_cast<intptr_t>(&mTime);
        case Vst2::audioMasterVendorSpecific:
            return 1;
        default:
            return 0;
        }
    }

    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
    static inline FakeVst2Host* sActive = nullptr;
};

// A host's call of the effect's dispatcher.
inline intptr_t Dispatch(Vst2::AEffect* effect, int32_t opcode, int32_t index = 0,
                         intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

}  // namespace TarnixTest
