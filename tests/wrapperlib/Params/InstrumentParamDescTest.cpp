/*
 * Checks one instrument's descriptor table, which keeps VST and internal parameters in two
 * separately numbered lists and tells them apart by bit 31 of the index. Adding descriptors fills
 * the lists; names, engine ids and reserved MIDI controllers are then resolved to positions in
 * them. The tests also pin down what a failed lookup or binding does, the position arithmetic of
 * the MIDI CC helper parameters, and the packing of version numbers.
 */
#include "wrapperlib/Params/InstrumentParamDesc.h"

#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Meridane::WrapperLib;
using Steinberg::Vst::ParameterInfo;
using TarnixTest::LogCapture;

namespace {

ParameterDescriptor Named(const std::string& name)
{
    ParameterDescriptor descriptor;
    descriptor.mName = name;
    return descriptor;
}

}  // namespace

TEST(InstrumentParamDesc, LookupsByNameAndIndex)
{
    InstrumentParamDesc instrument;
    instrument.AddVstDescriptor(Named("Cutoff"), false);
    instrument.AddVstDescriptor(Named("Dup"), false);
    instrument.AddInternalDescriptor(Named("KeyboardNote1"));
    instrument.AddInternalDescriptor(Named("Dup"));
    // Added after the internal descriptors but still VST index 2, because each list counts on its
    // own.
    instrument.AddVstDescriptor(Named("Resonance"), false);

    EXPECT_EQ(instrument.GetNbVstParams(), 3u);
    EXPECT_EQ(instrument.GetNbInternalParams(), 2u);

    struct Row
    {
        const char* name;
        bool found;
        uint32_t index;
    };
    // Names are matched with case, so "cutoff" is not found. The second "Dup" went into the
    // internal list, which shows that one name table serves both lists.
    const Row rows[] = {
        {"Cutoff", true, 0},        {"Resonance", true, 2}, {"KeyboardNote1", true, 0x80000000u},
        {"Dup", true, 0x80000001u},  // the later descriptor of a name wins
        {"cutoff", false, 0},       {"", false, 0},
    };
    for (const Row& row : rows)
    {
        uint32_t index = 12345;
        EXPECT_EQ(instrument.GetParamIndexByName(row.name, index), row.found) << row.name;
        if (row.found)
        {
            EXPECT_EQ(index, row.index) << row.name;
        }
    }
    // The VST "Dup" can no longer be found by name but is still there by index.
    EXPECT_EQ(instrument.GetDescriptor(1).mName, "Dup");
    EXPECT_EQ(instrument.GetDescriptor(0x80000001u).mName, "Dup");
    EXPECT_EQ(instrument.GetDescriptor(0x80000000u).mName, "KeyboardNote1");
}

TEST(InstrumentParamDesc, OutOfRangeDescriptorsAreEmptyAndLogged)
{
    InstrumentParamDesc instrument;
    instrument.AddVstDescriptor(Named("Cutoff"), false);

    struct Row
    {
        uint32_t index;
        const char* message;
        const char* watched;
    };
    // The internal message reports the position without bit 31, so 0x80000000 appears as 0. With
    // one VST descriptor, index 1 is the first one out of range.
    const Row rows[] = {
        {0x80000000u, "out of range internal param idx ", "param_idx = 0"},
        {1, "out of range vst param id ", "inId = 1"},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        EXPECT_TRUE(instrument.GetDescriptor(row.index).mName.empty());
        EXPECT_TRUE(log.Contains(row.message)) << log.Text();
        EXPECT_TRUE(log.Contains(row.watched)) << log.Text();
        EXPECT_TRUE(log.Contains("Meridane::WrapperLib::InstrumentParamDesc::GetDescriptor"))
            << log.Text();
    }
}

TEST(InstrumentParamDesc, EngineBinding)
{
    InstrumentParamDesc instrument;
    instrument.AddVstDescriptor(Named("Cutoff"), false);
    instrument.AddVstDescriptor(Named("Resonance"), false);
    instrument.AddInternalDescriptor(Named("Wave"));

    EXPECT_TRUE(instrument.SetDescriptorPlugInsBinding(0, 100));
    EXPECT_TRUE(instrument.SetDescriptorPlugInsBinding(0x80000000u, 200));
    EXPECT_TRUE(instrument.SetDescriptorPlugInsBinding(1, 100));  // rebinding: later wins
    // Descriptor 0 keeps engine id 100 even though the reverse lookup for 100 now leads to
    // descriptor 1; rebinding does not clean up the earlier descriptor.
    EXPECT_EQ(instrument.GetDescriptor(0).mEngineParamId, 100);
    EXPECT_EQ(instrument.GetDescriptor(0x80000000u).mEngineParamId, 200);

    struct Row
    {
        uint32_t engineId;
        bool found;
        uint32_t index;
    };
    for (const Row& row : {Row{100, true, 1}, Row{200, true, 0x80000000u}, Row{300, false, 0}})
    {
        uint32_t index = 0;
        EXPECT_EQ(instrument.GetParamIdFromEngineId(row.engineId, index), row.found);
        if (row.found)
        {
            EXPECT_EQ(index, row.index);
        }
    }

    LogCapture log;
    // Two VST descriptors make index 2 the first bad one, and a single internal one makes
    // 0x80000001 the first bad one.
    EXPECT_FALSE(instrument.SetDescriptorPlugInsBinding(2, 300));
    EXPECT_FALSE(instrument.SetDescriptorPlugInsBinding(0x80000001u, 300));
    EXPECT_TRUE(log.Contains("out of range vst param index ")) << log.Text();
    EXPECT_TRUE(log.Contains("out of range internal param index ")) << log.Text();
    uint32_t index = 0;
    // A refused binding must not leave 300 behind in the reverse lookup.
    EXPECT_FALSE(instrument.GetParamIdFromEngineId(300, index));
}

TEST(InstrumentParamDesc, ReservedMidiControllers)
{
    InstrumentParamDesc instrument;
    instrument.AddVstDescriptor(Named("Cutoff"), false);
    instrument.AddVstDescriptor(Named("VST3_PitchBend"), false);
    instrument.SetVstReservedParam("VST3_PitchBend", 129);
    instrument.SetVstReservedParam("VST3_CtrlModWheel", 1);  // no such parameter

    uint32_t position = 0;
    // 0 means found and 1 not found; the position comes back through the second argument.
    EXPECT_EQ(instrument.GetVstReservedParam(129, position), 0);
    EXPECT_EQ(position, 1u);
    // Reserving a parameter takes away its automation flag and its MIDI assignability, while
    // "Cutoff" keeps kCanAutomate.
    EXPECT_EQ(instrument.GetDescriptor(1).mVstFlags, ParameterInfo::kNoFlags);
    EXPECT_FALSE(instrument.GetDescriptor(1).mMidiAssignable);
    EXPECT_EQ(instrument.GetDescriptor(0).mVstFlags, ParameterInfo::kCanAutomate);

    // The log configuration has to be in place before the lookup whose message is checked.
    TarnixTest::ScopedLogConfig config("midi info\n");
    LogCapture log;
    // Controller 1 was reserved under a name that no descriptor has, so that earlier call
    // registered nothing.
    EXPECT_EQ(instrument.GetVstReservedParam(1, position), 1);
    EXPECT_TRUE(
        log.Contains("BaseController::getMidiControllerAssignment : VST reserved not "
                     "defined in parameter for steinberg id1"))
        << log.Text();
}

TEST(InstrumentParamDesc, MidiCCHelperRange)
{
    InstrumentParamDesc instrument;
    EXPECT_EQ(instrument.GetMIDICCHelperVstIndex(1), -1);
    // Without helper parameters this getter throws, whereas the lookup by number above answers -1.
    EXPECT_THROW(instrument.GetFirstMIDICCHelperVstIndex(), std::logic_error);

    instrument.AddVstDescriptor(Named("Cutoff"), false);
    instrument.AddVstDescriptor(Named("VST_ProgramChange"), false);
    instrument.AddVstDescriptor(Named("CC_0_0"), true);
    instrument.AddVstDescriptor(Named("CC_0_1"), true);
    // The first descriptor added with true sits at position 2, and that fixes the start of the
    // helper range.
    EXPECT_EQ(instrument.GetFirstMIDICCHelperVstIndex(), 2u);

    struct Row
    {
        uint32_t n;
        int32_t position;
    };
    // Helpers count from 1, so the position is first + n - 1: with first = 2, n = 2080 gives 2081.
    // It is pure arithmetic: only two helpers were added here, and n = 0 yields 1, the position
    // just before the range.
    for (const Row& row : {Row{0, 1}, Row{1, 2}, Row{2, 3}, Row{2080, 2081}})
        EXPECT_EQ(instrument.GetMIDICCHelperVstIndex(row.n), row.position) << row.n;

    struct RangeRow
    {
        uint32_t first;
        uint32_t position;
        bool helper;
    };
    // The range holds 2080 positions, from 2 to 2 + 2079 = 2081. The last two rows guard against
    // wraparound: in 32 bits, 5 - 0xFFFFFFFF is 6, so a bare unsigned subtraction would wrongly
    // count position 5 as a helper.
    const RangeRow ranges[] = {
        {2, 1, false},
        {2, 2, true},
        {2, 2081, true},
        {2, 2082, false},
        {0xFFFFFFFFu, 0xFFFFFFFFu, true},
        {0xFFFFFFFFu, 5, false},
    };
    for (const RangeRow& row : ranges)
        EXPECT_EQ(IsMIDICCHelperIndex(row.first, row.position), row.helper)
            << row.first << " " << row.position;
}

TEST(InstrumentParamDesc, Versions)
{
    InstrumentParamDesc instrument;
    // Before any version is set, all three bytes read 0xFF.
    EXPECT_EQ(instrument.GetVersion(), 0xFFFFFFu);
    instrument.SetVersion(1, 2, 3);
    EXPECT_EQ(instrument.GetVersion(), 0x010203u);
    uint8_t major = 0, minor = 0, patch = 0;
    instrument.GetVersion(major, minor, patch);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(patch, 3);
    // Each part is cut to its low byte before packing: 0x101 becomes 01, 0x2FF becomes FF and 3
    // becomes 03. An oversized part therefore cannot spill into its neighbour.
    EXPECT_EQ(MakeVersionNumber(0x101, 0x2FF, 0x3), 0x01FF03u);

    EXPECT_EQ(instrument.GetInstrumentVersionGenerated(), "");
    instrument.SetInstrumentVersionGenerated("2.1.0 build 7");
    EXPECT_EQ(instrument.GetInstrumentVersionGenerated(), "2.1.0 build 7");

    instrument.AddVstDescriptor(Named("Cutoff"), false);
    // Clearing acts on descriptors that are already in the table.
    instrument.ClearDescriptorFlags();
    EXPECT_FALSE(instrument.GetDescriptor(0).mMidiAssignable);
}
