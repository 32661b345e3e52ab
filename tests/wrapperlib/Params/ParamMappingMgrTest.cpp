// The macro mapping manager in an edit controller: macros drive their targets from base values,
// hand moves rebase the targets, direct controls follow, names make host titles, selectors
// show the targets, and slots and presets reload the mappings.
#include "MacroMappingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

using namespace TarnixTest;

namespace {

bool HostSaw(const FakeComponentHandler& inHandler, const std::string& inCall)
{
    return std::find(inHandler.mCalls.begin(), inHandler.mCalls.end(), inCall) !=
           inHandler.mCalls.end();
}

}  // namespace

TEST_F(MacroMappingTest, StartsWithTheDefaultTargetsOfTheDescription)
{
    auto controller = Make();
    ASSERT_NE(mMgr, nullptr);
    EXPECT_EQ(mMgr->GetMacros(), (std::vector<int32_t>{Id("MacroA"), Id("MacroB")}));
    EXPECT_EQ(mMgr->GetMacroNameParams(),
              (std::vector<int32_t>{Id("MacroAName"), Id("MacroBName")}));
    EXPECT_TRUE(mMgr->IsMappable(Id("Knob")));
    // Mapping parameters hold the target's index in its slot.
    EXPECT_EQ(Stored("MacroATarget1"), 0);
    EXPECT_EQ(Stored("MacroATarget2"), 1);
    EXPECT_EQ(Stored("MacroBTarget1"), 0);
    EXPECT_EQ(Stored("MacroBTarget2"), 2);
    EXPECT_EQ(Stored("KnobTarget"), -1);
    EXPECT_EQ(Target("MacroA", 1), Id("Resonance"));
    EXPECT_EQ(mMgr->GetCurrentSlot(), 0u);
    EXPECT_EQ(mPresetListeners.count(mMgr), 1u);
    Terminate(controller);
    EXPECT_TRUE(mPresetListeners.empty());
}

// target = base + (amount - 0.5) * 2 * macro, clamped; the host hears the target's new value.
TEST_F(MacroMappingTest, AMacroMovesItsTargetFromTheBaseValueByItsDepth)
{
    const struct
    {
        float amount;
        float macro;
        float cutoff;
    } cases[] = {{1.0f, 1.0f, 1.0f},  {0.0f, 1.0f, 0.0f},  {0.5f, 1.0f, 0.3f},
                 {0.75f, 0.4f, 0.5f}, {0.25f, 0.2f, 0.2f}, {1.0f, 0.0f, 0.3f}};
    auto controller = Make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.amount) + " " + std::to_string(c.macro));
        ASSERT_TRUE(Set("MacroA", 0.0f));
        ASSERT_TRUE(Set("MacroAAmount1", c.amount, 2));
        const float before = Value("Cutoff");
        mHandler.mCalls.clear();
        ASSERT_TRUE(Set("MacroA", c.macro));
        EXPECT_NEAR(Value("Cutoff"), c.cutoff, 1e-6f);
        char heard[48];
        std::snprintf(heard, sizeof(heard), "perform 0 %g", static_cast<double>(Value("Cutoff")));
        EXPECT_EQ(HostSaw(mHandler, heard), Value("Cutoff") != before)
            << "the host hears the target's new value, and nothing of a target that stays";
        EXPECT_NEAR(Value("Resonance"), 0.5f, 1e-6f) << "an amount of 0.5 does nothing";
        float base = -1.0f;
        EXPECT_TRUE(mMgr->GetBaseValue(Id("Cutoff"), base));
        EXPECT_NEAR(base, 0.3f, 1e-6f);
    }

    // A new depth applies at once to the macro's current position.
    ASSERT_TRUE(Set("MacroA", 1.0f));
    ASSERT_TRUE(Set("MacroAAmount1", 0.6f, 2));
    EXPECT_NEAR(Value("Cutoff"), 0.5f, 1e-6f);
    Terminate(controller);
}

// A macro, or a depth, set again where it is (a host replaying a restored project's values, a
// refresh of every listener) moves no target: the host hears of no edit, which it would take for
// a change of its project. A real move still reaches it.
TEST_F(MacroMappingTest, AMacroSetWhereItIsSendsTheHostNoEditOfItsTargets)
{
    auto controller = Make();
    ASSERT_TRUE(Set("MacroAAmount1", 1.0f, 2));
    ASSERT_TRUE(Set("MacroA", 0.25f));
    ASSERT_NEAR(Value("Cutoff"), 0.55f, 1e-6f);
    const auto editsOf = [this](const std::string& inName) {
        const std::string prefix = "perform " + std::to_string(Id(inName)) + " ";
        return std::count_if(mHandler.mCalls.begin(), mHandler.mCalls.end(),
                             [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    };
    const struct
    {
        const char* name;
        float value;
        int32_t sender;
    } again[] = {{"MacroA", 0.25f, 0}, {"MacroA", 0.25f, 2}, {"MacroAAmount1", 1.0f, 2}};
    for (const auto& a : again)
    {
        SCOPED_TRACE(std::string(a.name) + " from " + std::to_string(a.sender));
        mHandler.mCalls.clear();
        ASSERT_TRUE(Set(a.name, a.value, a.sender));
        EXPECT_EQ(editsOf("Cutoff"), 0);
        EXPECT_EQ(editsOf("Resonance"), 0);
        EXPECT_NEAR(Value("Cutoff"), 0.55f, 1e-6f);
    }
    mHandler.mCalls.clear();
    ASSERT_TRUE(Set("MacroA", 0.5f));
    EXPECT_NEAR(Value("Cutoff"), 0.8f, 1e-6f);
    EXPECT_EQ(editsOf("Cutoff"), 1);
    Terminate(controller);
}

TEST_F(MacroMappingTest, TwoMacrosOnOneTargetAddBeforeTheClamp)
{
    auto controller = Make();
    ASSERT_TRUE(Set("MacroAAmount1", 0.75f, 2));
    ASSERT_TRUE(Set("MacroBAmount1", 0.75f, 2));
    ASSERT_TRUE(Set("MacroA", 0.4f));
    ASSERT_TRUE(Set("MacroB", 0.6f));
    EXPECT_NEAR(Value("Cutoff"), 0.3f + 0.2f + 0.3f, 1e-6f);
    ASSERT_TRUE(Set("MacroB", 1.0f));
    EXPECT_NEAR(Value("Cutoff"), 1.0f, 1e-6f);
    ASSERT_TRUE(Set("MacroA", 0.0f));
    EXPECT_NEAR(Value("Cutoff"), 0.8f, 1e-6f);
    ASSERT_TRUE(Set("MacroAAmount1", 0.0f, 2));  // MacroA at 0: no change
    EXPECT_NEAR(Value("Cutoff"), 0.8f, 1e-6f);
    Terminate(controller);
}

// A target moved by anything but the manager keeps its value; its base becomes what the macros
// leave, and its direct controls show the base.
TEST_F(MacroMappingTest, AHandMoveRebasesTheTargetAndItsDirectControls)
{
    auto controller = Make();
    mMgr->SetMapping(Id("Knob"), Id("Cutoff"), -1);
    EXPECT_EQ(Stored("KnobTarget"), 0);
    EXPECT_NEAR(Value("Knob"), 0.3f, 1e-6f) << "the direct control shows its target";
    ASSERT_TRUE(Set("MacroAAmount1", 0.6f, 2));
    ASSERT_TRUE(Set("MacroA", 1.0f));  // +0.2
    EXPECT_NEAR(Value("Cutoff"), 0.5f, 1e-6f);
    EXPECT_NEAR(Value("Knob"), 0.3f, 1e-6f);

    for (const int sender : {10, 0, 4})  // a widget, the host, a preset
    {
        SCOPED_TRACE(sender);
        ASSERT_TRUE(Set("Cutoff", 0.7f, sender));
        EXPECT_NEAR(Value("Cutoff"), 0.7f, 1e-6f);
        float base = -1.0f;
        ASSERT_TRUE(mMgr->GetBaseValue(Id("Cutoff"), base));
        EXPECT_NEAR(base, 0.5f, 1e-6f);
        EXPECT_NEAR(Value("Knob"), 0.5f, 1e-6f);
        ASSERT_TRUE(Set("Cutoff", 0.4f, sender));
    }
    ASSERT_TRUE(Set("Cutoff", 0.7f));
    ASSERT_TRUE(Set("MacroA", 0.0f));
    EXPECT_NEAR(Value("Cutoff"), 0.5f, 1e-6f) << "the macro takes back only its own share";
    Terminate(controller);
}

TEST_F(MacroMappingTest, ADirectControlFollowsAndDrivesItsTarget)
{
    auto controller = Make();
    mMgr->SetMapping(Id("Knob"), Id("Cutoff"), -1);
    ASSERT_TRUE(Set("MacroAAmount1", 0.6f, 2));
    ASSERT_TRUE(Set("MacroA", 1.0f));  // +0.2

    ASSERT_TRUE(Set("Knob", 0.6f));
    float base = -1.0f;
    ASSERT_TRUE(mMgr->GetBaseValue(Id("Cutoff"), base));
    EXPECT_NEAR(base, 0.6f, 1e-6f);
    EXPECT_NEAR(Value("Cutoff"), 0.8f, 1e-6f);

    ASSERT_TRUE(Set("Cutoff", 0.9f, 10));
    EXPECT_NEAR(Value("Knob"), 0.7f, 1e-6f);

    ParamID driven = 0;
    ASSERT_TRUE(mMgr->GetDirectMapped(static_cast<ParamID>(Id("Knob")), driven));
    EXPECT_EQ(driven, static_cast<ParamID>(Id("Cutoff")));
    EXPECT_FALSE(mMgr->GetDirectMapped(static_cast<ParamID>(Id("MacroA")), driven)) << "a macro";
    Terminate(controller);
}

// The macro-name parameter names the macro for the host and the selectors; an empty name gives
// the descriptor's name back.
TEST_F(MacroMappingTest, TheHostTitleFollowsTheMacroName)
{
    auto controller = Make();
    FakeSelector macroView(-1, false);
    FakeSelector knobView(-1, false);
    mMgr->RegisterSelector("MacroA", &macroView);
    mMgr->RegisterSelector("Knob", &knobView);
    mMgr->SetMapping(Id("Knob"), Id("MacroA"), -1);
    EXPECT_EQ(knobView.mText, "Macro A");

    mHandler.mCalls.clear();
    SetName("MacroAName", "Wobble");
    EXPECT_EQ(mMgr->GetMacroNames()[0], "Wobble");
    EXPECT_EQ(controller->GetVstParamById(static_cast<ParamID>(Id("MacroA")))->GetName(), "Wobble");
    EXPECT_TRUE(
        HostSaw(mHandler, "restart " + std::to_string(Steinberg::Vst::kParamTitlesChanged)));
    EXPECT_EQ(macroView.mText, "Wobble");
    EXPECT_EQ(knobView.mText, "Wobble") << "a direct control of the macro shows its name";
    EXPECT_EQ(mMgr->GetParamDisplayName(Id("Knob"), false), "Wobble");
    EXPECT_EQ(mMgr->GetParamDisplayName(Id("Knob"), true), "K:Wobble");

    SetName("MacroAName", "");
    EXPECT_EQ(controller->GetVstParamById(static_cast<ParamID>(Id("MacroA")))->GetName(),
              "Macro A");
    EXPECT_EQ(macroView.mText, "Macro A");
    mMgr->UnregisterSelector(&macroView);
    mMgr->UnregisterSelector(&knobView);
    Terminate(controller);
}

// Selectors show the target of their position, with the family's slot prefix when asked; a
// selector that left is never touched again.
TEST_F(MacroMappingTest, SelectorsShowTheTargetsAndLeaveWhenDestroyed)
{
    auto controller = Make();
    FakeSelector first(0, false);
    FakeSelector second(1, true);
    auto leaving = std::make_unique<FakeSelector>(0, false);
    mMgr->RegisterSelector("MacroA", &first);
    mMgr->RegisterSelector("MacroA", &second);
    mMgr->RegisterSelector("MacroA", leaving.get());
    mMgr->RegisterSelector("Cutoff", &first);  // not a mappable: ignored

    mMgr->LoadSlot(0, 0);
    EXPECT_EQ(first.mText, "Cutoff");
    EXPECT_EQ(second.mText, "A:Reso");

    mMgr->SetMapping(Id("MacroA"), Id("Drive"), 1);
    EXPECT_EQ(second.mText, "A:Drive");
    EXPECT_EQ(first.mText, "Cutoff");
    EXPECT_TRUE(mMgr->SetMappingByName("MacroA", "Resonance", 1, 0));
    EXPECT_EQ(second.mText, "A:Reso");

    mMgr->UnregisterSelector(leaving.get());
    const int updates = leaving->mUpdates;
    leaving.reset();
    mMgr->SetMapping(Id("MacroA"), Id("Drive"), 0);
    mMgr->LoadSlot(0, 0);
    EXPECT_EQ(first.mText, "Drive");

    // A rebuilt user interface starts from no selector at all.
    mMgr->ClearSelectors();
    const int before = first.mUpdates;
    mMgr->SetMapping(Id("MacroA"), Id("Cutoff"), 0);
    EXPECT_EQ(first.mUpdates, before);
    EXPECT_GT(updates, 0);
    Terminate(controller);
}

// Moving a target away and back, and removing a target, take the macro's share off the old one.
TEST_F(MacroMappingTest, ANewTargetTakesTheMacroAndTheOldOneLosesIt)
{
    auto controller = Make();
    ASSERT_TRUE(Set("MacroAAmount1", 1.0f, 2));
    ASSERT_TRUE(Set("MacroA", 0.5f));  // +0.5
    EXPECT_NEAR(Value("Cutoff"), 0.8f, 1e-6f);

    mMgr->SetMapping(Id("MacroA"), Id("Drive"), 0);
    EXPECT_NEAR(Value("Cutoff"), 0.3f, 1e-6f);
    EXPECT_NEAR(Value("Drive"), 0.5f, 1e-6f);
    EXPECT_EQ(Stored("MacroATarget1"), 2);

    EXPECT_FALSE(mMgr->SetMappingByName("MacroA", "-", 0, 0))
        << "no such parameter, mapping cleared";
    EXPECT_EQ(Stored("MacroATarget1"), -1);
    EXPECT_NEAR(Value("Drive"), 0.0f, 1e-6f);
    Terminate(controller);
}

// What a slot reload finds: an assigned target missing from the family's page is offered too,
// "-" is offered once, and targets that no longer exist fall back to nothing.
TEST_F(MacroMappingTest, SelectableTargetsOfTheCurrentSlot)
{
    auto controller = Make();
    using List = std::vector<ParamMappingMgr::SelectableParam>;
    EXPECT_EQ(mMgr->GetSelectableParams("MacroB", false),
              (List{{"Cutoff", "Cutoff"}, {"Drive", "Drive"}, {"-", "-"}}));
    EXPECT_EQ(mMgr->GetSelectableParams("Knob", true),
              (List{{"Cutoff", "K:Cutoff"}, {"Resonance", "K:Reso"}, {"-", "-"}}));
    EXPECT_TRUE(mMgr->GetSelectableParams("Cutoff", false).empty());
    EXPECT_TRUE(mMgr->GetSelectableParams("Nothing", false).empty());

    mMgr->SetMapping(Id("MacroB"), Id("Resonance"), 1);
    mMgr->LoadSlot(0, 0);
    EXPECT_EQ(mMgr->GetSelectableParams("MacroB", false),
              (List{{"Cutoff", "Cutoff"}, {"Drive", "Drive"}, {"Resonance", "Reso"}, {"-", "-"}}));
    Terminate(controller);
}

// ClearSlot resets the mapping parameters of the other slots that look their targets up in the
// cleared slot; the cleared slot's own mappings are forgotten but keep their values, which the
// next load reads again.
TEST_F(MacroMappingTest, ClearSlotResetsTheMappingsIntoThatSlot)
{
    auto controller = Make();
    controller->LoadSlotInstrument(1, kOstral);
    EXPECT_EQ(mMgr->GetCurrentSlot(), 0u) << "loading a slot goes back to the current one";
    uint32_t tone = 0;
    ASSERT_TRUE(controller->GetParamDescProxy().GetParamIdByName(1, "Tone", tone));
    mMgr->SetMapping(Id("Remote"), static_cast<int32_t>(tone), -1);
    ASSERT_EQ(Stored("RemoteTarget"), 0);
    EXPECT_NEAR(Value("Remote"), 0.3f, 1e-6f) << "the direct control shows slot 1's Tone";

    EXPECT_TRUE(mMgr->ClearSlot(1));
    EXPECT_EQ(Stored("RemoteTarget"), -1);
    EXPECT_EQ(Stored("MacroATarget1"), 0) << "slot 0's targets stay";
    ASSERT_TRUE(Set("MacroA", 1.0f));
    EXPECT_NEAR(Value("Cutoff"), 1.0f, 1e-6f);

    // Recreating slot 1's parameters clears it the same way.
    mMgr->SetMapping(Id("Remote"), static_cast<int32_t>(tone), -1);
    ASSERT_EQ(Stored("RemoteTarget"), 0);
    controller->LoadSlotInstrument(1, 0);
    EXPECT_EQ(Stored("RemoteTarget"), -1);

    EXPECT_TRUE(mMgr->ClearSlot(0));
    EXPECT_EQ(Stored("MacroATarget1"), 0);
    float base = 0.0f;
    EXPECT_FALSE(mMgr->GetBaseValue(Id("Cutoff"), base));
    ASSERT_TRUE(Set("Cutoff", 0.3f));
    ASSERT_TRUE(Set("MacroA", 0.5f));
    EXPECT_NEAR(Value("Cutoff"), 0.3f, 1e-6f) << "slot 0's mappings are forgotten";
    EXPECT_FALSE(mMgr->ClearSlot(3));
    EXPECT_FALSE(mMgr->LoadSlot(3, 1));
    ASSERT_TRUE(Set("MacroA", 0.0f));
    EXPECT_TRUE(mMgr->LoadSlot(0, 0));
    ASSERT_TRUE(Set("MacroA", 0.5f));
    EXPECT_NEAR(Value("Cutoff"), 0.8f, 1e-6f) << "and read again by the next load";
    Terminate(controller);
}

// A preset carries the mapping parameters and the targets' values: after it is applied, the
// targets are those of the preset and the bases are recomputed from the loaded values.
TEST_F(MacroMappingTest, APresetLoadReloadsMappingsAndBases)
{
    auto controller = Make();
    ASSERT_TRUE(Set("MacroB", 1.0f, 4));
    ASSERT_TRUE(Set("MacroBAmount1", 1.0f, 4));
    ParamValue toResonance;
    const int32_t index = 1;
    toResonance.SetData(&index, sizeof(index));
    ASSERT_TRUE(
        controller->SetParamFromX(4, static_cast<ParamID>(Id("MacroBTarget2")), toResonance));
    ASSERT_TRUE(Set("Cutoff", 0.9f, 4));
    mModes->mMode = IControllerPresetManager::kPresetModeSingle;
    mMgr->OnPresetLoaded();

    EXPECT_EQ(Target("MacroB", 1), Id("Resonance"));
    float base = -1.0f;
    ASSERT_TRUE(mMgr->GetBaseValue(Id("Cutoff"), base));
    EXPECT_NEAR(base, 0.0f, 1e-6f) << "0.9 - 1.0, clamped";
    EXPECT_EQ(mMgr->GetCurrentSlot(), 0u)
        << "no instrument in slot 1: a single preset stays in slot 0";
    ASSERT_TRUE(Set("MacroB", 0.5f));
    EXPECT_NEAR(Value("Cutoff"), 0.5f, 1e-6f);
    Terminate(controller);
}

// A preset or a saved state holds each target with the macros' shares already in it, whatever
// order its values come in: the macro it loads leaves the loaded target where it is, and the
// base is what the macros leave, so the macro moves the target from there afterwards.
TEST_F(MacroMappingTest, ALoadedMacroLeavesItsLoadedTargetsWhereTheyAre)
{
    for (const int32_t sender : {1, 4})
        for (const bool targetFirst : {true, false})
        {
            SCOPED_TRACE(std::to_string(sender) + (targetFirst ? " target first" : " macro first"));
            auto controller = Make();
            if (targetFirst)
            {
                ASSERT_TRUE(Set("Cutoff", 0.8f, sender));
            }
            ASSERT_TRUE(Set("MacroAAmount1", 1.0f, sender));
            ASSERT_TRUE(Set("MacroA", 0.5f, sender));
            if (!targetFirst)
            {
                ASSERT_TRUE(Set("Cutoff", 0.8f, sender));
            }
            mMgr->OnPresetLoaded();
            EXPECT_NEAR(Value("Cutoff"), 0.8f, 1e-6f);
            float base = -1.0f;
            ASSERT_TRUE(mMgr->GetBaseValue(Id("Cutoff"), base));
            EXPECT_NEAR(base, 0.3f, 1e-6f);
            ASSERT_TRUE(Set("MacroA", 0.0f));
            EXPECT_NEAR(Value("Cutoff"), 0.3f, 1e-6f);
            Terminate(controller);
        }
}

// Macros that drive each other would recurse for ever; the chain stops at its depth limit.
TEST_F(MacroMappingTest, MacrosDrivingEachOtherStopAtTheChainLimit)
{
    auto controller = Make();
    ScopedLogConfig config("parameters error\n");
    LogCapture log;
    ASSERT_TRUE(Set("MacroAAmount1", 1.0f, 2));
    ASSERT_TRUE(Set("MacroBAmount1", 1.0f, 2));
    mMgr->SetMapping(Id("MacroA"), Id("MacroB"), 0);
    mMgr->SetMapping(Id("MacroB"), Id("MacroA"), 0);
    ASSERT_TRUE(Set("MacroA", 0.25f));
    EXPECT_TRUE(log.Contains("mappable chain deeper than the limit")) << log.Text();
    EXPECT_GE(Value("MacroB"), 0.0f);
    EXPECT_LE(Value("MacroB"), 1.0f);
    int32_t number = 0;
    EXPECT_TRUE(mMgr->GetMacroNumber("MacroB", number));
    EXPECT_EQ(number, 2);
    Terminate(controller);
}

// A mappable whose family the description lacks is no mappable, but a macro keeps its number;
// without macro-name parameters every macro has none, silently.
TEST_F(MacroMappingTest, AMissingFamilyLeavesTheMacroItsNumber)
{
    WriteResource("mapping.pref.xml", R"(<rootnode>
      <param name="MacroATarget" dest_slot="current"><dest name="Cutoff"/></param>
      <param name="KnobTarget" dest_slot="current"><dest name="Cutoff"/></param>
    </rootnode>)");
    ScopedLogConfig config("parameters error\n");
    LogCapture log;
    auto controller = Make();
    EXPECT_TRUE(
        log.Contains("Couldn't find parameter MacroBTarget in the list of mapped parameters."))
        << log.Text();
    EXPECT_FALSE(mMgr->IsMappable(Id("MacroB")));
    int32_t number = 0;
    EXPECT_TRUE(mMgr->GetMacroNumber("MacroB", number));
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(mMgr->GetMacroNumber(Id("MacroA"), number));
    EXPECT_EQ(number, 1);
    // The direct control answers for the macro it drives.
    mMgr->SetMapping(Id("Knob"), Id("MacroA"), -1);
    EXPECT_TRUE(mMgr->GetMacroNumber("Knob", number));
    EXPECT_EQ(number, 1);
    EXPECT_FALSE(mMgr->GetMacroNumber("Cutoff", number));
    Terminate(controller);
}

TEST_F(MacroMappingTest, NoMacroNameParametersGiveOneEmptyEntryPerMacro)
{
    std::string product;
    {
        std::ifstream file(mResources + "/Macros.xml");
        product.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    for (const char* name : {"MacroAName", "MacroBName"})
    {
        const std::size_t at = product.find(std::string("name=\"") + name + "\"");
        ASSERT_NE(at, std::string::npos);
        product.replace(product.find("is_macro_name_param=\"1\"", at), 23, "");
    }
    WriteResource("Unnamed.xml", product);
    ScopedLogConfig config("parameters error\n");
    LogCapture log;
    auto controller = Make("Unnamed");
    EXPECT_EQ(mMgr->GetMacroNameParams(), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(mMgr->GetMacroNames(), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(log.Contains("These numbers should be equal")) << log.Text();
    Terminate(controller);
}

// A product without extra slots keeps its mappings in slot 0 whatever the preset mode; a
// single preset moves them to slot 1 only where slot 1 holds an instrument.
TEST_F(MacroMappingTest, ASinglePresetKeepsAProductWithoutExtraSlotsInSlotZero)
{
    mPresetMode = IControllerPresetManager::kPresetModeSingle;
    auto controller = Make();
    EXPECT_EQ(mMgr->GetCurrentSlot(), 0u);
    EXPECT_EQ(Stored("MacroATarget1"), 0) << "the defaults were written in slot 0";
    ASSERT_TRUE(Set("MacroA", 1.0f));
    EXPECT_NEAR(Value("Cutoff"), 1.0f, 1e-6f);

    // With an instrument in slot 1 (the preset player's case) a single preset lives there.
    controller->LoadSlotInstrument(1, kOstral);
    mMgr->OnPresetLoaded();
    EXPECT_EQ(mMgr->GetCurrentSlot(), 1u);
    mModes->mMode = IControllerPresetManager::kPresetModeMulti;
    mMgr->OnPresetLoaded();
    EXPECT_EQ(mMgr->GetCurrentSlot(), 0u);
    Terminate(controller);
}
