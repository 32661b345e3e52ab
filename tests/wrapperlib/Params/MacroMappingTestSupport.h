#pragma once
// The macro mapping tests' fixture: an edit controller over the small product "Macros.xml"
// (three targets Cutoff 0.3, Resonance 0.5 and Drive 0; the macros MacroA and MacroB of two
// targets each; the direct control Knob; the mapping control parameters) with the real mapping
// manager, a mapping description written per test, and a preset manager whose current preset
// mode the test sets.

#include "wrapperlib/Params/ParamMappingMgr.h"
#include "wrapperlib/VST3/ControllerTestSupport.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace TarnixTest {

using Meridane::WrapperLib::IControllerMacroMapping;
using Meridane::WrapperLib::IControllerPresetListener;
using Meridane::WrapperLib::IControllerPresetManager;
using Meridane::WrapperLib::IMappingSelector;
using Meridane::WrapperLib::ParamMappingMgr;

// MacroA may drive Cutoff, Resonance, Drive (defaults: the first two), MacroB Cutoff and Drive,
// Knob Cutoff and Resonance (no default target), Remote the Tone of slot 1's instrument.
inline const char* const kMacroMappingFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<rootnode>
  <param name="MacroATarget" dest_slot="current" prefix_slot0="A:">
    <dest name="Cutoff"/> <dest name="Resonance"/> <dest name="Drive"/>
  </param>
  <param name="MacroBTarget" dest_slot="current">
    <dest name="Cutoff"/> <dest name="Drive"/>
  </param>
  <param name="KnobTarget" dest_slot="current" default_mapping="0" prefix_slot0="K:">
    <dest name="Cutoff"/> <dest name="Resonance"/> <dest name="-"/>
  </param>
  <param name="RemoteTarget" dest_slot="1" default_mapping="0"> <dest name="Tone"/> </param>
  <param name="__Mapped__" dest_slot="current" default_mapping="0"> <dest name="Drive"/> </param>
  <param name="__HW_Mapped__" dest_slot="current" default_mapping="0"> <dest name="Drive"/> </param>
</rootnode>
)";

// A preset manager that tells its preset mode and keeps its listeners in a set that outlives
// it (the controller destroys its preset manager when it terminates).
class ModePresetManager : public FakePresetManager
{
public:
    explicit ModePresetManager(std::set<IControllerPresetListener*>& ioListeners)
        : mListeners(ioListeners)
    {
    }
    int32_t GetCurrentPresetMode() override { return mMode; }
    void AddPresetListener(IControllerPresetListener* inListener) override
    {
        mListeners.insert(inListener);
    }
    void RemovePresetListener(IControllerPresetListener* inListener) override
    {
        mListeners.erase(inListener);
    }

    int32_t mMode = IControllerPresetManager::kNoPresetMode;
    std::set<IControllerPresetListener*>& mListeners;
};

// A selector widget: remembers what it was told to show.
class FakeSelector : public IMappingSelector
{
public:
    FakeSelector(int inIndex, bool inShowPrefix) : mIndex(inIndex), mShowPrefix(inShowPrefix) {}
    void SetText(const std::string& inText) override
    {
        mText = inText;
        ++mUpdates;
    }
    int GetMappingIndex() const override { return mIndex; }
    bool GetShowPrefix() const override { return mShowPrefix; }

    int mIndex;
    bool mShowPrefix;
    std::string mText = "(none)";
    int mUpdates = 0;
};

class MacroMappingTest : public ControllerTest
{
protected:
    static constexpr int32_t kOstral = 2;  // the instrument table row of "Ostral V2"

    MacroMappingTest()
    {
        InstallFixture("Macros.xml");
        WriteResource("mapping.pref.xml", kMacroMappingFile);
    }

    // A ready controller over the product (connected, with the fake host).
    Steinberg::IPtr<BaseController> Make(const std::string& inProduct = "Macros")
    {
        Meridane::WrapperLib::ControllerServices services = FakeServices();
        services.mCreatePresetManager = [this](BaseController&) {
            auto made = std::make_unique<ModePresetManager>(mPresetListeners);
            made->mMode = mPresetMode;
            mModes = made.get();
            mPresets = made.get();
            return std::unique_ptr<IControllerPresetManager>(std::move(made));
        };
        services.mCreateMacroMapping = [this](BaseController& ioController) {
            auto made =
                std::make_unique<ParamMappingMgr>(ioController, ioController.GetParamDescProxy());
            mMgr = made.get();
            return std::unique_ptr<IControllerMacroMapping>(std::move(made));
        };
        auto controller = NewController(services, inProduct);
        EXPECT_EQ(controller->initialize(mHost), Steinberg::kResultOk);
        controller->setComponentHandler(&mHandler);
        controller->connect(&mPeer);
        mController = controller.get();
        return controller;
    }

    int32_t Id(const std::string& inName) const
    {
        const int32_t id = mController->GetSlot0ParamIdByName(inName);
        EXPECT_NE(id, -1) << inName;
        return id;
    }
    // A float parameter's value, host or internal.
    float Value(const std::string& inName) const
    {
        return mController->GetParamFloatValue(Id(inName));
    }
    // A mapping parameter's stored integer.
    int32_t Stored(const std::string& inName) const
    {
        int32_t size = 0;
        const void* data = nullptr;
        mController->GetInternalValue(Id(inName), size, data);
        int32_t stored = -2;
        if (data != nullptr && size == 4)
            std::memcpy(&stored, data, sizeof(stored));
        return stored;
    }
    bool Set(const std::string& inName, float inValue, int32_t inSender = 0)
    {
        return mController->SetParamFromX(inSender, static_cast<ParamID>(Id(inName)),
                                          Float(inValue));
    }
    void SetName(const std::string& inName, const std::string& inText)
    {
        std::vector<uint8_t> bytes(inText.begin(), inText.end());
        bytes.push_back(0);
        mController->SetParamFromX(2, static_cast<ParamID>(Id(inName)), Data(bytes));
    }
    int32_t Target(const std::string& inMappable, int32_t inPosition)
    {
        int32_t target = -1;
        return mMgr->GetMappedAt(Id(inMappable), target, inPosition) ? target : -1;
    }

    int32_t mPresetMode = IControllerPresetManager::kNoPresetMode;
    ParamMappingMgr* mMgr = nullptr;
    ModePresetManager* mModes = nullptr;
    std::set<IControllerPresetListener*> mPresetListeners;
    BaseController* mController = nullptr;
};

}  // namespace TarnixTest
