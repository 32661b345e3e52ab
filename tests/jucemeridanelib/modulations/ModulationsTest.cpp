// The modulation matrix's UI model built from test skins over fake parameters: the slot cache's
// reads, writes and gestures, the mirrored caches, and the destination panel's rows, clicks and
// destination signals.

#include "jucemeridanelib/modulations/ModulationElements.h"
#include "jucemeridanelib/modulations/ModulationsCache.h"
#include "jucemeridanelib/modulations/ModulationsDestPanel.h"
#include "jucemeridanelib/modulations/MultiModulationsCache.h"

#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/params/ViewLinked.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"
#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"
#include "jucemeridanelib/declarativeui/support/MouseTestSupport.h"
#include "jucemeridanelib/widgets/WidgetElements.h"
#include "jucemeridanelib/widgets/controls/Combobox.h"
#include "jucemeridanelib/widgets/controls/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace MJL = Meridane::JuceMeridaneLib;
namespace DUI = Meridane::JuceMeridaneLib::DeclarativeUI;
using Log = std::vector<std::string>;
using TarnixTest::ParamId;

// Item k of an n-item parameter is written as k / (n - 1), so source 2 of 5 is 0.5 and destination
// 5 of 8 is 5/7, the 0.714286 found in the expected logs. Changing either count changes those
// literals.
constexpr int kSources = 5;
constexpr int kDestinations = 8;

// Records the cache's and the panel's int signals into the model's log, so they interleave with
// the gestures there.
class Recorder : public DUI::Slots
{
public:
    // Registers one slot per name. Each lambda holds the log by reference, so the log must outlive
    // the recorder, and its own copy of the name, since the loop variable is gone by the time a
    // signal arrives.
    Recorder(Log& log, const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            RegisterSlot<void(int)>(name, DUI::e_void_int, [&log, name](int v) {
                // Entries read as name, space, value: slot 3's source change becomes
                // "OneSourceChanged 3".
                log.push_back(name + " " + std::to_string(v));
            });
    }
};

// Records a destination panel's "IsModulationOnDestination_<d>" signals while it lives.
struct DestinationSignals
{
    // The mRecorder slots must exist before the connections are made, and they carry the same
    // names as the signals, so each name is connected to itself.
    explicit DestinationSignals(DUI::Signals* panel)
        : mRecorder(mLog, Names()), mConnector(panel, &mRecorder)
    {
        for (const std::string& name : Names())
            EXPECT_TRUE(mConnector.Connect(name, name)) << name;
    }
    // Builds one name per destination, counted from 0, in destination order. Both the slots and
    // the connections use this list, so they cannot drift apart.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int d = 0; d < kDestinations; ++d)
            names.push_back("IsModulationOnDestination_" + std::to_string(d));
        return names;
    }
    // The declaration order matters: mRecorder is built with a reference to mLog and mConnector
    // with a pointer to mRecorder. Destruction runs in reverse, so the connector goes first and
    // the log last.
    Log mLog;
    Recorder mRecorder;
    DUI::SignalConnector mConnector;
};

// A preset manager whose loading flag the tests set.
class LoadingPresets : public MJL::IPresetManager
{
public:
    bool IsPresetLoading() override { return mLoading; }
    bool mLoading = false;
};

// Shared fixture: builds skins with the widget and modulation elements registered, and offers
// helpers that set slots as a host would and read the model's log.
class ModulationsTest : public TarnixTest::BuilderTest
{
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        // Replaces the builder with one that is given the preset manager, so a test can flip
        // mPresets.mLoading after the build and the panel sees it.
        mBuilder =
            std::make_unique<TarnixTest::TestUIBuilder>(mRoot.get(), mModel, nullptr, 0, &mPresets);
        // Both element sets must be registered before a test calls Build, because the skins use
        // widget tags such as knob and combobox as well as the modulation tags.
        MJL::AddStandardWidgetElements(*mBuilder);
        MJL::AddModulationElements(*mBuilder);
    }

    // One matrix of `slots` slots from id `base`: 5-item sources, 8-item destinations,
    // continuous amounts (and quantize).
    void AddMatrix(ParamId base, int slots, int perSlot)
    {
        for (int s = 0; s < slots; ++s)
        {
            // Slots lie back to back: with base 100 and 3 parameters per slot, slot 3 starts at
            // 109, with its source at 109, destination at 110 and amount at 111.
            const ParamId first = base + static_cast<ParamId>(s * perSlot);
            mModel.AddDiscrete(first, "Src", kSources);
            mModel.AddDiscrete(first + 1, "Dst", kDestinations);
            mModel.AddContinuous(first + 2, "Amount");
            if (perSlot == 4)
                mModel.AddContinuous(first + 3, "Quantize");
        }
    }

    // Wraps the given modulations markup in the shared components section. An array element may
    // stand in place of a single modulations element to describe several caches.
    static std::string Shared(const std::string& multi)
    {
        return "<sharedcomponents><multimodulations>" + multi +
               "</multimodulations></sharedcomponents>";
    }

    MJL::MultiModulationsCache& Multi() { return *mBuilder->GetMultiModulationsCache(); }
    // Caches are numbered in the order the skin creates them. The at() call throws on a bad index,
    // so a missing cache fails the test instead of reading past the end.
    MJL::ModulationsCache& Cache(size_t index = 0) { return *Multi().GetCaches().at(index); }

    // Sets a slot's items from outside (a preset), as the host would.
    void SetSlotFromHost(ParamId base, int slot, int source, int destination, int perSlot = 3)
    {
        // perSlot must match the one given to AddMatrix, otherwise the write lands on another
        // slot's parameters.
        const ParamId first = base + static_cast<ParamId>(slot * perSlot);
        // Source and destination arrive as two separate changes, so listeners see the slot once
        // with the new source and the old destination.
        mModel.SetFromHost(first, mModel.ItemValue(source, kSources));
        mModel.SetFromHost(first + 1, mModel.ItemValue(destination, kDestinations));
    }

    // Returns the log gathered so far and leaves it empty, so a bare call discards the setup's
    // entries and the next call returns only what followed.
    Log TakeLog()
    {
        Log log;
        log.swap(mModel.mLog);
        return log;
    }

    LoadingPresets mPresets;
};

TEST_F(ModulationsTest, CacheBindsConsecutiveSlotsOfThreeOrFourParameters)
{
    // Leaving quantize out must behave like quantize="0": three parameters per slot. Only "1" adds
    // the fourth.
    const struct
    {
        const char* quantize;
        int perSlot;
    } cases[] = {{"", 3}, {R"(quantize="0")", 3}, {R"(quantize="1")", 4}};
    for (const auto& c : cases)
    {
        // The framework has already run SetUp once for the test, so each case tears that down and
        // starts again with a new builder.
        TearDown();
        SetUp();
        AddMatrix(100, 8, c.perSlot);
        ASSERT_TRUE(Build(Skin("", Shared(std::string(R"(<modulations param="100" nb-slots="8" )") +
                                          c.quantize + "/>"))))
            << LogText();
        MJL::ModulationsCache& cache = Cache();
        EXPECT_EQ(8, cache.GetNbSlots());
        EXPECT_EQ(static_cast<unsigned>(c.perSlot), cache.GetNbParamsPerSlot());
        // Slot 2 starts at 106 with three parameters per slot and at 108 with four.
        const ParamId slot2 = 100 + 2 * static_cast<ParamId>(c.perSlot);
        for (int position = 0; position < c.perSlot; ++position)
            EXPECT_EQ(slot2 + static_cast<ParamId>(position), cache.GetSlotParamId(2, position));
        // The flat index runs through all slots, so the last one gives id 123 for 8 x 3 parameters
        // and 131 for 8 x 4.
        EXPECT_EQ(100 + 8 * static_cast<ParamId>(c.perSlot) - 1,
                  cache.GetParamIdFromIdx(8 * c.perSlot - 1));
        EXPECT_EQ(kDestinations, cache.GetNbDestinations());
        // One link per slot and position, over the one cache.
        EXPECT_EQ(static_cast<size_t>(8 * c.perSlot), Multi().GetLinks().size());
    }
}

TEST_F(ModulationsTest, CacheReadsAndWritesItemIndexes)
{
    AddMatrix(100, 8, 3);
    ASSERT_TRUE(Build(Skin("", Shared(R"(<modulations param="100" nb-slots="8"/>)"))));
    MJL::ModulationsCache& cache = Cache();
    // Reading takes value x 5 rounded down and capped at 4: 0.19 gives 0.95 and so 0, 0.2 gives 1,
    // 0.999 gives 4.995 and so 4, and 1.0 gives 5, capped to 4. Rounding to the nearest of the
    // written values would turn 0.19 into 1.
    const struct
    {
        float value;
        int index;
    } reads[] = {{0.0f, 0}, {0.5f, 2}, {0.999f, 4}, {1.0f, 4}, {0.19f, 0}, {0.2f, 1}};
    for (const auto& r : reads)
    {
        // Id 103 is the source of slot 1: 100 + 1 x 3.
        mModel.SetFromHost(103, r.value);
        EXPECT_EQ(r.index, cache.GetSourceIndex(1)) << r.value;
    }
    // Writing clamps the index to the item range first: 9 becomes item 4 and is written as 1.0, -3
    // becomes item 0 and is written as 0.0.
    const struct
    {
        int index;
        float value;
    } writes[] = {{2, 0.5f}, {4, 1.0f}, {0, 0.0f}, {9, 1.0f}, {-3, 0.0f}};
    for (const auto& w : writes)
    {
        cache.SetSourceIndex(1, w.index);
        EXPECT_FLOAT_EQ(w.value, mModel.mParams.at(103).mValue) << w.index;
    }
    // A slot whose destination alone is set is used.
    SetSlotFromHost(100, 0, 0, 4);
    // Slot 1 has both items at 0, which is what makes a slot empty, so the search stops there
    // although slot 0 also has source 0.
    SetSlotFromHost(100, 1, 0, 0);
    EXPECT_TRUE(cache.IsSlotUsed(0));
    EXPECT_EQ(1, cache.FindFirstEmptySlot());
    for (int s = 0; s < 8; ++s)
        SetSlotFromHost(100, s, 1, 1);
    // With no empty slot left the search returns -1, so callers must check the result before using
    // it as a slot index.
    EXPECT_EQ(-1, cache.FindFirstEmptySlot());
    TakeLog();
    // Slots run from 0 to 7, so -1 and 8 are the nearest indexes outside. Both calls report
    // failure and leave no gesture behind.
    EXPECT_FALSE(cache.SetSlot(-1, 0, 5));
    EXPECT_FALSE(cache.ClearSlot(8));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ModulationsTest, CacheWritesBracketTheParameterWrittenAndNotifyBySlot)
{
    AddMatrix(100, 8, 3);
    ASSERT_TRUE(Build(Skin("", Shared(R"(<modulations param="100" nb-slots="8"/>)"))));
    MJL::ModulationsCache& cache = Cache();
    // Signals go into the model's own log, so the expected sequence also fixes where a signal
    // falls among the begin, set and end entries.
    Recorder recorder(mModel.mLog, {"OneSourceChanged", "OneDestinationChanged"});
    DUI::SignalConnector connector(&cache, &recorder);
    ASSERT_TRUE(connector.Connect("OneSourceChanged", "OneSourceChanged"));
    ASSERT_TRUE(connector.Connect("OneDestinationChanged", "OneDestinationChanged"));
    TakeLog();

    // The source is written and signalled even though it is given as item 0. Each signal arrives
    // between its parameter's set and end, and the source's gesture is closed before the
    // destination's begins.
    ASSERT_TRUE(cache.SetSlot(3, 0, 5));
    // Each gesture brackets the parameter written, never slot 0's source.
    EXPECT_EQ((Log{"begin 109", "set 109 0 notify", "OneSourceChanged 3", "end 109", "begin 110",
                   "set 110 0.714286 notify", "OneDestinationChanged 3", "end 110"}),
              TakeLog());

    // Changes from outside: a destination, an amount, and nothing while not notifying.
    mModel.SetFromHost(107, 0.5f);
    // Id 107 is slot 2's destination and 108 its amount. Only source and destination changes have
    // a signal here, so the amount adds nothing to the log.
    mModel.SetFromHost(108, 0.5f);
    EXPECT_EQ((Log{"OneDestinationChanged 2"}), TakeLog());
    // Switching notification off silences the cache's signals for host changes too. Id 106 is slot
    // 2's source, which would otherwise log "OneSourceChanged 2".
    cache.SetNotifying(false);
    mModel.SetFromHost(106, 0.5f);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ModulationsTest, MirroredCachesStayEqualUntilOneIsDeactivated)
{
    // Two caches from one "modulations" element, over ids 100... and 200...
    AddMatrix(100, 8, 3);
    AddMatrix(200, 8, 3);
    // The replace element repeats the modulations element with $L as 1 and then 2, so "$L00"
    // becomes 100 and 200 and two caches result.
    ASSERT_TRUE(Build(Skin("", R"(<constants><string name="$L" value="0"/></constants>)" +
                                   Shared(R"(<array><replace src="$L" from="1" to="2"/>
                                     <modulations param="$L00" nb-slots="8"/></array>)"))))
        << LogText();
    ASSERT_EQ(2u, Multi().GetCaches().size());
    EXPECT_EQ(200u, Cache(1).GetSlotParamId(0, 0));
    // With both caches active after the build, the first one is current.
    EXPECT_EQ(&Cache(0), Multi().GetCurrentCache());
    // Links are ordered by slot, then by position: index 10 is 3 x 3 + 1, the destination of slot
    // 3.
    EXPECT_EQ("MultiModulations_Slot3_Param1", Multi().GetLinks()[10]->GetListenerName());

    // Both active: a change of either is mirrored.
    SetSlotFromHost(100, 3, 2, 5);
    // The host wrote ids 109 and 110 only. The links carried both items over to 209 and 210.
    EXPECT_EQ(5, Cache(1).GetDestinationIndex(3));
    EXPECT_EQ(2, Cache(1).GetSourceIndex(3));
    // This goes the other way and through the cache's own setter, so mirroring depends neither on
    // the current cache nor on the change coming from the host.
    Cache(1).SetDestinationIndex(3, 6);
    EXPECT_EQ(6, Cache(0).GetDestinationIndex(3));

    // Cache 1 taken out: neither direction is copied any more.
    Multi().SetCacheActive(1, 0);
    EXPECT_EQ(&Cache(0), Multi().GetCurrentCache());
    SetSlotFromHost(100, 3, 1, 1);
    EXPECT_EQ(6, Cache(1).GetDestinationIndex(3));
    SetSlotFromHost(200, 3, 4, 7);
    EXPECT_EQ(1, Cache(0).GetDestinationIndex(3));

    // Value > 0 makes one cache the only active and notifying one; out of range leaves none.
    const struct
    {
        int index, value;
        int current;  // -1: none
    } cases[] = {{1, 1, 1}, {0, 1, 0}, {0, 0, -1}, {5, 1, -1}, {1, -1, -1}, {1, 1, 1}};
    for (const auto& c : cases)
    {
        Multi().SetCacheActive(c.index, c.value);
        // GetCurrentCache returns null when no cache is active, so callers have to allow for it.
        MJL::ModulationsCache* expected =
            c.current < 0 ? nullptr : &Cache(static_cast<size_t>(c.current));
        EXPECT_EQ(expected, Multi().GetCurrentCache()) << c.index << "," << c.value;
        // Only the current cache notifies. With none current, both are expected to be silent.
        EXPECT_EQ(c.current == 1, Cache(1).IsNotifying());
        EXPECT_EQ(c.current == 0, Cache(0).IsNotifying());
    }
}

TEST_F(ModulationsTest, BadDescriptionsFailTheBuildWithTheirText)
{
    // Each case pairs shared components and a widget body with a text the failed build must log.
    // The knob titled Mod_Src1 still counts as a missing child, because the panel wants a child of
    // the right type as well as the right title.
    const struct
    {
        std::string shared;
        std::string body;
        const char* text;
    } cases[] = {
        {Shared(R"(<modulations param="100"/>)"), "", "Attribute (nb-slots) required not defined"},
        {Shared(R"(<modulations param="100" nb-slots="8" quantize="2"/>)"), "",
         "Invalid argument for attribute quantize in node Modulations: required 0 or 1"},
        {Shared(R"(<modulations nb-slots="8"/>)"), "",
         "No parameter passed to component: Modulations"},
        {Shared(R"(<modulations param="100" nb-slots="0"/>)"), "",
         "Init failed, no param id defined for component"},
        {Shared("<array/>"), "", "Node (modulations) required not defined "},
        {Shared(R"(<array><modulations param="100" nb-slots="8"/>
                    <group><modulations param="100" nb-slots="6"/></group></array>)"),
         "", "All ModulationCache should have the same size"},
        {"", R"(<modulations-dest-panel title="Mod" nb-src-max="1" w="10" h="10"/>)",
         "Cannot use a ModulationsDestPanel widget Mod without defining a modulations on "
         "sharedcomponent"},
        {Shared(R"(<modulations param="100" nb-slots="8"/>)"),
         R"(<modulations-dest-panel title="Mod" w="10" h="10"/>)",
         "Attribute (nb-src-max) required not defined"},
        {Shared(R"(<modulations param="100" nb-slots="8"/>)"),
         R"(<modulations-dest-panel title="Mod" nb-src-max="1" x="0" y="0" w="10" h="10">
              <knob title="Mod_Src1" param="100" x="0" y="0" w="10" h="10"/>
            </modulations-dest-panel>)",
         "The widget Mod should have a child called Mod_Src1"},
        {Shared(R"(<modulations param="100" nb-slots="8"/>)"),
         R"(<modulations-dest-panel title="Mod" nb-src-max="1" x="0" y="0" w="10" h="10">
              <combobox title="Mod_Src1" param="100" x="0" y="0" w="10" h="10"/>
            </modulations-dest-panel>)",
         "The widget Mod should have a child called Mod_Amount1"},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        // The parameters exist in every case, so a failure comes from the description and not from
        // an unknown id.
        AddMatrix(100, 8, 3);
        EXPECT_FALSE(Build(
            Skin(c.body, R"(<constants><string name="$L" value="0"/></constants>)" + c.shared)))
            << c.text;
        EXPECT_TRUE(Logged(c.text)) << c.text << "\n" << LogText();
    }
}

// The panel "Mod" of four rows (source selectors bound to 90, amount knobs to 91; the first
// row with a second amount and a quantize button) over an 8-slot matrix at 100.
class DestPanelTest : public ModulationsTest
{
protected:
    void SetUp() override
    {
        ModulationsTest::SetUp();
        // Ids 90 to 92 stand for "no slot": the widgets of a free row are bound to them, so a row
        // showing 90 is not tied to the matrix.
        mModel.AddDiscrete(90, "NoSource", kSources);
        mModel.AddContinuous(91, "NoAmount");
        mModel.AddContinuous(92, "NoQuantize");
    }

    // Builds the matrix and the panel and leaves the result in mPanel. The ASSERT macros need a
    // function returning void, so the panel is not returned.
    void BuildPanel(int slots = 8, int perSlot = 3)
    {
        AddMatrix(100, slots, perSlot);
        std::string rows;
        const std::string box = R"( x="0" y="0" w="10" h="10"/>)";
        // Titles count from 1 and begin with the panel's own title, which is how the panel finds
        // its children. The rows it returns are indexed from 0, so Mod_Src1 belongs to row 0.
        for (int i = 1; i <= 4; ++i)
        {
            const std::string n = std::to_string(i);
            rows += R"(<combobox title="Mod_Src)" + n + R"(" param="90")" + box +
                    R"(<knob title="Mod_Amount)" + n + R"(" param="91")" + box;
        }
        rows += R"(<knob title="Mod_Amount1_Bis" param="91")" + box +
                R"(<buttoncontrolled title="Mod_Quantize1" param="92")" + box;
        ASSERT_TRUE(
            Build(Skin(R"(<modulations-dest-panel title="Mod" nb-src-max="4" x="0" y="0"
                                  w="100" h="100">)" +
                           rows + "</modulations-dest-panel>",
                       Shared(R"(<modulations param="100" nb-slots=")" + std::to_string(slots) +
                              R"(" quantize=")" + (perSlot == 4 ? "1" : "0") + R"("/>)"))))
            << LogText();
        // The cast gives null if the component is missing or of another type, and the check below
        // then reports it.
        mPanel = dynamic_cast<MJL::ModulationsDestPanel*>(Component("Mod"));
        ASSERT_NE(nullptr, mPanel);
    }

    // Each row as "<slot>:<visible widgets>" with the source's bound id, e.g. "0:SA 100".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (const auto& row : mPanel->GetRows())
        {
            std::string text = std::to_string(row.mSlotIdx) + ":";
            if (row.mSource->isVisible())
                text += "S";
            if (row.mAmount->isVisible())
                text += "A";
            text += " " + std::to_string(row.mSource->GetParamIdFromIdx(0));
            rows.push_back(text);
        }
        return rows;
    }

    // The call must name the slot's exact signature, and Parameter_NotifyIdx takes two ints where
    // the others take one.
    void Slot(const std::string& name, int value)
    {
        if (name == "Parameter_NotifyIdx")
            mPanel->CallSlot<void(int, int)>(name, value, 1);
        else
            mPanel->CallSlot<void(int)>(name, value);
    }

    // Hands the panel the click directly, so no real mouse input is needed. The row counts from 0.
    void ClickSource(int row)
    {
        MJL::Combobox& source = *mPanel->GetRows()[static_cast<size_t>(row)].mSource;
        mPanel->onSmartComponentClicked(&source, TarnixTest::MouseAt(source, 1, 1));
    }

    MJL::ModulationsDestPanel* mPanel = nullptr;
};

TEST_F(DestPanelTest, ShowsTheSlotsOfADestinationInRows)
{
    BuildPanel();
    // Slot 0: source 2 -> 5; slot 3: source 0 -> 5; slot 6: source 1 -> 2.
    SetSlotFromHost(100, 0, 2, 5);
    SetSlotFromHost(100, 3, 0, 5);
    SetSlotFromHost(100, 6, 1, 2);
    // Connected after the slots are set, so the log holds only what the reload sends.
    DestinationSignals signals(mPanel);
    TakeLog();

    Slot("ReloadFromDestIdx", 5);
    // The two slots on destination 5 fill the first rows in slot order. Only the first free row
    // offers a source, and the rest stay hidden.
    EXPECT_EQ((std::vector<std::string>{"0:SA 100", "3:SA 109", "-1:S 90", "-1: 90"}), Rows());
    const auto& first = mPanel->GetRows()[0];
    // Both amount knobs of the first row follow the same parameter, slot 0's amount: 100 + 0 x 3 +
    // 2.
    EXPECT_EQ(102u, first.mAmount->GetParamIdFromIdx(0));
    EXPECT_EQ(102u, first.mAmountBis->GetParamIdFromIdx(0));
    EXPECT_TRUE(first.mAmountBis->isEnabled());
    EXPECT_FALSE(mPanel->GetRows()[2].mAmount->isVisible());
    // One signal goes out per destination, in order, with 1 where some slot points to it: 2
    // through slot 6, 5 through slots 0 and 3. Destination 0 gets 0 although the untouched slots
    // sit on it.
    EXPECT_EQ((Log{"IsModulationOnDestination_0 0", "IsModulationOnDestination_1 0",
                   "IsModulationOnDestination_2 1", "IsModulationOnDestination_3 0",
                   "IsModulationOnDestination_4 0", "IsModulationOnDestination_5 1",
                   "IsModulationOnDestination_6 0", "IsModulationOnDestination_7 0"}),
              signals.mLog);
    // Showing writes nothing.
    EXPECT_TRUE(TakeLog().empty());

    // Slot 3 moves to destination 7: its row is freed and offers a new source.
    SetSlotFromHost(100, 3, 0, 7);
    EXPECT_EQ((std::vector<std::string>{"0:SA 100", "-1:S 90", "-1: 90", "-1: 90"}), Rows());
    EXPECT_TRUE(Logged("Slot idx 3 is no more affected to the current destination - clean it"));

    // MIDI learn shows every widget without rebinding; its end brings the view back.
    Slot("MIDILearn_ModeChange", 1);
    // The free rows now show their amounts as well, yet stay bound to 90, so learning leaves the
    // slot assignment alone.
    EXPECT_EQ((std::vector<std::string>{"0:SA 100", "-1:SA 90", "-1:SA 90", "-1:SA 90"}), Rows());
    Slot("MIDILearn_ModeChange", 0);
    EXPECT_EQ((std::vector<std::string>{"0:SA 100", "-1:S 90", "-1: 90", "-1: 90"}), Rows());

    // No destination: the rows stay as they are, the first free row offered.
    Slot("ReloadFromDestIdx", -1);
    EXPECT_EQ((std::vector<std::string>{"0:SA 100", "-1:S 90", "-1: 90", "-1: 90"}), Rows());
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DestPanelTest, MoreSlotsThanRowsShowsTheFirstAndDeletesNothing)
{
    BuildPanel();
    for (int s = 0; s < 5; ++s)
        SetSlotFromHost(100, s, 1, 5);
    // Starting from another destination makes the next reload a real change of view, and the log
    // is emptied in between so that only that reload is checked.
    Slot("ReloadFromDestIdx", 2);
    TakeLog();
    Slot("ReloadFromDestIdx", 5);
    EXPECT_EQ((std::vector<std::string>{"0:SA 100", "1:SA 103", "2:SA 106", "3:SA 109"}), Rows());
    // Slot 4 stays in the preset; showing it wrote nothing.
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(5, Cache().GetDestinationIndex(4));
    EXPECT_EQ(1, Cache().GetSourceIndex(4));
    // A preset load that touches every slot reloads without a write either.
    for (int s = 0; s < 8; ++s)
        SetSlotFromHost(100, s, 2, 5);
    // A parameter write opens with a "begin" entry, and rfind with position 0 matches only at the
    // start of the line, so this rejects writes and nothing else.
    for (const std::string& line : TakeLog())
        EXPECT_TRUE(line.rfind("begin", 0) != 0) << line;
}

TEST_F(DestPanelTest, APresetLoadIsShownByOneRefreshAtItsEnd)
{
    BuildPanel();
    SetSlotFromHost(100, 0, 2, 5);
    Slot("ReloadFromDestIdx", 5);
    DestinationSignals signals(mPanel);

    // The load rewrites every slot: the panel stays as it was meanwhile.
    mPresets.mLoading = true;
    // Even slots go to destination 5 and odd ones to 2, so the rows wanted after the load differ
    // from those on screen.
    for (int s = 0; s < 8; ++s)
        SetSlotFromHost(100, s, 1, s % 2 == 0 ? 5 : 2);
    EXPECT_TRUE(mPanel->IsRefreshPending());
    EXPECT_EQ((std::vector<std::string>{"0:SA 100", "-1:S 90", "-1: 90", "-1: 90"}), Rows());
    // The test calls the timer by hand. While the preset is still loading, a tick must leave the
    // refresh pending and send no signal.
    mPanel->timerCallback();
    EXPECT_TRUE(signals.mLog.empty());

    // Its end: one refresh shows the loaded slots and signals each destination once.
    mPresets.mLoading = false;
    mPanel->timerCallback();
    EXPECT_FALSE(mPanel->IsRefreshPending());
    // Slots 0, 2, 4 and 6 are the ones on destination 5, and their sources are 100, 106, 112 and
    // 118.
    EXPECT_EQ((std::vector<std::string>{"0:SA 100", "2:SA 106", "4:SA 112", "6:SA 118"}), Rows());
    EXPECT_EQ(static_cast<size_t>(kDestinations), signals.mLog.size());
    EXPECT_EQ("IsModulationOnDestination_2 1", signals.mLog[2]);
    EXPECT_EQ("IsModulationOnDestination_5 1", signals.mLog[5]);
    // Nothing is pending any more, so a further tick must not repeat the signals.
    mPanel->timerCallback();
    EXPECT_EQ(static_cast<size_t>(kDestinations), signals.mLog.size());
    // Showing the load wrote nothing.
    for (const std::string& line : TakeLog())
        EXPECT_TRUE(line.rfind("begin", 0) != 0) << line;
}

TEST_F(DestPanelTest, AClickReservesTheFirstEmptySlotWithOneGesturePerParameter)
{
    BuildPanel();
    SetSlotFromHost(100, 0, 2, 5);
    SetSlotFromHost(100, 3, 0, 5);
    SetSlotFromHost(100, 6, 1, 2);
    Slot("ReloadFromDestIdx", 5);
    TakeLog();

    // Row 2 is the first free row and slot 1 the first empty slot, so the click writes source 0 to
    // 103 and the shown destination, 5, to 104. The amount at 105 is left untouched.
    ClickSource(2);
    EXPECT_EQ((Log{"begin 103", "set 103 0 notify", "end 103", "begin 104",
                   "set 104 0.714286 notify", "end 104"}),
              TakeLog());
    // The new slot takes the clicked row, so slot 1 stands after slot 3: rows are not re-sorted by
    // slot. The next free row then offers a source.
    EXPECT_EQ((std::vector<std::string>{"0:SA 100", "3:SA 109", "1:SA 103", "-1:S 90"}), Rows());

    // Every slot used: a click writes nothing.
    for (int s = 0; s < 8; ++s)
        if (!Cache().IsSlotUsed(s))
            SetSlotFromHost(100, s, 1, 1);
    TakeLog();
    // Row 3 still offers a source, but the search for an empty slot now finds none.
    ClickSource(3);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DestPanelTest, AnotherCacheBecomesCurrentThroughTheNotifySlot)
{
    AddMatrix(200, 8, 3);
    AddMatrix(100, 8, 3);
    mModel.AddDiscrete(90, "NoSource", kSources);
    mModel.AddContinuous(91, "NoAmount");
    const std::string box = R"( x="0" y="0" w="10" h="10"/>)";
    ASSERT_TRUE(Build(Skin(
        R"(<modulations-dest-panel title="Mod" nb-src-max="1" x="0" y="0" w="10" h="10">
             <combobox title="Mod_Src1" param="90")" +
            box + R"(<knob title="Mod_Amount1" param="91")" + box + "</modulations-dest-panel>",
        R"(<constants><string name="$L" value="0"/></constants>)" +
            Shared(R"(<array><replace src="$L" from="1" to="2"/>
                        <modulations param="$L00" nb-slots="8"/></array>)"))))
        << LogText();
    mPanel = dynamic_cast<MJL::ModulationsDestPanel*>(Component("Mod"));
    ASSERT_NE(nullptr, mPanel);
    // The arguments are the cache index and its value: index 1 with a value above 0 makes cache 1
    // current.
    mPanel->CallSlot<void(int, int)>("Parameter_NotifyIdx", 1, 1);
    EXPECT_EQ(&Cache(1), Multi().GetCurrentCache());
    // Cache 0 keeps its place in the links: cache 1's edits still reach it.
    SetSlotFromHost(200, 0, 3, 4);
    EXPECT_EQ(4, Cache(0).GetDestinationIndex(0));
    Slot("ReloadFromDestIdx", 4);
    // Slot 0 has destination 4 in both caches by now, so source id 200 instead of 100 shows that
    // the rows are bound to the current cache.
    EXPECT_EQ((std::vector<std::string>{"0:SA 200"}), Rows());
}

}  // namespace
