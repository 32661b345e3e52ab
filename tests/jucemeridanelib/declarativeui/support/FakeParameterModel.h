#pragma once
// A small parameter model for the UI tests: parameters by id with a value, items, a data block,
// a unit and the MIDI-learn capabilities, and controllers over them that keep the
// IParameterController contract:
//  - a change made by any other party (another controller, SetFromHost) reaches the binding
//    given to CreateParameterController (UpdateViewFromModel) and the controller's watcher;
//  - a controller's own SetValue / SetDataValue reaches only the others, and itself too when
//    asked to notify (the echo rule);
//  - ShowOnly announces a value without storing it (OnParamAttached).
// Every gesture and value a controller sends is logged in the model, in order, as
// "begin 7", "set 7 0.3", "set 7 0.3 notify", "data 7 4", "end 7", "learn 7 1".
//
// Widgets under test get their controllers from FakeParameterModel (an
// IParameterControllerGenerator). Parameters are added by hand (mParams) or with AddContinuous,
// AddDiscrete (item k of n is the value k/(n-1), read back as min(int(v*n), n-1)) and AddData.
// Menus go through ScriptedMenuRunner.h, the mouse's buttons and position through
// ScriptedMouse.h.

#include "jucemeridanelib/declarativeui/params/IParameterControllerGenerator.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TarnixTest {

using Meridane::JuceMeridaneLib::ParamId;

struct FakeParameter
{
    FakeParameter() = default;
    FakeParameter(std::string name, float value, float defaultValue,
                  std::vector<std::string> items = {}, std::vector<char> data = {},
                  bool isData = false, std::string unit = {})
        : mName(std::move(name)),
          mValue(value),
          mDefault(defaultValue),
          mItems(std::move(items)),
          mData(std::move(data)),
          mIsData(isData),
          mUnit(std::move(unit))
    {
    }

    std::string mName;
    float mValue = 0.0f;
    float mDefault = 0.0f;
    std::vector<std::string> mItems;
    std::vector<char> mData;
    bool mIsData = false;
    std::string mUnit;
    // The name shown to the user; the name when empty.
    std::string mDisplayName;
    bool mMidiAssignable = false;
    bool mMappable = false;
    bool mAutomatable = false;
    int mEngineId = -1;
};

class FakeParameterModel;

class FakeParameterController : public Meridane::JuceMeridaneLib::IParameterController
{
public:
    using Watcher = std::function<void(ParamId paramId)>;
    using Binding = Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled;

    FakeParameterController(FakeParameterModel& model, ParamId paramId, Binding* binding,
                            Watcher watcher);
    ~FakeParameterController() override;

    float GetValue() override { return Param().mValue; }
    Meridane::JuceMeridaneLib::ParamDataValue GetDataValue() override
    {
        const auto& data = Param().mData;
        return {data.empty() ? nullptr : data.data(), data.size()};
    }
    std::string GetDataValueAsString() override
    {
        const auto& data = Param().mData;
        return std::string(data.begin(), std::find(data.begin(), data.end(), '\0'));
    }
    bool IsValid() override { return !Find().mName.empty(); }
    bool IsDiscrete() override { return !Find().mItems.empty(); }
    int GetNbItems() override { return static_cast<int>(Find().mItems.size()); }
    int GetDiscreteIndex() override
    {
        const int n = GetNbItems();
        if (n < 1)
            return 0;
        return std::clamp(static_cast<int>(GetValue() * static_cast<float>(n)), 0, n - 1);
    }
    bool IsResetable() override { return true; }
    float GetDefaultValue() override { return Param().mDefault; }
    int GetEngineParamId() override { return Find().mEngineId; }
    std::string GetName() override { return Find().mName; }
    std::string GetValueText() override
    {
        return Find().mDisplayName.empty() ? Find().mName : Find().mDisplayName;
    }
    std::string GetDisplayText() override
    {
        return IsDiscrete() ? Find().mItems[static_cast<std::size_t>(GetDiscreteIndex())]
                            : std::to_string(GetValue()) + " " + GetShortName();
    }
    std::string GetShortName() override { return Find().mUnit; }
    std::vector<std::string> GetTextArray() override { return Find().mItems; }
    Meridane::MappingTools::Mapping GetMapping() override { return {}; }
    bool IsMidiAssignable() override { return Find().mMidiAssignable; }
    bool IsMappable() override { return Find().mMappable; }
    bool IsAutomatable() override { return Find().mAutomatable; }
    bool IsDataParam() override { return Find().mIsData; }
    bool BeginEdit() override;
    bool EndEdit() override;
    bool SelectForMidiLearn(bool select) override;
    void SetValue(float value, bool notify) override;
    void SetDataValue(const Meridane::JuceMeridaneLib::ParamDataValue& value, bool notify) override;

    // Tells the binding and the watcher that the parameter changed.
    void NotifyChanged();
    Binding* GetBinding() const { return mBinding; }
    // BeginEdit count minus EndEdit count.
    int mEdits = 0;

private:
    // The parameter, or the model's error for an id without one.
    FakeParameter& Param();
    // The parameter, or an empty one (no name) for an id without one.
    const FakeParameter& Find();
    // Every other controller of the id (and this one with `self`) is told.
    void NotifyOthers(bool self);

    FakeParameterModel& mModel;
    Binding* mBinding;
    Watcher mWatcher;
};

class FakeParameterModel
    : public Meridane::JuceMeridaneLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    std::map<ParamId, FakeParameter> mParams;
    // The controllers alive, in the order they were made, and the same by parameter: a change
    // of one parameter looks only at its own (a skin binds hundreds).
    std::vector<FakeParameterController*> mControllers;
    std::unordered_map<ParamId, std::vector<FakeParameterController*>> mControllersById;
    // Given to each controller created through the generator interface.
    FakeParameterController::Watcher mNextWatcher;
    // What every controller sent, in order (see the header).
    std::vector<std::string> mLog;
    // SelectForMidiLearn's answer: MIDI learn in progress.
    bool mLearnOn = false;
    // Ids of the controllers created so far, in order.
    std::vector<ParamId> mCreated;

    Meridane::JuceMeridaneLib::IParameterController* CreateParameterController(
        unsigned int paramId, Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent*,
        Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled* binding) override
    {
        mCreated.push_back(paramId);
        return new FakeParameterController(*this, paramId, binding, mNextWatcher);
    }

    // A change from outside the UI (host, preset): every controller of the id reports it.
    void SetFromHost(ParamId paramId, float value)
    {
        mParams.at(paramId).mValue = value;
        ForEachController(paramId, [](FakeParameterController& c) { c.NotifyChanged(); });
    }

    // A value only to be shown (a hardware controller's position): OnParamAttached on the
    // bindings of the id.
    void ShowOnly(ParamId paramId, float value)
    {
        ForEachController(paramId, [paramId, value](FakeParameterController& c) {
            if (c.GetBinding() != nullptr)
                c.GetBinding()->OnParamAttached(paramId, value);
        });
    }

    // The controllers of an id alive now; each is skipped once it is gone (a binding may rebind
    // from inside a notification).
    template <typename Visit>
    void ForEachController(ParamId paramId, Visit&& visit,
                           const FakeParameterController* except = nullptr)
    {
        // The parameter's controllers now; each is checked alive again before its visit, as a
        // visit may destroy others.
        const auto found = mControllersById.find(paramId);
        if (found == mControllersById.end())
            return;
        const std::vector<FakeParameterController*> controllers = found->second;
        for (FakeParameterController* controller : controllers)
        {
            const std::vector<FakeParameterController*>& alive = mControllersById[paramId];
            if (controller != except &&
                std::find(alive.begin(), alive.end(), controller) != alive.end())
                visit(*controller);
        }
    }

    // A continuous parameter.
    FakeParameter& AddContinuous(ParamId paramId, const std::string& name, float value = 0.0f)
    {
        return mParams[paramId] = FakeParameter(name, value, value);
    }
    // A discrete parameter of `nbItems` items named "<name>0" ..., at item `index`.
    FakeParameter& AddDiscrete(ParamId paramId, const std::string& name, int nbItems, int index = 0)
    {
        std::vector<std::string> items;
        for (int i = 0; i < nbItems; ++i)
            items.push_back(name + std::to_string(i));
        const float value = ItemValue(index, nbItems);
        return mParams[paramId] = FakeParameter(name, value, value, std::move(items));
    }
    // A data parameter holding `bytes`.
    FakeParameter& AddData(ParamId paramId, const std::string& name, std::vector<char> bytes = {})
    {
        return mParams[paramId] = FakeParameter(name, 0.0f, 0.0f, {}, std::move(bytes), true);
    }
    // The normalised value of item k of n: k/(n-1), 0 for a single item.
    static float ItemValue(int index, int nbItems)
    {
        return nbItems > 1 ? static_cast<float>(index) / static_cast<float>(nbItems - 1) : 0.0f;
    }
    // The item index a parameter's value reads as.
    int ItemIndex(ParamId paramId) const
    {
        const FakeParameter& param = mParams.at(paramId);
        const int n = static_cast<int>(param.mItems.size());
        if (n < 1)
            return 0;
        return std::clamp(static_cast<int>(param.mValue * static_cast<float>(n)), 0, n - 1);
    }

    // The log since the last call.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(mLog);
        return log;
    }
};

inline FakeParameterController::FakeParameterController(FakeParameterModel& model, ParamId paramId,
                                                        Binding* binding, Watcher watcher)
    : mModel(model), mBinding(binding), mWatcher(std::move(watcher))
{
    mParamId = paramId;
    mModel.mControllers.push_back(this);
    mModel.mControllersById[paramId].push_back(this);
}

inline FakeParameterController::~FakeParameterController()
{
    for (auto* controllers : {&mModel.mControllers, &mModel.mControllersById[mParamId]})
        controllers->erase(std::remove(controllers->begin(), controllers->end(), this),
                           controllers->end());
}

inline FakeParameter& FakeParameterController::Param()
{
    const auto found = mModel.mParams.find(mParamId);
    if (found == mModel.mParams.end())
        throw std::out_of_range("ParamInterface " + std::to_string(mParamId) + " not found");
    return found->second;
}

inline const FakeParameter& FakeParameterController::Find()
{
    static const FakeParameter kNone;
    const auto found = mModel.mParams.find(mParamId);
    return found == mModel.mParams.end() ? kNone : found->second;
}

inline void FakeParameterController::NotifyChanged()
{
    if (mBinding != nullptr)
        mBinding->UpdateViewFromModel(mParamId);
    if (mWatcher)
        mWatcher(mParamId);
}

inline void FakeParameterController::NotifyOthers(bool self)
{
    mModel.ForEachController(
        mParamId, [](FakeParameterController& other) { other.NotifyChanged(); }, this);
    if (self)
        NotifyChanged();
}

inline bool FakeParameterController::BeginEdit()
{
    ++mEdits;
    mModel.mLog.push_back("begin " + std::to_string(mParamId));
    return true;
}

inline bool FakeParameterController::EndEdit()
{
    --mEdits;
    mModel.mLog.push_back("end " + std::to_string(mParamId));
    return true;
}

inline bool FakeParameterController::SelectForMidiLearn(bool select)
{
    mModel.mLog.push_back("learn " + std::to_string(mParamId) + (select ? " 1" : " 0"));
    return mModel.mLearnOn;
}

inline void FakeParameterController::SetValue(float value, bool notify)
{
    Param().mValue = value;
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    mModel.mLog.push_back("set " + std::to_string(mParamId) + " " + text +
                          (notify ? " notify" : ""));
    NotifyOthers(notify);
}

inline void FakeParameterController::SetDataValue(
    const Meridane::JuceMeridaneLib::ParamDataValue& value, bool notify)
{
    auto& data = Param().mData;
    data.assign(static_cast<std::size_t>(value.mSize), '\0');
    if (value.mData != nullptr && value.mSize != 0)
        std::memcpy(data.data(), value.mData, static_cast<std::size_t>(value.mSize));
    mModel.mLog.push_back("data " + std::to_string(mParamId) + " " + std::to_string(value.mSize));
    NotifyOthers(notify);
}

}  // namespace TarnixTest
