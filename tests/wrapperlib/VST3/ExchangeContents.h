#pragma once
// What the process data exchange tests and benchmarks share, without a test framework: the
// fake engine's parameter script, the contents descriptions loaded onto it, and a scripted
// MIDI learn table.
//
// The product's description has one processor ("Main", the library "fakeEngine") or two
// ("Main" and "Extra", the library "fakeExtra"), which gives one engine slot or three; the
// extra instrument, for slots 1 and 2, runs on "Extra".

#include "fakes/FakeEngineControl.h"
#include "wrapperlib/Processor/IMidiControllerLookup.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TarnixTest {

// Engine parameter ids of the fake engine's script.
constexpr int32_t kEngineCutoff = 5;
constexpr int32_t kEngineMode = 6;
constexpr int32_t kEngineCurve = 8;
constexpr int32_t kEngineText = 9;
constexpr int32_t kEngineLevel = 12;
constexpr uint32_t kCurveSize = 8;
constexpr uint32_t kTextSize = 16;

// One MIDI learn assignment.
struct TestAssignment
{
    int32_t mParamId = -1;
    float mMin = 0.0f;
    float mMax = 1.0f;
    bool mRelative = false;
    int32_t mTakeover = Meridane::WrapperLib::kTakeoverNone;
};

// Assignments by (controller, channel); the takeover answer is scripted. Allocation-free on the
// audio thread once assigned.
class FakeMidiLookup : public Meridane::WrapperLib::IMidiControllerLookup
{
public:
    void GetControllerAssignment(int32_t inController, int32_t inChannel, int32_t& outParamId,
                                 float& outMin, float& outMax, bool& outRelative,
                                 int32_t& outTakeoverMode, bool inFallback) override
    {
        ++mLookups;
        mLastFallback = inFallback;
        const auto found = mAssignments.find({inController, inChannel});
        const TestAssignment assignment =
            found != mAssignments.end() ? found->second : TestAssignment{};
        outParamId = assignment.mParamId;
        outMin = assignment.mMin;
        outMax = assignment.mMax;
        outRelative = assignment.mRelative;
        outTakeoverMode = assignment.mTakeover;
    }

    bool ApplyTakeover(int32_t inController, int32_t inChannel, int32_t inMode, float inValue,
                       float& ioValue) override
    {
        ++mTakeovers;
        mLastTakeover = {inController, inChannel, inMode, inValue, ioValue};
        if (!mTakeoverAnswer)
            return false;
        ioValue = std::isnan(mTakeoverValue) ? inValue : mTakeoverValue;
        return true;
    }

    struct TakeoverCall
    {
        int32_t mController, mChannel, mMode;
        float mValue, mCurrent;
    };

    std::map<std::pair<int32_t, int32_t>, TestAssignment> mAssignments;
    bool mTakeoverAnswer = true;
    float mTakeoverValue = std::nanf("");  // NaN: the incoming value
    int mLookups = 0;
    int mTakeovers = 0;
    bool mLastFallback = false;
    TakeoverCall mLastTakeover{};
};

// The fake engine's parameters that the descriptions bind to.
inline std::vector<FakeEngineParam> ExchangeEngineParams()
{
    return {{"Cutoff", kEngineCutoff},
            {"Mode", kEngineMode, 0.0f, 4},
            {"Curve", kEngineCurve, 0.0f, 0, kCurveSize},
            {"Text", kEngineText, 0.0f, 0, kTextSize},
            {"Level", kEngineLevel}};
}

inline std::string ExchangeMandatoryParams(const std::string& inInstance)
{
    const std::string dont = " processor_instance=\"" + inInstance +
                             "\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"";
    return "<param name=\"PluginEnabled\" paramid=\"0\"" + dont + "/>" +
           "<param name=\"MIDI Assign\" paramid=\"1\"" + dont + "/>" +
           "<param name=\"CurrentParamIdSelectedForMidiCCAssignment\" paramid=\"2\"" + dont + "/>" +
           "<param name=\"MIDI Channel\" paramid=\"3\"" + dont +
           "><item text=\"All\"/><item from=\"1\" to=\"16\"/></param>" +
           "<param name=\"ParamIdMidiAssignmentChanged\" paramid=\"4\"" + dont +
           " datasize=\"16\" notsetmodified=\"1\"/>" + "<param name=\"CPU\" paramid=\"5\"" + dont +
           "/>";
}

inline std::string ExchangeKeyboardNotes(const std::string& inInstance, int inFirstId)
{
    return "<block name=\"KeyboardNote\" paramid=\"" + std::to_string(inFirstId) +
           "\" nbblock=\"128\" underscore=\"0\"><param name=\"\" paramid=\"0\" "
           "processor_instance=\"" +
           inInstance + "\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/></block>";
}

// Split settings of an extra slot, centred on "no change" and open to every note.
inline std::string ExchangeSplitSettings(int inSlot, int inFirstId)
{
    const std::string prefix = "Slot" + std::to_string(inSlot) + "_";
    auto param = [&](const std::string& name, int offset, const std::string& items,
                     int defaultItem) {
        return "<param name=\"" + prefix + name + "\" paramid=\"" +
               std::to_string(inFirstId + offset) +
               "\" processor_instance=\"Main\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" "
               "default_item=\"" +
               std::to_string(defaultItem) + "\">" + items + "</param>";
    };
    return param("LowNote", 0, "<item from=\"0\" to=\"127\"/>", 0) +
           param("HighNote", 1, "<item from=\"0\" to=\"127\"/>", 127) +
           param("MidiChannel", 2, "<item text=\"All\"/><item from=\"1\" to=\"16\"/>", 0) +
           param("Transpose", 3, "<item from=\"1\" to=\"25\"/>", 12) +
           param("TransposeOctave", 4, "<item from=\"1\" to=\"7\"/>", 3);
}

// VST: Cutoff, Mode (4 items), Local (not for the engine), Unbound (no such engine
// parameter).
// Internal: the mandatory six, Curve (8 bytes), Text (16 bytes, listens to the engine),
// StateSynchronisation, the split settings of slots 1 and 2, KeyboardNote1..128.
inline std::string ExchangeProductContents(bool inWithExtraProcessor)
{
    const std::string main = " processor_instance=\"Main\"";
    std::string text =
        "<rootnode version=\"1.0.0\">"
        "<processor instance=\"Main\" libname=\"fakeEngine\" libpath=\"x86\" "
        "libpath64=\"x86_64-linux\" is_main=\"1\"/>";
    if (inWithExtraProcessor)
        text +=
            "<processor instance=\"Extra\" libname=\"fakeExtra\" libpath=\"x86\" "
            "libpath64=\"x86_64-linux\" is_main=\"0\"/>";
    text += "<vst><param name=\"Cutoff\" paramid=\"0\"" + main +
            " processor_paramname=\"Cutoff\"/>" + "<param name=\"Mode\" paramid=\"1\"" + main +
            " processor_paramname=\"Mode\"><item text=\"A\"/><item text=\"B\"/>"
            "<item text=\"C\"/><item text=\"D\"/></param>" +
            "<param name=\"Local\" paramid=\"2\"" + main +
            " processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/>" +
            "<param name=\"Unbound\" paramid=\"3\"" + main + " processor_paramname=\"Missing\"/>";
    text +=
        "</vst><internal>" + ExchangeMandatoryParams("Main") +
        "<param name=\"Curve\" paramid=\"6\"" + main +
        " processor_paramname=\"Curve\" datasize=\"8\"/>" + "<param name=\"Text\" paramid=\"7\"" +
        main + " processor_paramname=\"Text\" datasize=\"16\" enginelistener=\"1\"/>" +
        "<param name=\"StateSynchronisation\" paramid=\"8\"" + main +
        " processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"/>" + ExchangeSplitSettings(1, 9) +
        ExchangeSplitSettings(2, 14) + ExchangeKeyboardNotes("Main", 19) + "</internal></rootnode>";
    return text;
}

// The instrument of the extra slots: Level and Cutoff on the extra processor.
inline std::string ExchangeExtraInstrumentContents()
{
    const std::string extra = " processor_instance=\"Extra\"";
    return "<rootnode version=\"1.0.0\"><vst><param name=\"Level\" paramid=\"0\"" + extra +
           " processor_paramname=\"Level\"/><param name=\"Cutoff\" paramid=\"1\"" + extra +
           " processor_paramname=\"Cutoff\"/></vst><internal>" + ExchangeMandatoryParams("Extra") +
           ExchangeKeyboardNotes("Extra", 6) + "</internal></rootnode>";
}

}  // namespace TarnixTest
