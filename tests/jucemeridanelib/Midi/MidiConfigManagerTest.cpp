// The MIDI-learn model: configuration lists and selection, learning and releasing, lookups
// with the default configuration's fallback, and keeping the processor's copy in step with
// the controller's through change and reload records.

#include "tests/jucemeridanelib/Midi/MidiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::MakeConfig;
using TarnixTest::TestMidiManager;

namespace {

// Holds one lookup's answer so that expected results can stand in a table. min and max are
// fractions of 0 to 1, whereas slots hold integers of 0 to 127. The tables fill the fields by
// position, so their order matters.
struct Lookup
{
    int paramId;
    float min, max;
    bool relative;
    int takeover;
};

// All fields start at zero, so an output left unwritten would show as parameter 0, not as the -1
// that means no parameter. useDefault decides whether the default configuration may answer for a
// controller the current one leaves free.
Lookup LookUp(const MidiConfigManager& manager, int cc, int channel, bool useDefault = true)
{
    Lookup l{};
    manager.GetControllerAssignment(cc, channel, l.paramId, l.min, l.max, l.relative, l.takeover,
                                    useDefault);
    return l;
}

// Compares unassigned slots too, since a lookup can return their fields. ASSERT in a helper ends
// only the helper: the first differing slot is reported, the rest are skipped and the calling test
// goes on.
void ExpectSameSlots(const MidiAssignmentConfig& a, const MidiAssignmentConfig& b)
{
    EXPECT_EQ(a.GetName(), b.GetName());
    for (int i = 0; i < MidiAssignmentConfig::kNbAssignableControllers; ++i)
    {
        const MidiAssignment& x = a.mAssignments[i];
        const MidiAssignment& y = b.mAssignments[i];
        ASSERT_TRUE(x.mAssigned == y.mAssigned && x.mParamId == y.mParamId &&
                    x.mRelative == y.mRelative && x.mMin == y.mMin && x.mMax == y.mMax &&
                    x.mTakeover == y.mTakeover)
            << a.GetName() << " slot " << i;
    }
}

// Forwards what a controller-side manager publishes, as the edit controller does.
void Forward(const MidiAssignmentChange& change, MidiConfigManager& processor)
{
    // Each change passes through its byte form, as it would between the two sides. The result of
    // applying it is dropped, so a refused record shows only when the sides are compared later.
    uint8_t bytes[MidiAssignmentChange::kSize];
    change.ToBytes(bytes);
    processor.ApplyAssignmentData(bytes, sizeof(bytes));
}

}  // namespace

TEST(MidiConfigManager, StoreReplacesWholeConfigurationsByName)
{
    TestMidiManager manager;
    auto a = MakeConfig("A");
    a->SetAssignment(1, 0, 10);
    auto b = MakeConfig("B");
    manager.StoreConfig("A", *a);
    manager.StoreConfig("B", *b);
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(manager.GetMidiConfigNb(), 2u);
    EXPECT_EQ(manager.FindConfigIndex("B", manager.GetConfigs()), 1);
    EXPECT_EQ(manager.FindConfigIndex("a", manager.GetConfigs()), -1) << "names are case-sensitive";

    auto replacement = MakeConfig("A");
    replacement->SetAssignment(2, 0, 20);
    manager.StoreConfig("A", *replacement);
    EXPECT_EQ(manager.GetMidiConfigNb(), 2u);
    EXPECT_EQ(manager.GetConfig("A").GetAssignedParamId(1, 0), -1) << "replaced whole, not merged";
    EXPECT_EQ(manager.GetConfig("A").GetAssignedParamId(2, 0), 20);

    // The name only selects the element; the stored configuration keeps its own name.
    auto renamed = MakeConfig("C");
    manager.StoreConfig("B", *renamed);
    EXPECT_EQ(manager.GetConfigNames(), (std::vector<std::string>{"A", "C"}));

    // A missing name gives a shared empty configuration, not an error, and having no current
    // configuration leads to the same object, as the address comparison shows. HasConfig is needed
    // to tell missing from empty.
    const MidiAssignmentConfig& missing = manager.GetConfig("nope");
    EXPECT_EQ(missing.GetName(), "");
    EXPECT_FALSE(missing.mAssignments[0].mAssigned);
    EXPECT_FALSE(manager.HasConfig("nope"));
    EXPECT_EQ(&manager.GetCurrentConfig(), &missing) << "no current configuration: the empty one";
}

TEST(MidiConfigManager, DeletingTheCurrentConfigurationSelectsTheNextOrNone)
{
    struct Case
    {
        const char* deleted;
        const char* current;
        const char* expected;
    };
    // The list is A, B, C each time. Deleting B at index 1 moves C to index 1, and the selection
    // follows the position; after C at index 2 there is nothing to move up.
    const Case cases[] = {
        {"B", "B", "C"},  // the next one moves into its place
        {"A", "B", "B"},  // another one: the selection stays
        {"C", "C", ""},   // the last one: nothing is current any more
        {"X", "B", "B"},  // unknown: nothing happens
    };
    for (const Case& c : cases)
    {
        TestMidiManager manager;
        for (const char* name : {"A", "B", "C"})
            manager.StoreConfig(name, *MakeConfig(name));
        manager.SetCurrentConfig(c.current);
        manager.DeleteConfig(c.deleted);
        EXPECT_EQ(manager.GetCurrentConfigName(), c.expected) << "delete " << c.deleted;
    }

    // After deleting the last (current) configuration, learning still works and is visible;
    // it used to land in an unnamed configuration that nothing ever selected.
    TestMidiManager manager;
    manager.StoreConfig("A", *MakeConfig("A"));
    manager.SetCurrentConfig("A");
    manager.DeleteConfig("A");
    // The list is empty here, so the edit must itself provide a current configuration to hold the
    // assignment.
    ASSERT_TRUE(manager.SetMIDICCAssigned(33, 7, 1));
    EXPECT_EQ(LookUp(manager, 7, 1).paramId, 33);
    int cc = 0, channel = 0;
    EXPECT_EQ(manager.FindControllerForParam(33, cc, channel), 33);
    EXPECT_EQ(cc, 7);
    EXPECT_EQ(channel, 1);
}

TEST(MidiConfigManager, LearningAndReleasingEditTheCurrentConfiguration)
{
    TestMidiManager manager;
    auto config = MakeConfig("Live");
    // The slot has settings but no parameter yet. Learning must replace the minimum of 10 and the
    // relative flag with a full, absolute range, while the takeover mode stays.
    MidiAssignment& slot = config->mAssignments[MidiAssignmentConfig::GetControllerIndex(5, 2)];
    slot.mTakeover = kTakeoverHook;
    slot.mRelative = 1;
    slot.mMin = 10;
    manager.StoreConfig("Live", *config);
    manager.SetCurrentConfig("Live");

    ASSERT_TRUE(manager.SetMIDICCAssigned(77, 5, 2));
    const Lookup learned = LookUp(manager, 5, 2);
    EXPECT_EQ(learned.paramId, 77);
    EXPECT_FLOAT_EQ(learned.min, 0.0f);
    EXPECT_FLOAT_EQ(learned.max, 1.0f);
    EXPECT_FALSE(learned.relative);
    EXPECT_EQ(learned.takeover, kTakeoverHook) << "learning keeps the slot's takeover mode";

    // The same parameter on a later channel and on an earlier one: release takes channel 0 first.
    ASSERT_TRUE(manager.SetMIDICCAssigned(77, 9, 0));
    int cc = -5, channel = -5;
    EXPECT_EQ(manager.FindControllerForParam(77, cc, channel), 77);
    EXPECT_EQ(cc, 9);
    EXPECT_EQ(channel, 0);
    // With -1 for both controller and channel the call releases the parameter. Each call frees one
    // slot, so a parameter on two controllers needs two releases.
    ASSERT_TRUE(manager.SetMIDICCAssigned(77, -1, -1));
    EXPECT_EQ(LookUp(manager, 9, 0).paramId, -1);
    EXPECT_EQ(LookUp(manager, 5, 2).paramId, 77);
    EXPECT_EQ(manager.GetCurrentConfig().mAssignments[9].mMax, 127)
        << "a release keeps the other fields";
    ASSERT_TRUE(manager.SetMIDICCAssigned(77, -1, -1));
    EXPECT_FALSE(manager.SetMIDICCAssigned(77, -1, -1)) << "nothing left to release";
    EXPECT_EQ(manager.FindControllerForParam(77, cc, channel), -1);
    EXPECT_EQ(cc, -1);
    EXPECT_EQ(channel, -1);

    manager.SetControllerRelative(true, 100, 3);
    EXPECT_TRUE(manager.IsControllerRelative(100, 3)) << "relative flags hold on unassigned slots";
    // Reading the flag of a position outside the table answers false, whereas the edits below
    // throw for one.
    EXPECT_FALSE(manager.IsControllerRelative(-1, 3));
    EXPECT_FALSE(manager.IsControllerRelative(130, 0));

    // Controllers end at 129 and channels at 15. Unchecked, controller 3 on channel 16 would give
    // slot 16 * 130 + 3 = 2083, past the last one, 2079.
    EXPECT_THROW(manager.SetMIDICCAssigned(1, 130, 0), std::logic_error);
    EXPECT_THROW(manager.SetMIDICCAssigned(1, -2, 0), std::logic_error);
    EXPECT_THROW(manager.SetMIDICCAssigned(1, 3, 16), std::logic_error);
    EXPECT_THROW(manager.SetControllerRelative(true, 3, 16), std::logic_error);
    EXPECT_EQ(LookUp(manager, 3, 0).paramId, -1) << "a failed edit stores nothing";
}

TEST(MidiConfigManager, LookupsFallBackToTheDefaultConfiguration)
{
    TestMidiManager manager;
    auto defaults = MakeConfig("Keys");
    defaults->SetAssignment(1, 0, 500);
    // Slot 1 is controller 1 on channel 0. Its maximum is not touched here and remains at the 127
    // that SetAssignment gave it, hence the 1.0 expected below.
    MidiAssignment& d1 = defaults->mAssignments[1];
    d1.mMin = 32;
    d1.mRelative = 1;
    d1.mTakeover = kTakeoverScale;
    defaults->SetAssignment(2, 0, 600);
    defaults->mAssignments[4].mMin = 5;  // unassigned, yet its fields are what comes back
    defaults->mAssignments[4].mMax = 6;
    manager.StoreConfig("Keys", *defaults, manager.Defaults());
    manager.SetDefaultConfig("Keys");
    EXPECT_EQ(manager.GetDefaultConfigName(), "Keys");
    EXPECT_TRUE(manager.HasDefaultConfig("Keys"));

    auto user = MakeConfig("Mine");
    user->SetAssignment(2, 0, 700);
    user->SetAssignment(3, 0, -1);  // assigned to no parameter: counts as unassigned
    user->mAssignments[2].mTakeover = kTakeoverHook;
    manager.StoreConfig("Mine", *user);
    manager.SetCurrentConfig("Mine");

    struct Case
    {
        int cc;
        bool useDefault;
        Lookup expected;
    };
    // An unassigned default slot answers with its own range: 0 to 0 in the third row, 5/127 to
    // 6/127 in the fourth. Where no default slot is consulted, with the fallback off or for
    // controller 130, the answer is the full range 0 to 1.
    const Case cases[] = {
        {2, true, {700, 0.0f, 1.0f, false, kTakeoverHook}},            // the user's own
        {1, true, {500, 32.0f / 127.0f, 1.0f, true, kTakeoverScale}},  // the default's
        {3, true, {-1, 0.0f, 0.0f, false, kTakeoverNone}},             // -1 falls through
        {4, true, {-1, 5.0f / 127.0f, 6.0f / 127.0f, false, kTakeoverNone}},
        {1, false, {-1, 0.0f, 1.0f, false, kTakeoverNone}},
        {130, true, {-1, 0.0f, 1.0f, false, kTakeoverNone}},  // out of range: nothing
    };
    for (const Case& c : cases)
    {
        const Lookup l = LookUp(manager, c.cc, 0, c.useDefault);
        EXPECT_EQ(l.paramId, c.expected.paramId) << c.cc;
        EXPECT_FLOAT_EQ(l.min, c.expected.min) << c.cc;
        EXPECT_FLOAT_EQ(l.max, c.expected.max) << c.cc;
        EXPECT_EQ(l.relative, c.expected.relative) << c.cc;
        EXPECT_EQ(l.takeover, c.expected.takeover) << c.cc;
    }
    const Lookup channel15 = LookUp(manager, 129, 15);
    EXPECT_EQ(channel15.paramId, -1);
}

TEST(MidiConfigManager, TheProcessorsCopyFollowsTheControllersThroughRecords)
{
    TestMidiManager controller;
    TestMidiManager processor;
    auto base = MakeConfig("Stage");
    // A change record carries a parameter, controller, channel and relative flag, but no takeover
    // mode. Both sides therefore start from the same configuration, or the mode of controller 20
    // would differ throughout.
    base->mAssignments[MidiAssignmentConfig::GetControllerIndex(20, 1)].mTakeover = kTakeoverScale;
    for (TestMidiManager* side : {&controller, &processor})
    {
        side->StoreConfig("Stage", *base);
        side->SetCurrentConfig("Stage");
    }

    // The learn sequence: each successful edit is announced with the slot's relative flag.
    auto learn = [&](int paramId, int cc, int channel) {
        // A parameter already on the wanted controller needs no records. Otherwise the order is:
        // free the wanted controller from its owner, free the parameter from its old controller,
        // then assign. A step is forwarded only if it succeeded, so the processor repeats just the
        // controller's edits.
        int oldCc = -1, oldChannel = -1;
        controller.FindControllerForParam(paramId, oldCc, oldChannel);
        if (oldCc == cc && oldChannel == channel)
            return;
        const int owner = controller.GetCurrentConfig().GetAssignedParamId(cc, channel);
        if (owner != -1 && owner != paramId && controller.SetMIDICCAssigned(owner, -1, -1))
            Forward({owner, -1, -1, false}, processor);
        if (controller.SetMIDICCAssigned(paramId, -1, -1))
            Forward({paramId, -1, -1, false}, processor);
        if (controller.SetMIDICCAssigned(paramId, cc, channel))
            Forward({paramId, cc, channel, controller.IsControllerRelative(cc, channel)},
                    processor);
    };
    auto setRelative = [&](bool relative, int cc, int channel) {
        // The record carries no range, so the receiver must set the flag alone. Treating it as a
        // new assignment would put the range back to 0 to 127.
        controller.SetControllerRelative(relative, cc, channel);
        Forward({controller.GetCurrentConfig().GetAssignedParamId(cc, channel), cc, channel,
                 relative},
                processor);
    };

    const int processorNotices = processor.mNotices;
    Forward({-1, -1, -1, false}, processor);  // the controller's first record changes nothing
    learn(100, 20, 1);
    learn(101, 21, 1);
    // Three records travel here: release 101, release 100 from controller 20, assign 100 to
    // controller 21. Afterwards controller 20 has no parameter and 101 has no controller.
    learn(100, 21, 1);  // takes 101's controller
    learn(102, 128, 15);

    ExpectSameSlots(processor.GetCurrentConfig(), controller.GetCurrentConfig());
    EXPECT_EQ(controller.mNotices, 2) << "a store and a switch at set-up, nothing for learning";

    // A range edit travels in a reload record; a later relative flag must not undo it.
    auto copy = std::make_unique<MidiAssignmentConfig>(controller.GetCurrentConfig());
    MidiAssignment& slot = copy->mAssignments[MidiAssignmentConfig::GetControllerIndex(21, 1)];
    slot.mMin = ToStoredRangeValue(0.25f);
    slot.mMax = ToStoredRangeValue(0.75f);
    const int noticesBefore = controller.mNotices;
    controller.StoreConfig(copy->GetName(), *copy);
    EXPECT_EQ(controller.mNotices, noticesBefore + 1);
    const std::string record = controller.BuildReloadRecord();
    EXPECT_EQ(processor.ApplyAssignmentData(record.data(), record.size()),
              MidiAssignmentDataResult::kApplied);
    setRelative(true, 21, 1);
    // This record has -1 as its parameter but a real controller, so the receiver must not skip it
    // like the first record, where all three numbers are -1.
    setRelative(true, 50, 0);  // an unassigned slot

    EXPECT_EQ(processor.mNotices, processorNotices) << "a receiver never announces";
    ASSERT_EQ(processor.GetMidiConfigNb(), controller.GetMidiConfigNb());
    for (std::size_t i = 0; i < controller.GetMidiConfigNb(); ++i)
        ExpectSameSlots(processor.GetConfigs()[i], controller.GetConfigs()[i]);
    for (int channel = 0; channel < 16; ++channel)
        for (int cc = 0; cc < 130; ++cc)
        {
            const Lookup c = LookUp(controller, cc, channel);
            const Lookup p = LookUp(processor, cc, channel);
            ASSERT_TRUE(c.paramId == p.paramId && c.min == p.min && c.max == p.max &&
                        c.relative == p.relative && c.takeover == p.takeover)
                << cc << "/" << channel;
        }
    EXPECT_EQ(LookUp(processor, 21, 1).paramId, 100);
    EXPECT_FLOAT_EQ(LookUp(processor, 21, 1).max, 95.0f / 127.0f);
    EXPECT_TRUE(LookUp(processor, 21, 1).relative);
    EXPECT_EQ(LookUp(processor, 20, 1).paramId, -1);
}

TEST(MidiConfigManager, ReloadRecordsCarrySwitchesDeletesAndEveryField)
{
    TestMidiManager controller;
    for (const char* name : {"One", "Two", "Three"})
    {
        auto config = MakeConfig(name);
        config->SetAssignment(1, 0, 11);
        config->mAssignments[1].mTakeover = kTakeoverLegacyRelative;
        config->SetAssignment(129, 15, 12);
        // Slot 2079 is 15 * 130 + 129, the last one and the controller assigned just above.
        config->mAssignments[2079].mRelative = 1;
        config->mAssignments[2079].mMin = 64;
        // Slot 500 is controller 110 on channel 3. It is not assigned, so a record made up of
        // assigned slots alone would lose its mode and its parameter 9.
        config->mAssignments[500].mTakeover = kTakeoverHook;  // a released slot keeps its mode
        config->mAssignments[500].mParamId = 9;
        controller.StoreConfig(name, *config);
    }
    controller.SetCurrentConfig("Two");
    controller.DeleteConfig("One");
    EXPECT_EQ(controller.mNotices, 5) << "three stores, a switch and a delete";

    TestMidiManager processor;
    processor.StoreConfig("Stale", *MakeConfig("Stale"));
    const std::string record = controller.BuildReloadRecord();
    ASSERT_TRUE(processor.ApplyReloadRecord(record.data(), record.size()));
    EXPECT_EQ(processor.GetConfigNames(), controller.GetConfigNames());
    EXPECT_EQ(processor.GetCurrentConfigName(), "Two");
    for (std::size_t i = 0; i < controller.GetMidiConfigNb(); ++i)
        ExpectSameSlots(processor.GetConfigs()[i], controller.GetConfigs()[i]);
    EXPECT_EQ(LookUp(processor, 1, 0).takeover, kTakeoverLegacyRelative);

    // Damaged records change nothing.
    TestMidiManager untouched;
    untouched.StoreConfig("Keep", *MakeConfig("Keep"));
    untouched.SetCurrentConfig("Keep");
    std::vector<std::string> damaged;
    // A record has to be used up exactly: one byte too few and one too many are both refused.
    damaged.push_back(record.substr(0, record.size() - 1));     // truncated
    damaged.push_back(record + "x");                            // trailing byte
    damaged.push_back(std::string(1, 'Y') + record.substr(1));  // signature
    std::string badCount = record;
    // The count begins right after the 8 signature bytes. The record holds just Two and Three, so
    // a count this high cannot be met.
    badCount[8] = '\x7F';  // too many configurations
    damaged.push_back(badCount);
    std::string badIndex = record;
    // The sum is 151. The 3 is the length of "Two", so a name of another length would move the
    // slot and the bytes below would damage something else. Filled with FF, they give an index
    // beyond 2079.
    const std::size_t firstSlot = 8 + 4 + 4 + 3 + 128 + 4;  // after "Two" and its slot count
    badIndex[firstSlot] = '\xFF';
    badIndex[firstSlot + 1] = '\xFF';
    damaged.push_back(badIndex);
    TarnixTest::LogCapture log;
    for (const std::string& bad : damaged)
    {
        // Each record goes through both entry points. List and selection are compared after the
        // loop, so a record applied halfway would show: the receiver has to check all of it before
        // it changes anything.
        EXPECT_FALSE(untouched.ApplyReloadRecord(bad.data(), bad.size()));
        EXPECT_EQ(untouched.ApplyAssignmentData(bad.data(), bad.size()),
                  MidiAssignmentDataResult::kRefused);
    }
    EXPECT_FALSE(untouched.ApplyReloadRecord(nullptr, 0));
    EXPECT_TRUE(log.Contains("MIDI configuration reload record refused"));
    EXPECT_EQ(untouched.GetConfigNames(), (std::vector<std::string>{"Keep"}));
    EXPECT_EQ(untouched.GetCurrentConfigName(), "Keep");
}

TEST(MidiConfigManager, TheReloadRecordOfAnEmptyListEmptiesTheProcessorsList)
{
    // The last configuration deleted: the record is as long as a change record.
    TestMidiManager controller;
    controller.StoreConfig("Only", *MakeConfig("Only"));
    controller.DeleteConfig("Only");
    const std::string record = controller.BuildReloadRecord();
    // The fixed parts counted in the reload test, 8 + 4 + 4, already make 16 bytes. Size alone
    // cannot tell this record from a change record, so the receiver has to look at the content.
    ASSERT_EQ(record.size(), MidiAssignmentChange::kSize);

    TestMidiManager processor;
    processor.StoreConfig("Only", *MakeConfig("Only"));
    processor.SetCurrentConfig("Only");
    EXPECT_EQ(processor.ApplyAssignmentData(record.data(), record.size()),
              MidiAssignmentDataResult::kApplied);
    EXPECT_EQ(processor.GetMidiConfigNb(), 0u);
    EXPECT_EQ(processor.GetCurrentConfigName(), "");
}

TEST(MidiConfigManager, AssignmentDataOfAnyOtherSizeIsRefusedWithALog)
{
    TestMidiManager processor;
    TarnixTest::LogCapture log;
    uint8_t record[MidiAssignmentChange::kSize];
    MidiAssignmentChange(5, 1, 0, false).ToBytes(record);
    uint8_t bytes[32] = {};
    // The buffer begins with a valid record, and the same bytes are accepted further down with
    // size 16, so the refusals in the loop come from the size alone.
    std::memcpy(bytes, record, sizeof(record));
    for (std::size_t size : {0u, 8u, 15u, 17u, 32u})
        EXPECT_EQ(processor.ApplyAssignmentData(bytes, size), MidiAssignmentDataResult::kRefused)
            << size;
    EXPECT_EQ(processor.ApplyAssignmentData(nullptr, 16), MidiAssignmentDataResult::kRefused);
    EXPECT_TRUE(log.Contains(
        "ParamIdMidiAssignmentChanged data value size is wrong: 15 bytes, expected 16"));
    EXPECT_EQ(LookUp(processor, 1, 0).paramId, -1);

    uint8_t outOfRange[16];
    // Controller 200 and channel 16 lie past the ends, 129 and 15. Received data is answered with
    // a refusal and a log line, unlike a direct edit, which throws for such values.
    MidiAssignmentChange(5, 200, 0, false).ToBytes(outOfRange);
    EXPECT_EQ(processor.ApplyAssignmentData(outOfRange, 16), MidiAssignmentDataResult::kRefused);
    MidiAssignmentChange(5, 3, 16, false).ToBytes(outOfRange);
    EXPECT_EQ(processor.ApplyAssignmentData(outOfRange, 16), MidiAssignmentDataResult::kRefused);
    EXPECT_TRUE(
        log.Contains("ParamIdMidiAssignmentChanged record out of range: controller 3 channel 16"));

    EXPECT_EQ(processor.ApplyAssignmentData(bytes, 16), MidiAssignmentDataResult::kApplied);
    EXPECT_EQ(LookUp(processor, 1, 0).paramId, 5);
    uint8_t initial[16];
    MidiAssignmentChange(-1, -1, -1, false).ToBytes(initial);
    // The initial record is well formed, so it is not refused, but it has a result of its own
    // because it changes nothing.
    EXPECT_EQ(processor.ApplyAssignmentData(initial, 16), MidiAssignmentDataResult::kIgnored);
    EXPECT_EQ(LookUp(processor, 0, 0).paramId, -1) << "the initial record assigns nothing";
}

TEST(MidiConfigManager, SetMIDICCAssignedLogsItsCall)
{
    // Declared first and so destroyed last: the log setting outlives the capture and the manager.
    // The call passes parameter, controller, channel in that order, hence CC 74 in the text and
    // not 4.
    TarnixTest::ScopedLogConfig config("midi info\n");
    TarnixTest::LogCapture log;
    TestMidiManager manager;
    manager.SetMIDICCAssigned(4, 74, 0);
    EXPECT_TRUE(log.Contains("MidiConfigManager::SetMIDICCAssigned [CC 74,Ch0]"));
}
