// The slot containers of the gallery skin over test parameters: the pedal board (routing 601,
// pedal 602, effect slots 603..606), the stomps (701..703), the module manager (801..803,
// empty index 3) and the instrument viewer.

#include "jucemeridanelib/widgets/patching/EffectPedals.h"
#include "jucemeridanelib/widgets/patching/InstrumentViewer.h"
#include "jucemeridanelib/widgets/patching/ModuleManager.h"
#include "jucemeridanelib/widgets/patching/Stomps.h"

#include "jucemeridanelib/widgets/support/PatchTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;
namespace UI = Meridane::JuceMeridaneLib::DeclarativeUI;

// Builds the gallery over test parameters and plays the host: a test sets a parameter through
// mModel, then reads the other parameters, the visible components and the log to see how the
// container reacted. Tests that need the whole gallery call BuildAll first; the others build a
// small description of their own and leave the member pointers null.
class SlotContainersTest : public PatchGalleryTest
{
protected:
    void BuildAll()
    {
        // The parameters come before the gallery, whose components show the parameters' starting
        // values as soon as they are built.
        AddPatchParameters();
        BuildGallery();
        mPedals = Get<EffectPedals>("GalleryPedals");
        mStomps = Get<Stomps>("GalleryStomps");
        mModules = Get<ModuleManager>("GalleryModules");
        mViewer = Get<InstrumentViewer>("GalleryViewer");
        // ASSERT_TRUE returns from the function it stands in, which therefore has to be void.
        ASSERT_TRUE(mPedals && mStomps && mModules && mViewer);
        mModel.TakeLog();
    }
    bool Visible(const std::string& name) { return Component(name)->isVisible(); }
    static float ItemValue(int k, int n)
    {
        // Spreads n items evenly over 0 to 1: item 3 of 5 is 3 / 4 = 0.75 and the last item is
        // 1.0. n must be at least 2, or the division is by zero.
        return static_cast<float>(k) / static_cast<float>(n - 1);
    }

    EffectPedals* mPedals = nullptr;
    Stomps* mStomps = nullptr;
    ModuleManager* mModules = nullptr;
    InstrumentViewer* mViewer = nullptr;
};

TEST_F(SlotContainersTest, ThePedalBoardShowsItsChainWithTheCablePictures)
{
    BuildAll();
    EXPECT_TRUE(Visible("Pedal On"));
    EXPECT_FALSE(Visible("Pedal Off"));
    EXPECT_TRUE(Visible("Effect Delay"));
    EXPECT_TRUE(Visible("Effect Drive"));
    EXPECT_FALSE(Visible("Effect Chorus"));
    // Position follows the slot: Delay is in the first slot and Drive in the third, so Delay
    // stands further left.
    EXPECT_LT(Component("Effect Delay")->getX(), Component("Effect Drive")->getX());
    // The pictures were loaded: 40 x 12 bars.
    UI::SmartComponent* in = mPedals->FindChildComponent("In Cable 0", false, 1);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->getWidth(), 40);

    struct Case
    {
        const char* mName;
        int mRouting;
        int mPedal;
        std::vector<int> mSlots;
        std::vector<int> mChain;
        std::vector<std::string> mCables;
    };
    // In a chain 0 is the pedal and 1 to 4 are the slots; a slot holding 0 is skipped. Slots {0,
    // 2, 0, 4} with the pedal on give the chain 0, 2, 4, and a link cable joins each neighbouring
    // pair. Routing 0 changes the name of the empty board's cable and of the out cable to the
    // direct one, but not that of the in cable.
    const Case cases[] = {
        {"initial",
         1,
         1,
         {1, 0, 3, 0},
         {0, 1, 3},
         {"In Cable 0", "Link Cable 0 to 1", "Link Cable 1 to 3", "Out Cable 3"}},
        {"nothing on", 1, 0, {0, 0, 0, 0}, {}, {"No Stomp Cable"}},
        {"nothing on, direct", 0, 0, {0, 0, 0, 0}, {}, {"No Stomp Direct Cable"}},
        {"pedal and slots 2 and 4",
         1,
         1,
         {0, 2, 0, 4},
         {0, 2, 4},
         {"In Cable 0", "Link Cable 0 to 2", "Link Cable 2 to 4", "Out Cable 4"}},
        {"slot 2 alone, direct", 0, 0, {0, 2, 0, 0}, {2}, {"In Cable 2", "Out Cable 2 direct"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // The cases share one board, so each sets the routing, the pedal and all four slots and
        // depends on nothing left by the case before. Within a case an effect other than 0 must
        // not appear twice, because the board would take it out of one of the slots.
        mModel.SetFromHost(601, ItemValue(c.mRouting, 2));
        mModel.SetFromHost(602, ItemValue(c.mPedal, 2));
        for (int s = 0; s < 4; ++s)
            mModel.SetFromHost(static_cast<ParamId>(603 + s),
                               ItemValue(c.mSlots[static_cast<std::size_t>(s)], 5));
        EXPECT_EQ(mPedals->GetChain(), c.mChain);
        EXPECT_EQ(mPedals->GetShownCables(), c.mCables);
    }
}

TEST_F(SlotContainersTest, AnEffectSitsInOneSlotAndItemsBeyondTheListsAreIgnored)
{
    BuildAll();
    // Slots hold 1, 0, 3, 0: effect 3 chosen for slot 2 leaves slot 3.
    mModel.SetFromHost(604, ItemValue(3, 5));
    // Slot 3 is emptied by a change of its parameter, not just of the view, so the host sees it as
    // well.
    EXPECT_FLOAT_EQ(Value(605), 0.0f);
    EXPECT_FLOAT_EQ(Value(603), ItemValue(1, 5));
    EXPECT_FLOAT_EQ(Value(604), ItemValue(3, 5));
    // Choosing 0 disturbs no other effect.
    mModel.SetFromHost(603, 0.0f);
    // Item 0 means an empty slot and may stand in several slots at once, so it is exempt from the
    // rule of one slot for each effect.
    EXPECT_FLOAT_EQ(Value(604), ItemValue(3, 5));

    // Starts again with a fresh fixture in the same test. The pair has to stay together, since the
    // framework calls TearDown once more at the end.
    TearDown();
    SetUp();
    AddPatchParameters();
    // Defines 602 anew with 4 items and item 3 chosen. It has to stand between AddPatchParameters
    // and BuildGallery, so that the board meets the bad index while it is being built.
    mModel.AddDiscrete(602, "Pedal", 4, 3);  // more items than pedals
    BuildGallery();
    // Neither of the two pedals is shown for index 3; the board does not fall back to one of them.
    EXPECT_FALSE(Visible("Pedal On"));
    EXPECT_FALSE(Visible("Pedal Off"));
    EXPECT_TRUE(Logged("Effect Pedals - Index out of the pedals"));
}

TEST_F(SlotContainersTest, StompSlotsSwapTheirValues)
{
    BuildAll();
    // The number at the end of a view's name is its slot: each slot has its own view of an effect,
    // and choosing an effect shows one view and hides the others of that slot.
    EXPECT_TRUE(Visible("Effect Delay 1"));
    EXPECT_TRUE(Visible("Effect Chorus 2"));
    EXPECT_TRUE(Visible("Effect Drive 3"));
    // Has to hold before the views are walked through, as an empty list would pass the loop
    // without a single check.
    ASSERT_EQ(mStomps->GetSlotViews().size(), 3u);
    for (const auto& views : mStomps->GetSlotViews())
        EXPECT_EQ(views.size(), 3u) << "no slot 7";

    // Slots at 0.0, 0.5, 1.0: the first set to 1.0 gives the third 0.0.
    mModel.SetFromHost(701, 1.0f);
    // Unlike the pedal board, which empties the other slot, the stomps hand over the old value:
    // 701 held 0.0 and now holds 1.0, so 703 goes from 1.0 to 0.0. Slot 2 with 0.5 is not
    // involved.
    EXPECT_FLOAT_EQ(Value(703), 0.0f);
    EXPECT_FLOAT_EQ(Value(702), 0.5f);
    EXPECT_TRUE(Visible("Effect Drive 1"));
    EXPECT_TRUE(Visible("Effect Delay 3"));
    EXPECT_FALSE(Visible("Effect Drive 3"));

    auto* cable = Get<StompCable>("GalleryStompCable");
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(cable->GetFromSlot(), -1);
    EXPECT_EQ(cable->GetToSlot(), 2);
}

TEST_F(SlotContainersTest, ModulesMoveExclusivelyBetweenSlots)
{
    BuildAll();
    std::vector<std::string> changes;
    // Listens after the gallery is built, so the list holds just the changes made by this test.
    Listen<UI::e_void_int_int>(*mModules, "ModuleChanged", [&changes](int module, int shown) {
        changes.push_back(std::to_string(module) + (shown != 0 ? " shown" : " hidden"));
    });
    EXPECT_TRUE(Visible("Module Osc"));
    EXPECT_TRUE(Visible("Module Filter"));
    EXPECT_FALSE(Visible("Module Amp"));
    // The slots are 200 px apart, which puts the second at x 200 and the third at x 400.
    EXPECT_EQ(Component("Module Filter")->getX(), 200);

    // The oscillator chosen for slot 3 leaves slot 1, whose parameter takes the empty item.
    mModel.SetFromHost(803, ItemValue(0, 4));
    EXPECT_FLOAT_EQ(Value(801), 1.0f) << "the empty index 3 of 4 items";
    // The slots held 0, 1, 3 before. Slot 3 takes module 0, and slot 1 gets the empty index
    // instead of the module that slot 3 held.
    EXPECT_EQ(mModules->GetSlotModules(), (std::vector<int>{3, 1, 0}));
    EXPECT_EQ(Component("Module Osc")->getX(), 400);
    // Filter is announced as shown again although it did not move. Osc gets no hidden entry,
    // because it is still on view in its new slot.
    EXPECT_EQ(changes, (std::vector<std::string>{"1 shown", "0 shown"}));

    changes.clear();
    // Slot 1 already holds the empty index. Like item 0 on the pedal board it may be repeated, so
    // slot 1 keeps it and no module moves.
    mModel.SetFromHost(802, ItemValue(3, 4));
    EXPECT_FALSE(Visible("Module Filter"));
    EXPECT_EQ(changes, (std::vector<std::string>{"1 hidden", "0 shown"}));

    // A parameter that is no slot is logged and changes nothing.
    changes.clear();
    // Calls the manager directly, as the model would for a changed parameter, but with an id that
    // belongs to none of its slots.
    mModules->UpdateViewFromModel(999);
    EXPECT_TRUE(Logged("Module Manager - Incorrect index value"));
    EXPECT_TRUE(changes.empty());
}

TEST_F(SlotContainersTest, AModuleIndexBeyondTheModulesIsLoggedAndIgnored)
{
    mModel.AddDiscrete(901, "Module", 5, 0);
    // Five items for two modules: 0 and 1 are modules, 4 is the empty index given in the
    // description, and 2 and 3 stand for nothing.
    mModel.AddDiscrete(902, "Module", 5, 4);
    BuildOrFail(R"(<modulemanager title="M" x="0" y="0" w="200" h="50" empty-index="4">
        <multiple_params param="901"/><multiple_params param="902"/>
        <label title="M A" x="0" y="0" w="90" h="50"/><label title="M B" x="0" y="0" w="90" h="50"/>
        </modulemanager>)");
    auto* manager = Get<ModuleManager>("M");
    ASSERT_NE(manager, nullptr);
    mModel.SetFromHost(901, ItemValue(3, 5));
    EXPECT_TRUE(Logged("Module Manager - Incorrect index value"));
    // The slot keeps module 0 after the bad index 3, and its view stays visible.
    EXPECT_EQ(manager->GetSlotModules(), (std::vector<int>{0, 4}));
    EXPECT_TRUE(Visible("M A"));
}

TEST_F(SlotContainersTest, TheViewerFitsItsInstrumentToTheVisibleParts)
{
    BuildAll();
    UI::SmartComponent* instrument = mViewer->GetInstrument();
    ASSERT_NE(instrument, nullptr);
    // The viewport scrolls the instrument itself and fills the whole viewer.
    EXPECT_EQ(mViewer->GetViewport().getViewedComponent(), instrument);
    EXPECT_EQ(mViewer->GetViewport().getBounds(), mViewer->getLocalBounds());
    UI::SmartComponent* partB = Component("Instrument Part B");
    ASSERT_NE(partB, nullptr);

    partB->setVisible(true);
    // The bottom right corner of the local bounds is the instrument's width and height. They
    // already include part B when setVisible returns.
    EXPECT_EQ(instrument->getLocalBounds().getBottomRight(), juce::Point<int>(300, 320))
        << "counted before it shows";
    partB->setVisible(false);
    EXPECT_EQ(instrument->getLocalBounds().getBottomRight(), juce::Point<int>(300, 320))
        << "still counted while it hides";
    // Hiding part B did not shrink the instrument. The resize of part A makes it fit again, now
    // without B, and the size becomes that of part A alone.
    Component("Instrument Part A")->setSize(250, 100);
    EXPECT_EQ(instrument->getLocalBounds().getBottomRight(), juce::Point<int>(250, 100));
}

TEST_F(SlotContainersTest, TheViewerKeepsTheSizeWithoutFittingAndStaysEmptyWithoutItsPart)
{
    BuildOrFail(
        R"(<instrument-viewer title="V" x="0" y="0" w="100" h="100" attached_comp="I" fit-instrument="0">
        <label title="I" x="0" y="0" w="40" h="40"><label title="P" x="0" y="0" w="30" h="30"/></label>
        </instrument-viewer>
        <instrument-viewer title="W" x="0" y="0" w="100" h="100" attached_comp="Nobody"/>)");
    auto* fixed = Get<InstrumentViewer>("V");
    auto* empty = Get<InstrumentViewer>("W");
    ASSERT_TRUE(fixed && empty);
    // Part P grows far beyond its parent, which would enlarge a fitted instrument; with
    // fit-instrument 0 the width stays at the described 40.
    Component("P")->setSize(500, 500);
    EXPECT_EQ(fixed->GetInstrument()->getWidth(), 40);
    // No component is called Nobody, so the viewer is built without an instrument, and its
    // viewport is not added to any parent.
    EXPECT_EQ(empty->GetInstrument(), nullptr);
    EXPECT_EQ(empty->GetViewport().getParentComponent(), nullptr);
}

TEST_F(SlotContainersTest, RefusesABadDescription)
{
    AddPatchParameters();
    // Each description has one thing wrong and is paired with the message it must give. In the
    // nb-slots case the three parameters are the routing, the pedal and one slot; pedal and slot
    // make 2 chain positions, more than the 1 allowed. The parameters named here are added first,
    // so that an unknown id is not the error reported.
    const ErrorCase cases[] = {
        {R"(<effect-pedals title="E" nb-slots="1" slot-width="10"><multiple_params param="601"/></effect-pedals>)",
         "Effect Pedals - This component needs a routing and a pedal parameter, not 1 parameters"},
        {R"(<effect-pedals title="E" slot-width="10"><multiple_params param="601"/><multiple_params param="602"/></effect-pedals>)",
         "Attribute (nb-slots) required not defined"},
        {R"(<effect-pedals title="E" nb-slots="1"><multiple_params param="601"/><multiple_params param="602"/></effect-pedals>)",
         "Attribute (slot-width) required not defined"},
        {R"(<effect-pedals title="E" nb-slots="1" slot-width="10"><multiple_params param="601"/>
            <multiple_params param="602"/><multiple_params param="603"/></effect-pedals>)",
         "Effect Pedals - nb-slots 1 is below the number of chain positions 2"},
        {R"(<stomps title="S"><multiple_params param="701"/></stomps>)",
         "Attribute (nb-effects) required not defined"},
        {R"(<stomp-cable title="C" to-slot="1"/>)", "Attribute (from-slot) required not defined"},
        {R"(<stomp-cable title="C" from-slot="1"/>)", "Attribute (to-slot) required not defined"},
        {R"(<modulemanager title="M"><multiple_params param="801"/></modulemanager>)",
         "Module Manager - This component must contain at least two modules"},
        {R"(<instrument-viewer title="V" fit-instrument="yes"/>)",
         "Invalid argument for attribute fit-instrument in node instrument-viewer: required 0 or "
         "1"},
    };
    ExpectBuildErrors(cases);
}

}  // namespace
}  // namespace TarnixTest
