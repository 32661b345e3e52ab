// Widgets bound to the product's parameters through the controller's UI builder: edits reach
// the host bracketed, changes from elsewhere refresh the widgets (not the echo of their own
// edit), MIDI controller changes of a macro fan out, value texts, MIDI learn states, strict and
// lenient names, the parameter dump, and the actions that bind parameters.

#include "jucemeridanelib/Midi/MidiAssignmentConfig.h"
#include "jucemeridanelib/declarativeui/params/FunctionGenerator.h"
#include "jucemeridanelib/declarativeui/support/MouseTestSupport.h"
#include "wrapperlib/Editor/JucedGuiParamController.h"
#include "wrapperlib/VST3/EditorBindingTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::MidiAssignable;
using Meridane::JuceMeridaneLib::ParamId;
using Meridane::WrapperLib::ParamSender;

namespace {

constexpr ParamId kCutOff = 26;
constexpr ParamId kEmphasis = 27;
constexpr ParamId kMidiAssign = 0x80000001u;
constexpr ParamId kSelectedForLearn = 0x80000002u;
constexpr ParamId kAssignmentChanged = 0x80000004u;

const char* const kFader =
    R"(<test-fader title="Cutoff" param="CUT_OFF" x="0" y="0" w="20" h="100"/>)";

class JucedUIBuilderTest : public EditorBindingTest
{
protected:
    // A press at the top of the fader's height fraction 1 - y / 100, a drag to `to`, a release.
    static void Drag(BoundWidget& inWidget, float inTo)
    {
        const float y = (1.0f - inTo) * static_cast<float>(inWidget.getHeight());
        inWidget.mouseDown(MouseAt(inWidget, 10, 50));
        inWidget.mouseDrag(MouseAt(inWidget, 10, y));
        inWidget.mouseUp(MouseAt(inWidget, 10, y));
    }
    float Value(ParamId inId)
    {
        return mController->GetParamFloatValue(static_cast<int32_t>(inId));
    }
    // The editor's next frame: the changes marked for the widgets reach them.
    void Frame() { mController->FlushWidgetChanges(); }
};

}  // namespace

TEST_F(JucedUIBuilderTest, AnEditReachesTheHostBracketedAndTheOtherWidgetsOnly)
{
    ASSERT_TRUE(
        Build(std::string(kFader) +
              R"(<test-fader title="Mirror" param="CUT_OFF" x="30" y="0" w="20" h="100"/>)"));
    BoundWidget* fader = Find("Cutoff");
    BoundWidget* mirror = Find("Mirror");
    ASSERT_NE(nullptr, fader);
    ASSERT_NE(nullptr, mirror);
    mHandler.mCalls.clear();

    Drag(*fader, 0.75f);
    EXPECT_EQ((std::vector<std::string>{"begin 26", "perform 26 0.75", "end 26"}), mHandler.mCalls);
    // The other widgets see the change at the editor's next frame, not before.
    EXPECT_TRUE(mirror->mRefreshes.empty());
    Frame();
    EXPECT_EQ(0.75f, Value(kCutOff));
    // The echo of its own edit does not refresh the editing widget; the other one is refreshed.
    EXPECT_TRUE(fader->mRefreshes.empty());
    EXPECT_EQ(std::vector<ParamId>{kCutOff}, mirror->mRefreshes);

    // A host change refreshes each widget once.
    mController->setParamNormalized(kCutOff, 0.3);
    Frame();
    EXPECT_EQ(std::vector<ParamId>{kCutOff}, fader->mRefreshes);
    EXPECT_EQ((std::vector<ParamId>{kCutOff, kCutOff}), mirror->mRefreshes);
    EXPECT_FLOAT_EQ(0.3f, fader->GetParamNormalizedValue(kCutOff));

    // Asked to notify, a widget's own value refreshes it as well.
    fader->SetParamValue(kCutOff, 0.4f, true);
    EXPECT_EQ((std::vector<ParamId>{kCutOff, kCutOff}), fader->mRefreshes);

    // A position shown without being stored (before takeover) reaches OnParamAttached only.
    mController->SetParamFromX(Meridane::WrapperLib::kSenderMidiTakeover, kCutOff, Float(0.9f));
    Frame();
    EXPECT_EQ((std::vector<std::pair<ParamId, float>>{{kCutOff, 0.9f}}), fader->mAttached);
    EXPECT_EQ(2u, fader->mRefreshes.size());
    EXPECT_FLOAT_EQ(0.4f, Value(kCutOff));
}

TEST_F(JucedUIBuilderTest, AMacroMovedByAMidiControllerDrivesEveryActiveParameter)
{
    ASSERT_TRUE(
        Build(R"(<test-fader title="Pair" macro-param-id="VOLUME" x="0" y="0" w="20" h="100">
                           <multiple_params param="CUT_OFF"/><multiple_params param="EMPHASIS"/>
                         </test-fader>)"));
    BoundWidget* pair = Find("Pair");
    ASSERT_NE(nullptr, pair);
    EXPECT_EQ(0u, pair->GetBoundParamId());
    pair->CallSlot<void()>("Parameter_NotifyAll");

    // VOLUME learns CC 74 on channel 1; the controller then moves it (sender 5).
    ASSERT_TRUE(mController->AssignMidiController(0, 74, 0));
    mHandler.mCalls.clear();
    ASSERT_EQ(Steinberg::kResultOk, mController->HandleMidiControllerHelper(74, 0, 0.25f));
    Frame();
    EXPECT_FLOAT_EQ(0.25f, Value(0));
    EXPECT_FLOAT_EQ(0.25f, Value(kCutOff));
    EXPECT_FLOAT_EQ(0.25f, Value(kEmphasis));
    EXPECT_NE(mHandler.mCalls.end(),
              std::find(mHandler.mCalls.begin(), mHandler.mCalls.end(), "perform 27 0.25"));

    // Only the active parameters follow.
    pair->CallSlot<void()>("Parameter_NotifyFirst");
    ASSERT_EQ(Steinberg::kResultOk, mController->HandleMidiControllerHelper(74, 0, 0.5f));
    Frame();
    EXPECT_FLOAT_EQ(0.5f, Value(kCutOff));
    EXPECT_FLOAT_EQ(0.25f, Value(kEmphasis));
}

TEST_F(JucedUIBuilderTest, DisplayTextsOfItemsTimesAndUnits)
{
    ASSERT_TRUE(
        Build(R"(<test-fader title="Release" param="RELEASE_TIME" x="0" y="0" w="20" h="100"/>
                         <test-fader title="Gain" param="OUTPUT_GAIN" x="30" y="0" w="20" h="100"/>
                         <test-fader title="Macro" param="MacroAssignIndex" x="60" y="0" w="20" h="100"/>)"));
    BoundWidget* release = Find("Release");
    BoundWidget* gain = Find("Gain");
    BoundWidget* macro = Find("Macro");
    ASSERT_TRUE(release != nullptr && gain != nullptr && macro != nullptr);
    struct Case
    {
        BoundWidget* widget;
        const char* valueText;
        const char* shown;
    };
    for (const Case& c : {Case{release, "1.5", "1.500 s"}, Case{release, "0.25", "250 ms"},
                          Case{release, "2", "2.000 s"}, Case{gain, "3.5", "3.5 dB"},
                          // A time that is no number shows the widget's own text.
                          Case{release, "n/a", "n/a"}, Case{release, "1e99", "1e99"}})
    {
        c.widget->mValueText = c.valueText;
        EXPECT_EQ(c.shown, c.widget->GetParamDisplayText(0)) << c.valueText;
    }

    // Items: the index is held to the list whatever the value.
    const ParamId assignIndex = macro->GetParamIdFromIdx(0);
    for (const float value : {-0.5f, 0.0f, 0.39f, 0.4f, 1.0f, 1.5f})
    {
        mController->SetParamFromX(2, assignIndex, Float(value));
        const int index = macro->GetParameterController(0)->GetDiscreteIndex();
        EXPECT_GE(index, 0) << value;
        EXPECT_LT(index, 5) << value;
    }
    mController->SetParamFromX(2, assignIndex, Float(-0.5f));
    EXPECT_EQ("Off", macro->GetParamDisplayText(0));
    mController->SetParamFromX(2, assignIndex, Float(0.4f));
    EXPECT_EQ("Target 2", macro->GetParamDisplayText(0));
}

TEST_F(JucedUIBuilderTest, MidiLearnStatesReachTheWidgetsMidiAssignable)
{
    ASSERT_TRUE(Build(kFader));
    BoundWidget* fader = Find("Cutoff");
    ASSERT_NE(nullptr, fader);
    MidiAssignable* learn = fader->FindMidiAssignable(kCutOff);
    ASSERT_NE(nullptr, learn->GetLabel());

    mController->SetParamFromX(2, kMidiAssign, Float(1.0f));
    Frame();
    EXPECT_TRUE(learn->IsLearning());
    EXPECT_TRUE(learn->GetLabel()->isVisible());
    // A click on the widget selects its parameter for learning instead of editing it.
    mHandler.mCalls.clear();
    Drag(*fader, 0.9f);
    Frame();
    EXPECT_TRUE(learn->IsSelected());
    EXPECT_TRUE(mHandler.mCalls.empty());

    // The controller moved next is learnt: the label names it, the shown position is cleared.
    ASSERT_TRUE(mController->AssignMidiController(static_cast<int32_t>(kCutOff), 74, 0));
    Frame();
    EXPECT_EQ("74[1]", learn->GetLabel()->GetText());
    EXPECT_EQ((std::vector<std::pair<ParamId, float>>{{kCutOff, -1.0f}}), fader->mAttached);

    // A record shorter than its parameter id is ignored, with a log.
    LogCapture log;
    mController->SetParamFromX(2, kAssignmentChanged, Data({0xFF, 0xFF}));
    Frame();
    EXPECT_TRUE(
        log.Contains("ParamIdMidiAssignmentChanged data value size is wrong for param :26, "
                     "is 2 should be :16"));
    EXPECT_EQ(1u, fader->mAttached.size());

    // Another parameter selected; learn off.
    mController->SetParamFromX(2, kSelectedForLearn, Float(static_cast<float>(kEmphasis)));
    Frame();
    EXPECT_FALSE(learn->IsSelected());
    mController->SetParamFromX(2, kMidiAssign, Float(0.0f));
    Frame();
    EXPECT_FALSE(learn->IsLearning());
    EXPECT_FALSE(learn->GetLabel()->isVisible());
    Drag(*fader, 0.9f);
    EXPECT_FLOAT_EQ(0.9f, Value(kCutOff));
}

TEST_F(JucedUIBuilderTest, StrictNamesInTheMainEditorLenientOnesInSlots)
{
    struct Case
    {
        const char* element;
        const char* logged;
    };
    for (const Case& c :
         {Case{R"(<test-fader title="Knob" param="NO_SUCH" x="0" y="0" w="9" h="9"/>)",
               "Vst Parameter (name:NO_SUCH,idx:4294967295) not defined for component Knob"},
          Case{R"(<test-fader title="Knob" param="NO_SUCH" internal="1" x="0" y="0" w="9" h="9"/>)",
               "Internal Parameter (name:NO_SUCH,idx:4294967295) not defined for component Knob"}})
    {
        LogCapture log;
        auto builder = MakeBuilder(0);
        EXPECT_FALSE(Build(c.element, "", builder.get()));
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }

    // Internal names resolve to their ids in strict mode.
    ASSERT_TRUE(
        Build(R"(<test-fader title="Learn" param="MIDI Assign" x="0" y="0" w="9" h="9"/>)"));
    EXPECT_EQ(kMidiAssign, Find("Learn")->GetParamIdFromIdx(0));

    // A slot interface reads names it lacks as numbers.
    auto slot = MakeBuilder(1);
    mController->LoadSlotInstrument(1, 2);
    ASSERT_TRUE(Build(R"(<test-fader title="Tone" param="Tone" x="0" y="0" w="9" h="9"/>
                         <test-fader title="Number" param="12" x="0" y="0" w="9" h="9"/>)",
                      "", slot.get()));
    EXPECT_EQ(60000u, dynamic_cast<BoundWidget*>(slot->GetComponent("Tone"))->GetParamIdFromIdx(0));
    EXPECT_EQ(12u, dynamic_cast<BoundWidget*>(slot->GetComponent("Number"))->GetParamIdFromIdx(0));
}

TEST_F(JucedUIBuilderTest, ASlotWidgetOfAnUnknownNameBindsNothingAndTheRestBuilds)
{
    auto slot = MakeBuilder(1);
    mController->LoadSlotInstrument(1, 2);
    ASSERT_TRUE(Build(R"(<knob title="Gone" param="NO_SUCH" x="0" y="0" w="20" h="20"/>
                         <test-fader title="Tone" param="Tone" x="30" y="0" w="9" h="9"/>)",
                      "", slot.get()))
        << "one unknown name refused the whole slot interface";
    auto* gone = dynamic_cast<Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled*>(
        slot->GetComponent("Gone"));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(Meridane::JuceMeridaneLib::kNoParamId, gone->GetParamIdFromIdx(0));
    EXPECT_NE(nullptr, slot->GetComponent("Tone"));
    // A gesture on it reaches no parameter and the host hears nothing.
    mHandler.mCalls.clear();
    auto* knob = slot->GetComponent("Gone");
    knob->mouseDown(MouseAt(*knob, 10, 10));
    knob->mouseDrag(MouseAt(*knob, 10, 0));
    knob->mouseUp(MouseAt(*knob, 10, 0));
    EXPECT_TRUE(mHandler.mCalls.empty());
}

TEST_F(JucedUIBuilderTest, TheParameterDumpListsTheSlotsParametersUnderTheirOwnIds)
{
    ScopedEnv desktop(Meridane::kDesktopDirEnv, mFolder / "desktop");
    std::filesystem::create_directories(mFolder / "desktop");
    const auto dump = [&](int inSlot, bool inHelpers) {
        MakeBuilder(inSlot)->DumpParameterInfo(inHelpers);
        std::ifstream file(mFolder / "desktop/param.txt");
        return std::string((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    };
    const std::string main = dump(0, false);
    EXPECT_NE(std::string::npos,
              main.find("Param:               VOLUME - Id:     0 - Val:   0.67\n"));
    EXPECT_NE(std::string::npos,
              main.find("Param:          MIDI Assign - Id:-2147483647 - Val:      0\n"));
    EXPECT_NE(std::string::npos, main.find(" ---- Target 1\n"));
    EXPECT_EQ(std::string::npos, main.find("MIDI CC helper "));
    EXPECT_NE(std::string::npos, dump(0, true).find("MIDI CC helper "));

    mController->LoadSlotInstrument(1, 2);
    const std::string slot = dump(1, false);
    EXPECT_NE(std::string::npos,
              slot.find("Param:                 Tone - Id: 60000 - Val:    0.3\n"))
        << slot;
    EXPECT_EQ(std::string::npos, slot.find("- Val:      -\n")) << slot;
}

TEST_F(JucedUIBuilderTest, TheActionsThatBindParametersWorkOnTheProductsParameters)
{
    ASSERT_TRUE(Build("", R"(<view_linked title="Link" mode="increasing">
                               <multiple_params param="CUT_OFF"/><multiple_params param="EMPHASIS"/>
                             </view_linked>
                             <function-generator title="Wobble" param="LEVEL_OSC1" function-type="square"
                                                 increment-time="10" function-time="100"/>)"));
    // The builder has no preset manager: presets never load, the link always follows.
    mController->SetParamFromX(2, kEmphasis, Float(0.2f));
    Frame();
    mHandler.mCalls.clear();
    mController->setParamNormalized(kCutOff, 0.6);
    Frame();
    EXPECT_FLOAT_EQ(0.6f, Value(kEmphasis));
    EXPECT_EQ((std::vector<std::string>{"begin 27", "perform 27 0.6", "end 27"}), mHandler.mCalls);

    auto* wobble = dynamic_cast<Meridane::JuceMeridaneLib::DeclarativeUI::FunctionGenerator*>(
        mBuilder->GetComponentListener("Wobble"));
    ASSERT_NE(nullptr, wobble);
    wobble->timerCallback();
    EXPECT_FLOAT_EQ(1.0f, Value(18));
    wobble->timerCallback();
    EXPECT_FLOAT_EQ(0.0f, Value(18));
}
