// The plug-in's preset parameter wrapper over the edit controller's parameters: which
// parameters a filter selects and in which order, and how each kind of preset entry is
// applied (missing, not a number, out of range, from an old preset, data of the wrong length).
#include "../VST3/ControllerTestSupport.h"

#include "wrapperlib/LogCapture.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Presets/PresetManager.h"
#include "wrapperlib/Presets/PresetParamWrapper.h"

#include <cmath>
#include <limits>

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::WrapperLib::PresetManager;
using Meridane::WrapperLib::PresetParamWrapper;
using namespace TarnixTest;

namespace {

// The order of the members matters: mPresets is built from the controller's pointer, and mWrapper
// refers to an object obtained from mPresets. Each test starts with a controller of its own.
class PresetParamWrapperTest : public ControllerTest
{
protected:
    PresetParamWrapperTest()
        : mController(MakeReadyController()),
          mPresets(mController.get(), nullptr),
          mWrapper(mPresets.GetWrapper())
    {
    }
    // The body runs before the members are destroyed, so the controller is terminated while the
    // preset manager still exists.
    ~PresetParamWrapperTest() override { Terminate(mController); }

    // Ids are unsigned here, but the calls below take them as int, where an internal id with bit
    // 31 set becomes negative.
    ParamID Id(const std::string& inName) { return IdOf(*mController, inName); }
    // Returns a copy, so the bytes stay comparable after the parameter changes. If the controller
    // sets neither output, size 0 and a null pointer give an empty vector.
    std::vector<uint8_t> Curve()
    {
        int32_t size = 0;
        const void* data = nullptr;
        mController->GetInternalValue(static_cast<int32_t>(Id("Curve")), size, data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    float Gain() { return mController->GetVstParameterValue(static_cast<int32_t>(Id("Gain"))); }

    Steinberg::IPtr<BaseController> mController;
    PresetManager mPresets;
    PresetParamWrapper& mWrapper;
};

}  // namespace

TEST_F(PresetParamWrapperTest, FiltersSelectInternalParametersFirstAndNothingWhenEmpty)
{
    mWrapper.FilterStateParams();
    const std::vector<int> ids = mWrapper.GetParamIds(0);
    ASSERT_FALSE(ids.empty());
    // Internal ids (bit 31) read negative: every one comes before the first VST id.
    const auto firstVst = std::find_if(ids.begin(), ids.end(), [](int inId) { return inId >= 0; });
    // Nothing negative may follow the first VST id. The next check makes sure that at least one
    // internal id precedes it, without which the order would prove nothing.
    EXPECT_TRUE(std::all_of(firstVst, ids.end(), [](int inId) { return inId >= 0; }));
    EXPECT_NE(firstVst, ids.begin());
    for (const int id : ids)
        EXPECT_NE(mController->GetParameterDescriptor(id).mFlags &
                      Meridane::WrapperLib::ParameterDescriptor::kFlagSavedInState,
                  0);
    // "Local" is saved in the state but not sent to the processor: not in the processor's mask.
    mWrapper.SetFilter(PresetParamWrapper::kProcessorStateFilter);
    const std::vector<int> processor = mWrapper.GetParamIds(0);
    EXPECT_EQ(std::count(processor.begin(), processor.end(), static_cast<int>(Id("Local"))), 0);
    // Exactly one also rules out that the filter lists a parameter twice.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), static_cast<int>(Id("Local"))), 1);

    // An empty filter selects nothing: the built preset is the current one as it was.
    mWrapper.ResetFilter();
    EXPECT_TRUE(mWrapper.GetParamIds(0).empty());
    PresetData current;
    current.id.name = "Kept";
    current.values["Gain"] = 0.125f;
    mPresets.SetCurrentPreset(current);
    EXPECT_EQ(mWrapper.BuildPresetData(0), current);
    // Gain now differs from the 0.125 in the preset. Applying with an empty filter reports success
    // yet leaves Gain at 0.75.
    mController->SetParamFromX(2, Id("Gain"), Float(0.75f));
    EXPECT_TRUE(mWrapper.CollectParams(current, 0));
    EXPECT_FLOAT_EQ(Gain(), 0.75f);
}

TEST_F(PresetParamWrapperTest, EachKindOfEntryIsAppliedSafely)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct FloatCase
    {
        const char* mWhat;
        PresetData mPreset;
        float mExpected;
        const char* mLog;
    };
    // The name and pack set here are the ones the size warning quotes further down.
    auto preset = [](std::map<std::string, float> inValues,
                     std::map<std::string, std::string> inData) {
        PresetData made;
        made.id.name = "Case";
        made.id.pack = "Pack";
        made.values = std::move(inValues);
        made.dataParams = std::move(inData);
        return made;
    };
    // Gain's default is 0.5, and it is used when the entry is missing or not a number; 1.5 is held
    // at 1.0. An entry found only among the data leaves the current 0.875 in place, and its "0.25"
    // is not used.
    const FloatCase floats[] = {
        {"present", preset({{"Gain", 0.25f}}, {}), 0.25f, nullptr},
        {"missing: the default, not the current value", preset({}, {}), 0.5f, nullptr},
        {"not a number", preset({{"Gain", nan}}, {}), 0.5f, "is not a number"},
        {"out of range", preset({{"Gain", 1.5f}}, {}), 1.0f, "out of range"},
        {"only among the data of an old preset", preset({}, {{"Gain", "0.25"}}), 0.875f,
         "is deprecated. [Vst/Internal map has been changed to Float/Data]"},
    };
    ScopedLogConfig config("preset notice\n");
    for (const FloatCase& c : floats)
    {
        // Start value for each case, equal to neither the default nor any value in the presets, so
        // an untouched parameter can be told from one that was set.
        mController->SetParamFromX(2, Id("Gain"), Float(0.875f));
        LogCapture log;
        mWrapper.FilterPresetParams();
        mWrapper.ApplyParam(c.mPreset, static_cast<int>(Id("Gain")));
        EXPECT_FLOAT_EQ(Gain(), c.mExpected) << c.mWhat;
        if (c.mLog != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.mLog)) << c.mWhat << "\n" << log.Text();
        }
    }

    // A parameter whose default changed: a preset without it means what it meant before.
    const float drive =
        mController->GetParameterDescriptor(static_cast<int32_t>(Id("Drive"))).mData.GetFloat();
    // The descriptor's default is 0, yet a preset without Drive gives 0.75, the value such a
    // preset stood for earlier. A preset that has the entry gets its own 0.25.
    EXPECT_EQ(drive, 0.0f);
    mWrapper.ApplyParam(preset({}, {}), static_cast<int>(Id("Drive")));
    EXPECT_FLOAT_EQ(mController->GetVstParameterValue(static_cast<int32_t>(Id("Drive"))), 0.75f);
    mWrapper.ApplyParam(preset({{"Drive", 0.25f}}, {}), static_cast<int>(Id("Drive")));
    EXPECT_FLOAT_EQ(mController->GetVstParameterValue(static_cast<int32_t>(Id("Drive"))), 0.25f);

    struct DataCase
    {
        const char* mWhat;
        std::map<std::string, std::string> mData;
        std::vector<uint8_t> mExpected;
        bool mSizeWarning;
    };
    // Curve holds eight bytes. Three bytes are followed by five zeros, and of twelve the first
    // eight are kept, both with a warning. An empty entry gives eight zeros without one.
    const DataCase data[] = {
        {"exact", {{"Curve", std::string(8, '\x05')}}, std::vector<uint8_t>(8, 5), false},
        {"missing: the default", {}, std::vector<uint8_t>(8, 0), false},
        {"empty: zero bytes", {{"Curve", ""}}, std::vector<uint8_t>(8, 0), false},
        {"short: padded", {{"Curve", "\x01\x02\x03"}}, {1, 2, 3, 0, 0, 0, 0, 0}, true},
        {"long: cut", {{"Curve", std::string(12, '\x09')}}, std::vector<uint8_t>(8, 9), true},
    };
    for (const DataCase& c : data)
    {
        // Filled with 0x7F beforehand, so bytes that the preset failed to overwrite would show in
        // the comparison.
        mController->SetParamFromX(2, Id("Curve"), Data(std::vector<uint8_t>(8, 0x7F)));
        LogCapture log;
        mWrapper.ApplyParam(preset({}, c.mData), static_cast<int>(Id("Curve")));
        EXPECT_EQ(Curve(), c.mExpected) << c.mWhat;
        // Compares presence with the expected flag, so a warning for a missing, empty or exact
        // entry fails the test as well.
        EXPECT_EQ(log.Contains(
                      "Unexpected data size for parameter Curve in preset: Case, in bank: Pack"),
                  c.mSizeWarning)
            << c.mWhat;
    }
}

TEST_F(PresetParamWrapperTest, StoreAndApplyRoundTripEveryStateValue)
{
    mController->SetParamFromX(2, Id("Gain"), Float(0.125f));
    mController->SetParamFromX(2, Id("Local"), Float(0.625f));
    mController->SetParamFromX(2, Id("Curve"), Data({1, 2, 3, 4, 5, 6, 7, 8}));
    // This filter stays in force for the rest of the test: it decides what is stored here and what
    // is applied below.
    mWrapper.FilterStateParams();
    const PresetData stored = mWrapper.BuildPresetData(0);
    EXPECT_FLOAT_EQ(stored.values.at("Gain"), 0.125f);
    EXPECT_FLOAT_EQ(stored.values.at("Local"), 0.625f);
    // Data is kept as raw bytes in a string, one character per byte, so the length is part of the
    // comparison.
    EXPECT_EQ(stored.dataParams.at("Curve"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));

    // All three are moved away from the stored values; otherwise the checks would pass even if
    // nothing were applied.
    mController->SetParamFromX(2, Id("Gain"), Float(0.9f));
    mController->SetParamFromX(2, Id("Local"), Float(0.1f));
    mController->SetParamFromX(2, Id("Curve"), Data({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(mWrapper.CollectParams(stored, 0));
    EXPECT_FLOAT_EQ(Gain(), 0.125f);
    EXPECT_FLOAT_EQ(mController->GetParamFloatValue(static_cast<int32_t>(Id("Local"))), 0.625f);
    EXPECT_EQ(Curve(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}
