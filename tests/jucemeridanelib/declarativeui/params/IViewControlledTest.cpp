// The parameter binding of widgets and actions: current and active parameters, the slots a
// description connects to, rebinding, the macro parameter and the error texts.

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "jucemeridanelib/declarativeui/support/BoundWidget.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "wrapperlib/LogCapture.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::BoundWidget;
using TarnixTest::FakeParameterModel;

namespace {

// Drives a BoundWidget over a fake parameter model, then compares the traces it leaves: the active
// flags, the ids in mRefreshes, the model's log of writes and the captured log text. The binding
// keeps two separate states. The active flags decide which entries a write reaches, and the
// current index, -1 until something selects, decides which entry is shown. Tests therefore check
// both after a step. Refreshes and writes pile up, so a test empties them just before the step it
// measures.
class IViewControlledTest : public ::testing::Test
{
protected:
    // The first number of an entry is its value and the second its default: Cutoff reads 0.250000
    // and resets to 0.5. Only 9 has item texts, which makes it discrete with four values; the
    // checks in ErrorTexts depend on that difference.
    IViewControlledTest()
    {
        mModel.mParams[3] = {"Drive", 0.1f, 0.0f, {}, {}, false, ""};
        mModel.mParams[4] = {"Tone", 0.4f, 0.6f, {}, {}, false, ""};
        mModel.mParams[7] = {"Cutoff", 0.25f, 0.5f, {}, {}, false, "Hz"};
        mModel.mParams[9] = {"Res", 0.9f, 0.2f, {"Low", "Mid", "High", "Max"}, {}, false, ""};
        mModel.mParams[12] = {"Macro", 0.0f, 0.0f, {}, {}, false, ""};
    }

    // The widget receives a plain pointer to mModel and its controllers register there, so it has
    // to be destroyed before the fixture. The tests do this by holding it in a local variable.
    std::unique_ptr<BoundWidget> Bind(std::vector<ParamId> ids)
    {
        return std::make_unique<BoundWidget>("Fader", &mModel, std::move(ids));
    }

    // Returns the whole list in binding order, so a comparison also catches a flag that changed on
    // an entry the test did not touch.
    static std::vector<bool> ActiveFlags(const IViewControlled& binding)
    {
        std::vector<bool> flags;
        for (int i = 0; i < binding.GetNbParams(); ++i)
            flags.push_back(binding.IsParamActive(i));
        return flags;
    }

    // Returns the text so that a missing exception shows up as a plain mismatch against "no
    // error". Exceptions of other types are not caught here and fail the test through GoogleTest.
    template <typename Call>
    static std::string ErrorOf(Call&& call)
    {
        try
        {
            call();
        }
        catch (const CException& e)
        {
            return ExceptionMessage(e);
        }
        return "no error";
    }

    // GoogleTest builds a new fixture for each test, so values changed and controllers registered
    // in one test do not reach the next.
    FakeParameterModel mModel;
    TarnixTest::LogCapture mLog;
};

}  // namespace

TEST_F(IViewControlledTest, PerIdLookupsAnswerForTheCurrentParameterOnceThereIsOne)
{
    // A fresh binding has its first entry active but no current one, so lookups still go by the id
    // they are given.
    auto fader = Bind({7, 9});
    EXPECT_EQ((std::vector<bool>{true, false}), ActiveFlags(*fader));
    EXPECT_EQ(-1, fader->GetCurrentParamIdx());
    EXPECT_EQ("Res", fader->GetParamName(9));
    // An id no entry has answers for the first entry, silently.
    EXPECT_EQ("Cutoff", fader->GetParamName(42));
    EXPECT_EQ("", mLog.Text());
    EXPECT_TRUE(fader->mRefreshes.empty());

    fader->SelectParamIdx(0);
    // Index 0 is now current, so the id 9 passed here is ignored and 7 answers.
    EXPECT_EQ("Cutoff", fader->GetParamName(9));
    EXPECT_EQ("0.250000", fader->GetParamValue(9));
    EXPECT_EQ(0, fader->GetParamKind(9));
    // The tooltip falls back to the parameter's name until SetTooltipName supplies a text.
    EXPECT_EQ("Cutoff", fader->GetParamTooltip(9));
    fader->SetTooltipName("Brightness");
    EXPECT_EQ("Brightness", fader->GetParamTooltip(9));
}

TEST_F(IViewControlledTest, SelectingAndActivatingParameters)
{
    struct Case
    {
        int select;
        int current;
        std::vector<bool> active;
    };
    // Out-of-range indexes select the nearest entry for display and leave every entry inactive.
    for (const Case& c : {Case{5, 1, {false, false}}, Case{-3, 0, {false, false}},
                          Case{1, 1, {false, true}}, Case{0, 0, {true, false}}})
    {
        // A new widget for each case starts with entry 0 active, so selecting 1 has to clear that
        // flag as well as set its own.
        auto fader = Bind({7, 9});
        fader->SelectParamIdx(c.select);
        EXPECT_EQ(c.current, fader->GetCurrentParamIdx()) << c.select;
        EXPECT_EQ(c.active, ActiveFlags(*fader)) << c.select;
        // The refresh carries the id of the nearest entry: selecting 5 in a list of two shows
        // index 1, so the last refresh is 9.
        EXPECT_EQ(fader->GetParamIdFromIdx(c.current), fader->mRefreshes.back()) << c.select;
    }

    // With a current parameter, activating makes the first active entry current and refreshes
    // it; an index outside the list changes no flag but still does that.
    auto fader = Bind({7, 9});
    fader->SelectParamIdx(0);
    // Drops the refresh made by the selection, so the list compared below holds one id for each
    // SetParamActive call.
    fader->mRefreshes.clear();
    fader->SetParamActive(1, 1);
    EXPECT_EQ((std::vector<bool>{true, true}), ActiveFlags(*fader));
    EXPECT_EQ(0, fader->GetCurrentParamIdx());
    // Entry 1 is now the first active one, so it becomes current and 9 is refreshed.
    fader->SetParamActive(0, 0);
    EXPECT_EQ(1, fader->GetCurrentParamIdx());
    fader->SetParamActive(4, 1);
    EXPECT_EQ((std::vector<bool>{false, true}), ActiveFlags(*fader));
    // Three calls, three refreshes: 7 while entry 0 was still first, 9 after it was switched off,
    // and 9 again for the index outside the list.
    EXPECT_EQ((std::vector<ParamId>{7, 9, 9}), fader->mRefreshes);
    // No active entry left: the current parameter stays.
    fader->SetParamActive(1, 0);
    EXPECT_EQ(1, fader->GetCurrentParamIdx());

    // Active operations reach the active entries only, in list order.
    fader->SetParamActive(0, 1);
    fader->SetParamActive(1, 1);
    EXPECT_EQ((std::vector<std::string>{"Cutoff", "Res"}), fader->GetActiveParamNames());
    // A continuous parameter shows its number with the unit; a discrete one shows an item text,
    // here the last of four for the value 0.9.
    EXPECT_EQ((std::vector<std::string>{"0.250000 Hz", "Max"}), fader->GetActiveParamValueTexts());
    mModel.TakeLog();
    // With false the writes are logged without "notify", unlike those of the ResetParam slot. Each
    // entry gets its own default here.
    fader->ResetActiveParams(false);
    EXPECT_EQ((std::vector<std::string>{"set 7 0.5", "set 9 0.2"}), mModel.TakeLog());
    EXPECT_EQ((std::vector<float>{0.5f, 0.2f}), fader->GetActiveParamValues());
}

TEST_F(IViewControlledTest, TheFiveSlotsAndTwoSignalsOnTheOwner)
{
    auto fader = Bind({7, 9, 3});
    // Starts at a value that neither signal is expected to give, so a lookup that left it
    // untouched would be noticed.
    int type = -1;
    EXPECT_TRUE(fader->GetType("ParameterValueChanged", type));
    EXPECT_EQ(e_void_double, type);
    EXPECT_TRUE(fader->GetType("ParameterValueChangedWithParamId", type));
    EXPECT_EQ(e_void_int_float, type);

    fader->CallSlot<void()>("Parameter_NotifyAll");
    EXPECT_EQ((std::vector<bool>{true, true, true}), ActiveFlags(*fader));
    // The notify slots change flags but select nothing, and without a current parameter they
    // refresh nothing either.
    EXPECT_EQ(-1, fader->GetCurrentParamIdx());
    fader->CallSlot<void()>("Parameter_NotifyFirst");
    EXPECT_EQ((std::vector<bool>{true, false, false}), ActiveFlags(*fader));
    fader->CallSlot<void(int, int)>("Parameter_NotifyIdx", 2, 1);
    EXPECT_EQ((std::vector<bool>{true, false, true}), ActiveFlags(*fader));
    EXPECT_TRUE(fader->mRefreshes.empty());

    // "ResetParam": every active parameter takes the current (first) parameter's default.
    fader->CallSlot<void(int)>("SwitchParam", 0);
    EXPECT_EQ(0, fader->GetCurrentParamIdx());
    // Switching to entry 0 left it as the one active entry, so this adds 9 while 3 stays inactive
    // and receives no write below.
    fader->CallSlot<void(int, int)>("Parameter_NotifyIdx", 1, 1);
    mModel.TakeLog();
    fader->CallSlot<void(const std::string&)>("ResetParam", std::string("ignored"));
    // 9 receives 0.5, the default of Cutoff, and not its own 0.2.
    EXPECT_EQ((std::vector<std::string>{"set 7 0.5 notify", "set 9 0.5 notify"}), mModel.TakeLog());
    // Its own notified changes refresh the widget.
    EXPECT_EQ((std::vector<ParamId>{7, 9}),
              std::vector<ParamId>(fader->mRefreshes.end() - 2, fader->mRefreshes.end()));
}

TEST_F(IViewControlledTest, RebindingKeepsTheParameterOnShow)
{
    auto kept = Bind({7, 9});
    // Nothing was selected, yet 7, the first of the old list, counts as on show. The new list has
    // it at index 1, which becomes current.
    kept->SetParamIds({3, 7});
    EXPECT_EQ(1, kept->GetCurrentParamIdx());
    EXPECT_EQ(7u, kept->mRefreshes.back());
    EXPECT_EQ(2u, mModel.mControllers.size());  // the old controllers are gone

    auto replaced = Bind({7, 9});
    replaced->SetParamIds({3, 4});
    // 7 is not in the new list, so the first entry is shown and the failed search is logged.
    EXPECT_EQ(0, replaced->GetCurrentParamIdx());
    EXPECT_EQ(3u, replaced->mRefreshes.back());
    EXPECT_TRUE(mLog.Contains("Cannot find param id 7 on the parameter controller list (size:2)"));

    // A rebinding that fails keeps the old list: lookups still answer.
    const std::string error = ErrorOf([&] { replaced->SetParamIds({}); });
    EXPECT_EQ("Init failed, no param id defined for componentFader", error);
    EXPECT_EQ(2, replaced->GetNbParams());
    EXPECT_EQ("Drive", replaced->GetParamName(4));
    // Two controllers belong to kept, which is still alive, and two to replaced: the failed call
    // neither removed nor added one.
    EXPECT_EQ(4u, mModel.mControllers.size());
}

TEST_F(IViewControlledTest, TheMacroParameterAndTheMidiAssignables)
{
    auto fader = Bind({7, 9});
    EXPECT_EQ(kNoParamId, fader->GetBoundParamId());
    fader->BindParameterController(12);
    // The second call replaces the macro bound by the first, so the model counts three
    // controllers: two for the list and one for the macro.
    fader->BindParameterController(4);
    EXPECT_EQ(4u, fader->GetBoundParamId());
    EXPECT_EQ(3u, mModel.mControllers.size());

    EXPECT_EQ(fader->FindMidiAssignable(9), fader->GetMidiAssignableSlot(9));
    // Each entry has its own assignable, and an unknown id falls back to the first entry, as the
    // name lookup does.
    EXPECT_NE(fader->FindMidiAssignable(7), fader->FindMidiAssignable(9));
    EXPECT_EQ(fader->FindMidiAssignable(7), fader->FindMidiAssignable(42));
}

TEST_F(IViewControlledTest, ErrorTexts)
{
    EXPECT_EQ("Init failed, ParameterController Generator is null for component Fader",
              ErrorOf([] { BoundWidget("Fader", nullptr, std::vector<ParamId>{7}); }));
    EXPECT_EQ("Init failed, no param id defined for componentFader", ErrorOf([] {
                  FakeParameterModel model;
                  BoundWidget("Fader", &model, std::vector<ParamId>{});
              }));

    auto fader = Bind({7, 9});
    // Index 2 is one past the end of two entries. Failed lookups by index or id return a marker
    // value and write to the log; they do not throw.
    EXPECT_EQ(kNoParamId, fader->GetParamIdFromIdx(2));
    EXPECT_TRUE(mLog.Contains("Cannot find index 2 on the parameter controller list (size:2)"));
    EXPECT_TRUE(mLog.Contains("IViewControlled::GetParamIdFromIdx"));
    EXPECT_EQ(-1, fader->GetParamIdxFromId(5));
    EXPECT_TRUE(mLog.Contains("Cannot find param id 5 on the parameter controller list (size:2)"));

    EXPECT_EQ(
        "IViewControlled - The parameter Cutoff(attached to Fader) should be discrete but "
        "isn't, maybe you forgot to assign an item list for this parameter.",
        ErrorOf([&] { fader->CheckParamIsDiscrete(7); }));
    // Res has four item texts, so asking for 4 returns the count, while 3 throws the text below.
    EXPECT_EQ(4, fader->CheckParamNbDiscreteValues(9, 4));
    EXPECT_EQ(
        "IViewControlled - The parameter Res(attached to Fader) have 4 discrete values but "
        "this not match to the component nb values (3)",
        ErrorOf([&] { fader->CheckParamNbDiscreteValues(9, 3); }));

    // A generator that gives no controller.
    class NullGenerator : public IParameterControllerGenerator
    {
    public:
        IParameterController* CreateParameterController(unsigned int, SmartComponent*,
                                                        IViewControlled*) override
        {
            return nullptr;
        }
    } nothing;
    // Construction accepts the null controller, and the exception comes with the first lookup. The
    // generator is declared before the widget and so outlives it.
    BoundWidget empty("Empty", &nothing, 8);
    EXPECT_EQ("An IViewControlled does not have its IParameterController param_id 8",
              ErrorOf([&] { empty.GetParamName(8); }));
}
