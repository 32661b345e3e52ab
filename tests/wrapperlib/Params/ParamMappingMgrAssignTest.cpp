// Assignment by the user and the control parameters of the mapping user interface, driven the
// way the widgets drive them: values of the control parameters and touched parameters
// (BaseController::SetLastSelectedParameterId).
#include "MacroMappingTestSupport.h"

#include <gtest/gtest.h>

using namespace TarnixTest;

namespace {

class MacroAssignTest : public MacroMappingTest
{
protected:
    void Touch(const std::string& inName)
    {
        mController->SetLastSelectedParameterId(Id(inName), false, nullptr);
    }
    float Shown() const { return Value("CurrentMapAssignTargetParamId"); }
};

}  // namespace

// Assign mode: touching a mappable selects it, touching an automatable parameter makes it the
// selection's target, again and again, until assign mode ends.
TEST_F(MacroAssignTest, AssignModeMapsTheTouchedParameters)
{
    auto controller = Make();
    ASSERT_TRUE(Set("MIDI Assign", 1.0f, 2));
    ASSERT_TRUE(Set("MacroAssignIndex", 0.5f, 10));
    ASSERT_TRUE(Set("MapAssignModeOn", 1.0f, 10));
    EXPECT_TRUE(mMgr->IsAssignMode());
    EXPECT_FALSE(mMgr->IsMacroAssign());
    EXPECT_EQ(Value("MIDI Assign"), 0.0f);
    EXPECT_EQ(Value("MacroAssignIndex"), 0.0f);
    EXPECT_EQ(Value("CurrentParamIdSelectedForMidiCCAssignment"), -1.0f);
    EXPECT_EQ(Shown(), -1.0f);

    Touch("Knob");
    EXPECT_EQ(mMgr->GetSelectedMappable(), Id("Knob"));
    EXPECT_EQ(Value("CurrentParamIdSelectedForMidiCCAssignment"), static_cast<float>(Id("Knob")));
    Touch("Resonance");
    EXPECT_EQ(Stored("KnobTarget"), 1);
    EXPECT_EQ(Shown(), static_cast<float>(Id("Resonance")));
    EXPECT_NEAR(Value("Knob"), 0.5f, 1e-6f);
    Touch("Meter");  // cannot be automated: no target
    EXPECT_EQ(Stored("KnobTarget"), 1);
    Touch("Cutoff");
    EXPECT_EQ(Stored("KnobTarget"), 0);
    EXPECT_EQ(mMgr->GetSelectedMappable(), Id("Knob")) << "the selection stays";

    ASSERT_TRUE(Set("MapAssignModeOn", 0.0f, 10));
    EXPECT_FALSE(mMgr->IsAssignMode());
    Touch("Drive");
    EXPECT_EQ(Stored("KnobTarget"), 0);
    Terminate(controller);
}

// Macro-assign mode: "Macro Edited" names the macro, "MacroAssignIndex" k its target k - 1.
TEST_F(MacroAssignTest, MacroAssignMapsThePositionOfTheEditedMacro)
{
    auto controller = Make();
    ASSERT_TRUE(Set("MapAssignModeOn", 1.0f, 10));
    ASSERT_TRUE(Set("Macro Edited", 0.5f, 10));      // item 1 of 3: the first macro
    ASSERT_TRUE(Set("MacroAssignIndex", 1.0f, 10));  // item 2 of 3: position 1
    EXPECT_TRUE(mMgr->IsMacroAssign());
    EXPECT_FALSE(mMgr->IsAssignMode()) << "one assignment mode at a time";
    EXPECT_EQ(mMgr->GetSelectedMappable(), Id("MacroA"));
    EXPECT_EQ(Shown(), static_cast<float>(Id("Resonance")));

    Touch("Drive");
    EXPECT_EQ(Stored("MacroATarget2"), 2);
    EXPECT_EQ(Stored("MacroATarget1"), 0);
    EXPECT_EQ(Shown(), static_cast<float>(Id("Drive")));

    ASSERT_TRUE(Set("MacroAssignIndex", 0.4f, 10));  // item 1: position 0
    Touch("Resonance");
    EXPECT_EQ(Stored("MacroATarget1"), 1);

    ASSERT_TRUE(Set("Macro Edited", 1.0f, 10));  // the second macro, while assigning
    EXPECT_EQ(mMgr->GetSelectedMappable(), Id("MacroB"));
    Touch("Resonance");
    EXPECT_EQ(Stored("MacroBTarget1"), 1);

    // MIDI learn ends both assignment modes.
    ASSERT_TRUE(Set("MIDI Assign", 1.0f, 10));
    EXPECT_FALSE(mMgr->IsMacroAssign());
    EXPECT_EQ(Value("MacroAssignIndex"), 0.0f);
    Terminate(controller);
}

// A control value far above 1 (a host or a state may send anything) picks the last item, as 1
// does: the macro and position come out the same.
TEST_F(MacroAssignTest, ControlValuesAboveOnePickTheLastItem)
{
    auto controller = Make();
    ASSERT_TRUE(Set("MapAssignModeOn", 1.0f, 10));
    ASSERT_TRUE(Set("Macro Edited", 5e30f, 10));
    ASSERT_TRUE(Set("MacroAssignIndex", 5e30f, 10));
    EXPECT_TRUE(mMgr->IsMacroAssign());
    EXPECT_EQ(mMgr->GetSelectedMappable(), Id("MacroB"));
    Touch("Drive");
    EXPECT_EQ(Stored("MacroBTarget2"), 2);
    Terminate(controller);
}

// A macro needs a position: with "MacroAssignIndex" at exactly 0 nothing happens, not even the
// shown target; a direct control is assigned anyway.
TEST_F(MacroAssignTest, AMacroWithoutPositionIsNotAssigned)
{
    auto controller = Make();
    ASSERT_TRUE(Set("MapAssignModeOn", 1.0f, 10));
    Touch("MacroA");
    EXPECT_EQ(mMgr->GetSelectedMappable(), -1) << "no position: the selection is cleared";
    mMgr->SelectMappable(static_cast<ParamID>(Id("MacroA")), false);
    ASSERT_EQ(mMgr->GetSelectedMappable(), Id("MacroA"));
    ASSERT_TRUE(Set("CurrentMapAssignTargetParamId", 42.0f, 2));
    mMgr->AssignTo(static_cast<ParamID>(Id("Drive")));
    EXPECT_EQ(Shown(), 42.0f);
    EXPECT_EQ(Stored("MacroATarget1"), 0);
    EXPECT_EQ(Stored("MacroATarget2"), 1);

    mMgr->SelectMappable(static_cast<ParamID>(Id("Knob")), false);
    mMgr->AssignTo(static_cast<ParamID>(Id("Drive")));
    EXPECT_EQ(Stored("KnobTarget"), 2);
    EXPECT_EQ(Shown(), static_cast<float>(Id("Drive")));

    // A target outside the slot the family allows is refused.
    ScopedLogConfig config("gui warning\n");
    LogCapture log;
    controller->LoadSlotInstrument(1, kOstral);
    uint32_t tone = 0;
    ASSERT_TRUE(controller->GetParamDescProxy().GetParamIdByName(1, "Tone", tone));
    mMgr->AssignTo(tone);
    EXPECT_EQ(Stored("KnobTarget"), 2);
    EXPECT_TRUE(log.Contains("Cannot assign parameter " + std::to_string(Id("Knob")) +
                             " to parameter " + std::to_string(tone) + " on slot 0"))
        << log.Text();
    Terminate(controller);
}

// "MapControllerTab" selects the slot whose mappings are active: the integer part of value x 3,
// at most 2; a slot change ends macro assignment.
TEST_F(MacroAssignTest, TheControllerTabSelectsTheSlot)
{
    const struct
    {
        float value;
        uint32_t slot;
    } cases[] = {{0.5f, 1}, {1.0f, 2}, {0.33333334f, 1}, {0.0f, 0}, {0.66666669f, 2}, {0.3f, 0}};
    auto controller = Make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(Set("MacroAssignIndex", 0.0f, 10));
        ASSERT_TRUE(Set("MapControllerTab", 0.0f, 10));
        ASSERT_TRUE(Set("MacroAssignIndex", 0.5f, 10));
        ASSERT_TRUE(Set("MapControllerTab", c.value, 10));
        EXPECT_EQ(mMgr->GetCurrentSlot(), c.slot);
        EXPECT_EQ(Value("MacroAssignIndex"), c.slot == 0 ? 0.5f : 0.0f);
    }
    Terminate(controller);
}

// The hardware slot buttons select a slot of a multi preset, with the full press only, and
// never while a mapping is in progress or for a single preset; the tab is then sent again.
TEST_F(MacroAssignTest, HardwareSlotButtons)
{
    auto controller = Make();
    RecordingListener tab;
    controller->AddParamListener(static_cast<ParamID>(Id("MapControllerTab")), &tab);
    ScopedLogConfig config("gui debug\n");
    LogCapture log;

    mModes->mMode = IControllerPresetManager::kPresetModeMulti;
    ASSERT_TRUE(Set("ControllerTabSelect3", 1.0f, 5));
    EXPECT_EQ(mMgr->GetCurrentSlot(), 2u);
    EXPECT_TRUE(log.Contains("Process hw event to select slot"));

    tab.mChanges.clear();
    ASSERT_TRUE(Set("ControllerTabSelect1", 0.5f, 5));
    ASSERT_EQ(tab.mChanges.size(), 1u) << "sent again, unchanged";
    EXPECT_FLOAT_EQ(tab.mChanges[0].mValue.GetFloat(), 0.6666667f);
    EXPECT_EQ(mMgr->GetCurrentSlot(), 2u);

    ASSERT_TRUE(Set("MapAssignModeOn", 1.0f, 10));
    ASSERT_TRUE(Set("ControllerTabSelect1", 1.0f, 5));
    EXPECT_EQ(mMgr->GetCurrentSlot(), 2u);
    EXPECT_TRUE(log.Contains("Cannot process hw event to select slot : mapping in progress"));
    ASSERT_TRUE(Set("MapAssignModeOn", 0.0f, 10));

    mModes->mMode = IControllerPresetManager::kPresetModeSingle;
    ASSERT_TRUE(Set("ControllerTabSelect1", 1.0f, 5));
    EXPECT_EQ(mMgr->GetCurrentSlot(), 2u);
    EXPECT_TRUE(log.Contains("Cannot process hw event to select slot : preset is a single"));
    controller->RemoveParamListener(static_cast<ParamID>(Id("MapControllerTab")), &tab);
    Terminate(controller);
}

// By name, as the selector widget writes: a direct control in the way is followed as deep as
// asked, a macro (or a control without target) clears the mapping.
TEST_F(MacroAssignTest, MappingByNameFollowsDirectControls)
{
    auto controller = Make();
    EXPECT_TRUE(mMgr->SetMappingByName("Knob", "Cutoff", -1, 0));
    EXPECT_TRUE(mMgr->SetMappingByName("MacroB", "Knob", 0, 1));
    EXPECT_EQ(Target("MacroB", 0), Id("Knob")) << "depth 1 stops at the direct control";
    EXPECT_TRUE(mMgr->SetMappingByName("MacroB", "Knob", 0, 2));
    EXPECT_EQ(Target("MacroB", 0), Id("Cutoff")) << "depth 2 goes on to its target";
    EXPECT_TRUE(mMgr->SetMappingByName("MacroB", "MacroA", 0, 1));
    EXPECT_EQ(Stored("MacroBTarget1"), -1) << "a macro clears the mapping";
    EXPECT_TRUE(mMgr->SetMappingByName("MacroB", "MacroA", 0, 0));
    EXPECT_EQ(Target("MacroB", 0), Id("MacroA")) << "depth 0 takes the name as it is";
    EXPECT_FALSE(mMgr->SetMappingByName("Cutoff", "Drive", 0, 0)) << "not a mappable";
    EXPECT_FALSE(mMgr->SetMappingByName("MacroB", "Nothing", 0, 0));
    EXPECT_EQ(Stored("MacroBTarget1"), -1);
    Terminate(controller);
}

TEST_F(MacroAssignTest, TheEditedMacroIsANinthOfTheRange)
{
    auto controller = Make();
    EXPECT_EQ(mMgr->GetMacroEditedIndex(), 0);
    mMgr->SetMacroEdited(2);
    EXPECT_EQ(Value("Macro Edited"), 0.25f);
    EXPECT_EQ(mMgr->GetMacroEditedIndex(), 2);
    mMgr->SetMacroEdited(8);
    EXPECT_EQ(mMgr->GetMacroEditedIndex(), 8);
    mMgr->SetMacroEdited(0);
    EXPECT_EQ(mMgr->GetMacroEditedIndex(), 0);
    Terminate(controller);
}
