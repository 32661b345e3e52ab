#pragma once
// A small parameter model for the UI tests: parameters by id with a value, items, a data block
// and a unit, and controllers over them that keep the IParameterController contract. Widgets
// under test get their controllers from FakeParameterModel (an IParameterControllerGenerator);
// a controller reports changes made by other parties to its watcher, the test's stand-in for
// the binding.

#include "jucemeridanelib/declarativeui/params/IParameterControllerGenerator.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace TarnixTest {

struct FakeParameter
{
    std::string mName;
    float mValue = 0.0f;
    float mDefault = 0.0f;
    std::vector<std::string> mItems;
    std::vector<char> mData;
    bool mIsData = false;
    std::string mUnit;
};

class FakeParameterModel;

class FakeParameterController : public Meridane::JuceMeridaneLib::IParameterController
{
public:
    using Watcher = std::function<void(int paramId)>;

    FakeParameterController(FakeParameterModel& model, int paramId, Watcher watcher);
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
        return std::min(static_cast<int>(GetValue() * static_cast<float>(n)), n - 1);
    }
    bool IsResetable() override { return true; }
    float GetDefaultValue() override { return Param().mDefault; }
    std::string GetName() override { return Find().mName; }
    std::string GetDisplayText() override
    {
        return IsDiscrete() ? Find().mItems[static_cast<std::size_t>(GetDiscreteIndex())]
                            : std::to_string(GetValue()) + " " + GetShortName();
    }
    std::string GetShortName() override { return Find().mUnit; }
    std::vector<std::string> GetTextArray() override { return Find().mItems; }
    Meridane::MappingTools::Mapping GetMapping() override { return {}; }
    bool IsDataParam() override { return Find().mIsData; }
    bool BeginEdit() override { return ++mEdits, true; }
    bool EndEdit() override { return --mEdits, true; }
    bool SelectForMidiLearn(bool) override { return false; }
    void SetValue(float value, bool notify) override;
    void SetDataValue(const Meridane::JuceMeridaneLib::ParamDataValue& value, bool notify) override;

    void NotifyChanged()
    {
        if (mWatcher)
            mWatcher(mParamId);
    }
    int mEdits = 0;

private:
    // The parameter, or the model's error for an id without one.
    FakeParameter& Param();
    // The parameter, or an empty one (no name) for an id without one.
    const FakeParameter& Find();

    FakeParameterModel& mModel;
    Watcher mWatcher;
};

class FakeParameterModel
    : public Meridane::JuceMeridaneLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    std::map<int, FakeParameter> mParams;
    std::vector<FakeParameterController*> mControllers;
    // Given to each controller created through the generator interface.
    FakeParameterController::Watcher mNextWatcher;

    Meridane::JuceMeridaneLib::IParameterController* CreateParameterController(
        unsigned int paramId, Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent*,
        Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled*) override
    {
        return new FakeParameterController(*this, static_cast<int>(paramId), mNextWatcher);
    }

    // A change from outside the UI (host, preset): every controller of the id reports it.
    void SetFromHost(int paramId, float value)
    {
        mParams.at(paramId).mValue = value;
        for (FakeParameterController* controller : mControllers)
            if (controller->mParamId == paramId)
                controller->NotifyChanged();
    }
};

inline FakeParameterController::FakeParameterController(FakeParameterModel& model, int paramId,
                                                        Watcher watcher)
    : mModel(model), mWatcher(std::move(watcher))
{
    mParamId = paramId;
    mModel.mControllers.push_back(this);
}

inline FakeParameterController::~FakeParameterController()
{
    auto& controllers = mModel.mControllers;
    controllers.erase(std::remove(controllers.begin(), controllers.end(), this), controllers.end());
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

inline void FakeParameterController::SetValue(float value, bool notify)
{
    Param().mValue = value;
    for (FakeParameterController* other : mModel.mControllers)
        if (other != this && other->mParamId == mParamId)
            other->NotifyChanged();
    if (notify)
        NotifyChanged();
}

inline void FakeParameterController::SetDataValue(
    const Meridane::JuceMeridaneLib::ParamDataValue& value, bool notify)
{
    auto& data = Param().mData;
    data.assign(static_cast<std::size_t>(value.mSize), '\0');
    if (value.mData != nullptr && value.mSize != 0)
        std::memcpy(data.data(), value.mData, static_cast<std::size_t>(value.mSize));
    SetValue(Param().mValue, notify);
}

}  // namespace TarnixTest
