// The controller interface's own defaults, and the contract widgets rely on, through the fake
// parameter model the UI tests share.

#include "jucemeridanelib/declarativeui/params/IParameterControllerGenerator.h"

#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::FakeParameterModel;

namespace {

// A controller that implements only what the interface requires.
class MinimalController : public IParameterController
{
public:
    float GetValue() override { return 0.0f; }
    ParamDataValue GetDataValue() override { return {}; }
    std::string GetDataValueAsString() override { return {}; }
    bool IsValid() override { return true; }
    bool IsDiscrete() override { return false; }
    int GetNbItems() override { return 0; }
    int GetDiscreteIndex() override { return 0; }
    bool IsResetable() override { return false; }
    float GetDefaultValue() override { return 0.0f; }
    // The one text here that is not empty, so when GetValueText returns "Cutoff" it can only have
    // come from the name.
    std::string GetName() override { return "Cutoff"; }
    std::string GetDisplayText() override { return {}; }
    std::string GetShortName() override { return {}; }
    std::vector<std::string> GetTextArray() override { return {}; }
    Meridane::MappingTools::Mapping GetMapping() override { return {}; }
    bool IsDataParam() override { return false; }
    bool BeginEdit() override { return true; }
    bool EndEdit() override { return true; }
    bool SelectForMidiLearn(bool) override { return false; }
    void SetValue(float, bool) override {}
    void SetDataValue(const ParamDataValue&, bool) override {}
};

}  // namespace

TEST(IParameterController, InterfaceDefaults)
{
    MinimalController controller;
    EXPECT_EQ(-1, controller.GetEngineParamId());
    EXPECT_EQ("Cutoff", controller.GetValueText());
    EXPECT_FALSE(controller.IsMidiAssignable());
    EXPECT_FALSE(controller.IsMappable());
    EXPECT_FALSE(controller.IsAutomatable());
    // The id stays at this marker until somebody assigns it; constructing a controller does not.
    EXPECT_EQ(kNoParamId, controller.mParamId);
}

TEST(IParameterController, ValueChangesReachTheOtherBindingsOnly)
{
    FakeParameterModel model;
    model.mParams[7] = {"Wave", 0.0f, 0.0f, {"Saw", "Square", "Triangle", "Sine"}, {}, false, ""};
    std::vector<std::string> refreshed;
    // The model hands this callback to the next controller it creates, so it must be set before
    // each creation. Replacing it later leaves the first controller's callback as it was.
    model.mNextWatcher = [&](int id) { refreshed.push_back("knob:" + std::to_string(id)); };
    std::unique_ptr<IParameterController> knob(
        model.CreateParameterController(7, nullptr, nullptr));
    model.mNextWatcher = [&](int id) { refreshed.push_back("menu:" + std::to_string(id)); };
    std::unique_ptr<IParameterController> menu(
        model.CreateParameterController(7, nullptr, nullptr));

    // With false the writing controller is left out and the other binding of the same id is told.
    knob->SetValue(0.3f, false);
    EXPECT_EQ(std::vector<std::string>{"menu:7"}, refreshed);
    refreshed.clear();
    knob->SetValue(0.3f, true);
    // With true the writer is told as well, after the others.
    EXPECT_EQ((std::vector<std::string>{"menu:7", "knob:7"}), refreshed);
    refreshed.clear();
    model.SetFromHost(7, 0.75f);
    // A change from the host has no writing controller, so both are told, in order of creation.
    EXPECT_EQ((std::vector<std::string>{"knob:7", "menu:7"}), refreshed);

    struct Case
    {
        float value;
        int index;
    };
    // The results fit the value times the number of items, cut down to a whole number and capped
    // at the last index: 0.74 gives 2.96 and so 2, 0.75 gives 3, and 1.0 gives 4, capped to 3.
    for (const Case c : {Case{1.0f, 3}, Case{0.74f, 2}, Case{0.75f, 3}, Case{0.0f, 0}})
    {
        menu->SetValue(c.value, false);
        EXPECT_EQ(c.index, menu->GetDiscreteIndex()) << c.value;
    }
    // The last case left the value at 0, so the first item is shown.
    EXPECT_EQ("Saw", menu->GetDisplayText());

    // A controller destroyed is detached: no further reports.
    knob.reset();
    // Cleared after the loop, whose writes through menu were also reported to knob while it
    // existed.
    refreshed.clear();
    model.SetFromHost(7, 0.1f);
    EXPECT_EQ(std::vector<std::string>{"menu:7"}, refreshed);
}

TEST(IParameterController, UnknownIdsAndDataParameters)
{
    FakeParameterModel model;
    model.mParams[3] = {"Name", 0.0f, 0.0f, {}, {}, true, ""};
    // Creating a controller for an unknown id succeeds. Its texts are empty and its index is 0,
    // but reading or writing the value throws.
    std::unique_ptr<IParameterController> ghost(
        model.CreateParameterController(99, nullptr, nullptr));
    EXPECT_FALSE(ghost->IsValid());
    EXPECT_EQ("", ghost->GetName());
    EXPECT_EQ("", ghost->GetValueText());
    EXPECT_EQ(0, ghost->GetDiscreteIndex());
    EXPECT_THROW(ghost->GetValue(), std::out_of_range);
    EXPECT_THROW(ghost->SetValue(0.5f, true), std::out_of_range);

    std::unique_ptr<IParameterController> text(
        model.CreateParameterController(3, nullptr, nullptr));
    // The zero byte in the middle separates the two views of the data: the text stops there and
    // gives AB, while the size stays 4.
    const char bytes[] = {'A', 'B', '\0', 'C'};
    text->SetDataValue({bytes, sizeof bytes}, false);
    EXPECT_EQ("AB", text->GetDataValueAsString());
    EXPECT_EQ(4u, text->GetDataValue().mSize);
    // A null pointer with a size of 2 is accepted: the text is empty, yet the size is still
    // reported as 2.
    text->SetDataValue({nullptr, 2}, false);
    EXPECT_EQ("", text->GetDataValueAsString());
    EXPECT_EQ(2u, text->GetDataValue().mSize);
}
