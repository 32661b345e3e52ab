// The UI action nodes built from small descriptions through the skin builder: what reaches the
// targets, what is written into the parameters, and the build errors of bad descriptions.

#include "jucemeridanelib/actions/ActionNodesFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace TarnixTest;

TEST_F(ActionNodesTest, SignalDispatcherForwardsEveryModeToTheChosenTargets)
{
    ASSERT_TRUE(BuildActions(R"(
      <signal_dispatcher title="TV" slot_transfered="TransfertVoidToChildren">
        <target title="A" slot="Void"/> <target title="B" slot="Void"/> </signal_dispatcher>
      <signal_dispatcher title="TI" slot_transfered="TransfertIntToChildren">
        <target title="A" slot="Int"/> <target title="B" slot="Int"/> </signal_dispatcher>
      <signal_dispatcher title="TS" slot_transfered="TransfertStringToChildren">
        <target title="A" slot="Text"/> <target title="C" slot="Text"/> </signal_dispatcher>
      <signal_dispatcher title="VI" slot_transfered="Void_AddIdx" nb-generated-slots="3x">
        <target title="B" slot="Int"/> </signal_dispatcher>
      <signal_dispatcher title="SI" slot_transfered="String_AddIdx" nb-generated-slots="2">
        <target title="C" slot="TextInt"/> </signal_dispatcher>
      <signal_dispatcher title="AV" slot_transfered="SignalAllVoid">
        <target title="C" slot="Void"/> <target title="A" slot="Void"/> </signal_dispatcher>
      <signal_dispatcher title="AI" slot_transfered="SignalAllInt">
        <target title="A" slot="Int"/> <target title="B" slot="Int"/> </signal_dispatcher>
      <signal_dispatcher title="AS" slot_transfered="SignalAllString">
        <target title="B" slot="Text"/> <target title="A" slot="Text"/> </signal_dispatcher>
      <signal_dispatcher title="Chain" slot_transfered="SignalAllInt">
        <target title="TV" slot="TransfertVoidToChildren"/> </signal_dispatcher>)"))
        << LogText();

    // The child index counts from 0 in the order of the target nodes, so 1 picks B. In the next
    // two calls the index comes last, after the value: 42 goes to child 0, which is A, and "hi" to
    // child 1, which is C.
    ActionSlots("TV").CallSlot<void(int)>("TransfertVoidToChildren", 1);
    ActionSlots("TI").CallSlot<void(int, int)>("TransfertIntToChildren", 42, 0);
    ActionSlots("TS").CallSlot<void(const std::string&, int)>("TransfertStringToChildren",
                                                              std::string("hi"), 1);
    // The generated slots carry their number as a suffix and pass it on as an int: Void_AddIdx_2
    // gives B the value 2, and String_AddIdx_1 gives C the text followed by 1. The count 3x is
    // taken as 3, hence slots 0 to 2, as the last check of the test confirms.
    ActionSlots("VI").CallSlot<void()>("Void_AddIdx_2");
    ActionSlots("SI").CallSlot<void(const std::string&)>("String_AddIdx_1", std::string("x"));
    // Targets are called in the order of the description, not of their titles: AV lists C before
    // A, and the journal expects C first.
    ActionSlots("AV").CallSlot<void()>("SignalAllVoid");
    ActionSlots("AI").CallSlot<void(int)>("SignalAllInt", 7);
    ActionSlots("AS").CallSlot<void(const std::string&)>("SignalAllString", std::string("s"));
    EXPECT_EQ((Journal{"B:void", "A:int 42", "C:text hi", "B:int 2", "C:textint x 1", "C:void",
                       "A:void", "A:int 7", "B:int 7", "B:text s", "A:text s"}),
              TakeJournal());

    // An action built before it as a target: the value travels on as the child index.
    ActionSlots("Chain").CallSlot<void(int)>("SignalAllInt", 0);
    // The 0 given to SignalAllInt reaches TV as the argument of TransfertVoidToChildren, where it
    // means child 0, and so A is called.
    EXPECT_EQ((Journal{"A:void"}), TakeJournal());

    // An index outside the children calls nothing and is logged.
    ActionSlots("TV").CallSlot<void(int)>("TransfertVoidToChildren", 2);
    // Both ends of the range are tried: TV has two children, so 2 is the first index too high, and
    // -1 must not be used as an index either.
    ActionSlots("TV").CallSlot<void(int)>("TransfertVoidToChildren", -1);
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_TRUE(Logged("The SignalDispatcher TV doesnt have children index 2"));
    EXPECT_FALSE(ActionSlots("VI").HasSlot("Void_AddIdx_3"));
}

TEST_F(ActionNodesTest, BadDescriptionsFailTheBuildWithTheirText)
{
    // D0 is built before M and exists, yet a signal_dispatcher is no valid mouse target and is
    // reported as not found. The entry signalallvoid shows that slot names are compared with their
    // case. The int and color converters with a bad value have three children, one for each item
    // of Mode, so the value is the fault that gets reported.
    const struct
    {
        const char* actions;
        const char* text;
    } cases[] = {
        {R"(<signal_dispatcher title="D"/>)", "Attribute (slot_transfered) required not defined"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><item/></signal_dispatcher>)",
         "[SIGNAL DISPATCHER] Unknown node item"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target slot="Void"/></signal_dispatcher>)",
         "Attribute (title) required not defined"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="A"/></signal_dispatcher>)",
         "Attribute (slot) required not defined"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="Z" slot="Void"/></signal_dispatcher>)",
         "The SignalDispatcher target component Z has not been found."},
        {R"(<signal_dispatcher title="D" slot_transfered="Void_AddIdx" nb-generated-slots="2"><target title="A" slot="Int"/><target title="B" slot="Int"/></signal_dispatcher>)",
         "The SignalDispatcher D cannot have more than one child for slot Void_AddIdx"},
        {R"(<signal_dispatcher title="D" slot_transfered="Void_AddIdx" nb-generated-slots="2"/>)",
         "The SignalDispatcher D has no target for slot Void_AddIdx"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="A" slot="Nope"/></signal_dispatcher>)",
         "The SignalDispatcher D cannot connect to unknown slot Nope for component A"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllInt"><target title="A" slot="Void"/></signal_dispatcher>)",
         "The SignalDispatcher D should connect to a slot void(int) for component A"},
        {R"(<signal_dispatcher title="D" slot_transfered="signalallvoid"/>)",
         "The SignalDispatcher D cannot handle slot signalallvoid"},
        {R"(<data_dispatcher title="D" param="1"/>)",
         "No parameter attribute for node data_dispatcher"},
        {R"(<data_dispatcher title="D" param="1"><block/></data_dispatcher>)",
         "[DATA DISPATCHER] Unknown node block"},
        {R"(<data_dispatcher title="D" param="1"><data_block block_size="4"/></data_dispatcher>)",
         "No parameter attribute for node data_block"},
        {R"(<data_dispatcher title="D" param="1"><data_block forward_to="2" block_size="-8"/></data_dispatcher>)",
         "Negative block_size -8"},
        {R"(<data_dispatcher title="D" param="1"><data_block skip="-4"/></data_dispatcher>)",
         "Negative skip -4"},
        {R"(<data_dispatcher title="D" forward_to="2"/>)", "No parameter passed to component: D"},
        {R"(<discrete_param_converter title="D" param="3"/>)",
         "Attribute (type) required not defined"},
        {R"(<discrete_param_converter title="D" param="3" type="float"/>)",
         "[DISCRETE PARAM CONVERTER] Unknown type float"},
        {R"(<discrete_param_converter title="D" param="3" type="int"><item int="1"/></discrete_param_converter>)",
         "[DISCRETE PARAM CONVERTER] Unknown node item"},
        {R"(<discrete_param_converter title="D" param="3" type="string"><child/></discrete_param_converter>)",
         "Attribute (string) required not defined"},
        {R"(<discrete_param_converter title="D" param="3" type="int"><child int="x"/><child int="1"/><child int="2"/></discrete_param_converter>)",
         "invalid stoi argument"},
        {R"(<discrete_param_converter title="D" param="3" type="color"><child color="zz"/><child color="FF"/><child color="FF"/></discrete_param_converter>)",
         "stoul"},
        {R"(<mouse_dispatcher title="M"/>)", "Attribute (mask-name) required not defined"},
        {R"(<mouse_dispatcher title="M" mask-name="Z"/>)",
         "Maskcomponent Z not found for MouseDispatcher M"},
        {R"(<mouse_dispatcher title="M" mask-name="A"><target title="B"/></mouse_dispatcher>)",
         "[MOUSE DISPATCHER] Unknown node target"},
        {R"(<mouse_dispatcher title="M" mask-name="A"><smartcomponent event_type="x"/></mouse_dispatcher>)",
         "Attribute (title) required not defined"},
        {R"(<signal_dispatcher title="D0" slot_transfered="SignalAllVoid"/>
            <mouse_dispatcher title="M" mask-name="A"><smartcomponent title="D0" event_type="x"/></mouse_dispatcher>)",
         "The MouseDispatcher target component D0 has not been found."},
        {R"(<mouse_dispatcher title="M" mask-name="A"><smartcomponent title="B"/></mouse_dispatcher>)",
         "Attribute (event_type) required not defined"},
        {R"(<linkedcompparamdispatcher title="L" params_count="2"/>)",
         "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute param_prefix"},
        {R"(<linkedcompparamdispatcher title="L" param_prefix="1"/>)",
         "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute params_count"},
        {R"(<linkedcompparamdispatcher title="L" param_prefix="1" params_count="x"/>)",
         "Init failed, no param id defined for component"},
        {R"(<param_copier title="P" selectors_count="1"><multiple_params param="2"/><multiple_params param="2"/><multiple_params param="2"/></param_copier>)",
         "[ParamCopier] invalid number of parameters :3"},
        {R"(<param_copier title="P" selectors_count="1"><multiple_params param="2"/><multiple_params param="3"/><multiple_params param="2"/><multiple_params param="3"/></param_copier>)",
         "[ParamCopier] invalid parameter range of P"},
    };
    for (const auto& c : cases)
    {
        // gtest runs SetUp and TearDown once for a test, not for each pass of a loop, so they are
        // called by hand between cases. The calls stay balanced: the first TearDown answers
        // gtest's SetUp, and gtest's own TearDown ends the last case.
        TearDown();
        SetUp();
        mModel.AddData(1, "Data");
        mModel.AddContinuous(2, "Dest");
        mModel.AddDiscrete(3, "Mode", 3);
        EXPECT_FALSE(BuildActions(c.actions)) << c.actions;
        EXPECT_TRUE(Logged(c.text)) << c.text << "\n" << LogText();
    }
}

TEST_F(ActionNodesTest, DataDispatcherFansADataValueOutIntoBlocks)
{
    TarnixTest::ScopedLogConfig logConfig("parameters debug\n");
    mModel.AddData(1, "Data");
    mModel.AddContinuous(2, "A");
    mModel.AddData(3, "B");
    mModel.AddContinuous(4, "C", 0.25f);
    // Without a block_size the block for parameter 2 takes the 4 bytes of a float. The blocks lie
    // end to end: bytes 0 to 3 go to 2, bytes 4 to 11 go to 3, bytes 12 to 15 are skipped and
    // bytes 16 to 19 go to 4. The skip block names a forward_to as well but writes nothing, so the
    // log expected below has one set for parameter 4.
    ASSERT_TRUE(BuildActions(R"(
      <data_dispatcher title="D" param="1">
        <data_block forward_to="2"/> <data_block forward_to="3" block_size="8"/>
        <data_block skip="4" forward_to="4"/> <data_block forward_to="4"/>
      </data_dispatcher>)"))
        << LogText();
    // Another writer (a widget) changes the data parameter: the dispatcher hears it.
    auto* writer = mModel.CreateParameterController(1, nullptr, nullptr);
    const float a = 0.5f, c = 0.75f;
    std::vector<char> data(20, 0);
    std::memcpy(data.data(), &a, 4);
    // Each of these bytes holds its own index, so a block cut at the wrong offset would differ
    // from the expected copy.
    for (int i = 4; i < 12; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<char>(i);
    std::memcpy(data.data() + 16, &c, 4);
    // Drops whatever the build wrote to the model's log, so the comparison below sees just the
    // effects of the write.
    mModel.TakeLog();
    writer->SetDataValue({data.data(), data.size()}, false);
    // The writer's own entry comes first, then the forwarded blocks in the order of the
    // description. The test waits for nothing, so the forwarding has to be done by the time
    // SetDataValue returns.
    EXPECT_EQ((Journal{"data 1 20", "set 2 0.5 notify", "data 3 8", "set 4 0.75 notify"}),
              mModel.TakeLog());
    EXPECT_EQ(std::vector<char>(data.begin() + 4, data.begin() + 12), mModel.mParams[3].mData);

    // 16 bytes: the last block does not fit; it is logged and C stays.
    data.resize(16);
    // Moves C away from the 0.75 of the first round; otherwise a repeated write of the same value
    // could not be told from no write. The host's change itself adds no entry to the log.
    mModel.SetFromHost(4, 0.1f);
    writer->SetDataValue({data.data(), data.size()}, false);
    // The first three blocks use up 4 + 8 + 4 = 16 bytes, and the last would need four more. The
    // shortage does not cancel the whole update: the blocks that fit are still forwarded.
    EXPECT_EQ((Journal{"data 1 16", "set 2 0.5 notify", "data 3 8"}), mModel.TakeLog());
    EXPECT_FLOAT_EQ(0.1f, mModel.mParams[4].mValue);
    EXPECT_TRUE(Logged("Data Dispatcher : there is more target blocks than available data !"));

    // A destination's own change does nothing.
    mModel.SetFromHost(2, 0.9f);
    EXPECT_TRUE(mModel.TakeLog().empty());
    delete writer;
}

TEST_F(ActionNodesTest, DataDispatcherCopiesToOneDestinationWithOffsetAndCondition)
{
    // Discrete pairs (the offset may reach past the last item), and a continuous pair.
    mModel.AddDiscrete(1, "Src", 4);
    mModel.AddDiscrete(2, "Dst", 4);
    mModel.AddDiscrete(3, "Guarded", 5);
    mModel.AddContinuous(4, "CSrc");
    mModel.AddContinuous(5, "CDst");
    // The offset 1.7 counts as 1, a whole number of items. The condition is checked against the
    // destination's item at each write: Guarded starts at 0 and takes the first value, and from
    // then on it no longer equals 0.
    ASSERT_TRUE(BuildActions(R"(
      <data_dispatcher title="Off" param="1" forward_to="2" dest_offset="1.7"/>
      <data_dispatcher title="If" param="1" forward_to="3" if_dest_equals="0"/>
      <data_dispatcher title="Cont" param="4" forward_to="5" if_dest_equals="0"/>)"))
        << LogText();
    using TarnixTest::FakeParameterModel;
    // For the offset, source 2 gives 2 + 1 = 3, source 3 gives 4 and is held to the last item 3,
    // and source 0 gives 1. The order matters for Guarded: a first step with source 0 would leave
    // it at 0 and open to the next write.
    const struct
    {
        int source;
        int dst;
        int guarded;
    } steps[] = {{2, 3, 2}, {3, 3, 2}, {0, 1, 2}};
    for (const auto& step : steps)
    {
        mModel.SetFromHost(1, FakeParameterModel::ItemValue(step.source, 4));
        EXPECT_EQ(step.dst, mModel.ItemIndex(2)) << step.source;
        EXPECT_EQ(step.guarded, mModel.ItemIndex(3)) << step.source;
        // Past the last item the write is held to 1.
        EXPECT_LE(mModel.mParams[2].mValue, 1.0f) << step.source;
    }

    mModel.SetFromHost(4, 0.3f);
    EXPECT_FLOAT_EQ(0.3f, mModel.mParams[5].mValue);
    // With the destination at 1 the condition fails, and the 0.6 that follows is not copied.
    mModel.SetFromHost(5, 1.0f);
    mModel.SetFromHost(4, 0.6f);
    EXPECT_FLOAT_EQ(1.0f, mModel.mParams[5].mValue);
}

TEST_F(ActionNodesTest, DiscreteConverterEmitsTheCurrentItemsEntry)
{
    mModel.AddDiscrete(1, "Mode", 4);
    mModel.AddDiscrete(2, "Count", 5);
    // Has to be set before the build, which replaces $RED in the child's color; the first journal
    // below shows the resolved text.
    mBuilder->GetContext().mStringConstants["$RED"] = "FF0000FF";
    // The int converter has no children and so sends the item number itself. Idle shows that a
    // SignalAllVoid node may have no targets, unlike Void_AddIdx, for which this is a build error.
    ASSERT_TRUE(BuildActions(R"(
      <discrete_param_converter title="S" param="1" type="string_int">
        <child string="a" int="10"/><child string="b" int="20"/><child string="c" int="30"/>
        <child string="d" int="40"/></discrete_param_converter>
      <discrete_param_converter title="Col" param="1" type="color">
        <child color="$RED"/><child color="FF00FF00"/><child color="FF0000FF"/><child color="0"/>
      </discrete_param_converter>
      <discrete_param_converter title="I" param="2" type="int"/>
      <signal_dispatcher title="Idle" slot_transfered="SignalAllVoid"/>
      <connect title="c1" src="S" signal="StringIntChanged" dest="C" slot="TextInt"/>
      <connect title="c2" src="Col" signal="ColorChanged" dest="B" slot="Text"/>
      <connect title="c3" src="I" signal="IntChanged" dest="A" slot="Int"/>)"))
        << LogText();
    // The build's last pass publishes the current items.
    EXPECT_EQ((Journal{"B:text FF0000FF", "A:int 0", "C:textint a 10"}), TakeJournal());
    // Mode has four items, and the expected entries fit value * 3 rounded to the nearest: 0.5
    // gives 1.5 and item 2, 0.26 gives 0.78 and item 1, -0.1 gives -0.3 and still item 0, while
    // -0.3 gives -0.9 and item -1, for which nothing is sent. The steps 0.0 and -0.1 land on the
    // same item and it is sent again, so repeats are not held back.
    const struct
    {
        float value;
        const char* emitted;  // null: nothing
    } cases[] = {{1.0f, "C:textint d 40"},  {0.5f, "C:textint c 30"}, {0.0f, "C:textint a 10"},
                 {-0.1f, "C:textint a 10"}, {-0.3f, nullptr},         {0.26f, "C:textint b 20"}};
    for (const auto& c : cases)
    {
        mModel.SetFromHost(1, c.value);
        const Journal journal = TakeJournal();
        // Col listens to the same parameter and sends its color to B, so the entry for C is
        // searched for instead of comparing the whole journal. A null entry demands silence of
        // both converters.
        if (c.emitted == nullptr)
            EXPECT_TRUE(journal.empty()) << c.value;
        else
            EXPECT_NE(journal.end(), std::find(journal.begin(), journal.end(), c.emitted))
                << c.value;
    }
    mModel.SetFromHost(2, TarnixTest::FakeParameterModel::ItemValue(4, 5));
    EXPECT_EQ((Journal{"A:int 4"}), TakeJournal());
}

}  // namespace
