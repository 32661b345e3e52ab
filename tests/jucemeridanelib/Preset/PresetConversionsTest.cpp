// Single and multi-slot conversions: into and out of a preset-player slot, part relabelling,
// slot removal, instruments on slots, name prefixes and suffixes, and the refusals that must
// leave the preset untouched.

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::LogCapture;
using TarnixTest::ScopedLogConfig;

namespace {

// An int, so that it compares directly with the results of GetInstrumentOnSlot and with the
// instrument field.
constexpr int kPlayer = static_cast<int>(kPresetPlayerInstrument);

// Has values, a data parameter and a child, so a round trip through a slot can show that each of
// them comes back.
PresetData Single()
{
    PresetData preset;
    preset.id.name = "Lead";
    preset.id.pack = "Mono";
    preset.id.type = "Lead";
    preset.id.instrument = static_cast<int32_t>(kTarnixInstrument);
    preset.values = {{"Cutoff", 0.5f}, {"Wave", 0.25f}};
    preset.dataParams = {{"Arp", "up"}};
    PresetDataId part;
    part.name = "Part";
    preset.slotChildren = {part};
    preset.slotChildLists = {{}};
    return preset;
}

// A two-slot preset-player multi with values in both slots.
PresetData Multi()
{
    PresetData multi = Single();
    // The single goes into slot 2 of 2, and slot 1 is then filled by hand. EXPECT is used because
    // ASSERT works only in functions that return void.
    EXPECT_TRUE(multi.ConvertPresetToCorvaleSlot(2, 2));
    multi.slotChildren[0].name = "Pad";
    multi.slotChildren[0].instrument = 2;
    multi.values["_Slot1_Cutoff"] = 0.1f;
    multi.dataParams["_Slot1_Arp"] = "down";
    return multi;
}

// Lets a braced list be used inside EXPECT_EQ. Commas within bare braces would split the macro
// arguments, while those within a call's parentheses do not.
std::map<std::string, float> Values(
    std::initializer_list<std::pair<const std::string, float>> values)
{
    return std::map<std::string, float>(values);
}

}  // namespace

// Going in, each parameter gets the prefix of its slot, the identity becomes the slot's child and
// the old children become the slot's list. Coming back reverses all three steps.
TEST(PresetConversions, ASingleGoesIntoAPlayerSlotAndComesBack)
{
    const PresetData single = Single();
    PresetData multi = single;
    ASSERT_TRUE(multi.ConvertPresetToCorvaleSlot(2, 2));
    EXPECT_EQ(multi.values, Values({{"_Slot2_Cutoff", 0.5f}, {"_Slot2_Wave", 0.25f}}));
    EXPECT_EQ(multi.dataParams, (std::map<std::string, std::string>{{"_Slot2_Arp", "up"}}));
    EXPECT_EQ(multi.id.instrument, kPlayer);
    EXPECT_EQ(multi.id.mode, 2);
    EXPECT_EQ(multi.id.name, "Lead");
    ASSERT_EQ(multi.slotChildren.size(), 2u);
    // Slots count from 1 and the vectors from 0, so slot 2 is index 1, and the unused slot 1 holds
    // a default identity.
    EXPECT_EQ(multi.slotChildren[0], PresetDataId());
    EXPECT_EQ(multi.slotChildren[1], single.id);
    ASSERT_EQ(multi.slotChildLists.size(), 2u);
    EXPECT_TRUE(multi.slotChildLists[0].empty());
    EXPECT_EQ(multi.slotChildLists[1], single.slotChildren);

    // A value in the other slot shows that only the chosen slot is taken over. If it were kept,
    // the comparison with the single would fail.
    multi.values["_Slot1_Cutoff"] = 0.1f;
    ASSERT_TRUE(multi.ConvertCorvaleSlotToPluginSingle(2));
    EXPECT_EQ(multi, single);  // identity, values and children restored; slot 1 dropped
}

TEST(PresetConversions, PlayerSingleConvertsFromSlotOneOnly)
{
    PresetData playerSingle = Multi();
    playerSingle.id.mode = PresetDataId::kModeSingle;
    PresetData copy = playerSingle;
    EXPECT_FALSE(copy.ConvertCorvaleSlotToPluginSingle(2));
    // The same copy is converted next, which works only because the refusal changed nothing.
    EXPECT_EQ(copy, playerSingle);
    ASSERT_TRUE(copy.ConvertCorvaleSlotToPluginSingle(1));
    EXPECT_EQ(copy.id.name, "Pad");
    EXPECT_EQ(copy.values, Values({{"Cutoff", 0.1f}}));
    EXPECT_EQ(copy.dataParams.at("Arp"), "down");
}

TEST(PresetConversions, PartsAreRelabelled)
{
    PresetData preset;
    preset.id.instrument = 13;
    preset.values = {{"Voice1_Cutoff", 0.5f}, {"Voice2_Cutoff", 0.2f}, {"Master", 1.0f}};
    // Parts count from 0 but their prefixes from 1: part 0 is "Voice1_" and part 1 is "Voice2_".
    // The value 0.5 moves to "Voice2_Cutoff" in place of the old 0.2, and "Master", which belongs
    // to no part, is dropped.
    ASSERT_TRUE(preset.ConvertPresetChildXToChildY(0, 1));
    EXPECT_EQ(preset.values, Values({{"Voice2_Cutoff", 0.5f}}));

    PresetData plain = Single();
    EXPECT_FALSE(plain.ConvertPresetChildXToChildY(0, 1));
    EXPECT_EQ(plain, Single());
}

TEST(PresetConversions, RemovingASlotTakesExactlyItsValues)
{
    PresetData multi = Multi();
    multi.values["_Slot22_Other"] = 0.3f;  // another slot's prefix only begins the same way
    // The closing underscore of "_Slot2_" is what keeps "_Slot22_Other" out of the match.
    ASSERT_TRUE(multi.RemoveSlot(2));
    EXPECT_EQ(multi.values, Values({{"_Slot1_Cutoff", 0.1f}, {"_Slot22_Other", 0.3f}}));
    EXPECT_EQ(multi.dataParams.count("_Slot2_Arp"), 0u);
    // The slot is emptied in place and not erased, so the slots keep their numbers.
    EXPECT_EQ(multi.slotChildren[1], PresetDataId());
    EXPECT_TRUE(multi.slotChildLists[1].empty());
    EXPECT_EQ(multi.slotChildren[0].name, "Pad");

    ScopedLogConfig config("preset info\n");
    LogCapture log;
    PresetData other = Multi();
    EXPECT_FALSE(other.RemoveSlot(3));
    EXPECT_TRUE(log.Contains("Trying to remove slot 3 when preset only has 2 children - "));
}

TEST(PresetConversions, InstrumentsOnSlots)
{
    ScopedLogConfig config("preset info\n");
    LogCapture log;
    const PresetData multi = Multi();
    // Slot 0 stands for the preset itself, 1 and up for its children. A number outside that range
    // gives 0 instead of reading past the vector.
    EXPECT_EQ(multi.GetInstrumentOnSlot(0), kPlayer);
    EXPECT_EQ(multi.GetInstrumentOnSlot(1), 2);
    EXPECT_EQ(multi.GetInstrumentOnSlot(2), static_cast<int>(kTarnixInstrument));
    EXPECT_EQ(multi.GetInstrumentOnSlot(3), 0);
    EXPECT_EQ(multi.GetInstrumentOnSlot(-1), 0);
    EXPECT_TRUE(log.Contains("Cannot get instrument on slot 3 - only 2 slots availables"));

    // For a player preset the answer is 2, the instrument of its first slot, and for any other
    // tested preset its own instrument. A player without children gives 0.
    EXPECT_EQ(multi.GetSingleInstrumentId(), 2);
    EXPECT_EQ(Single().GetSingleInstrumentId(), static_cast<int>(kTarnixInstrument));
    PresetData empty;
    empty.id.instrument = kPlayer;
    EXPECT_EQ(empty.GetSingleInstrumentId(), 0);
}

// Every refusal is logged and leaves the preset exactly as it was, whatever the slot number.
TEST(PresetConversions, RefusalsLeaveThePresetUntouched)
{
    struct Row
    {
        const char* what;
        // A function rather than a preset, so that each row can build a fresh copy to convert and
        // a second one to compare with.
        std::function<PresetData()> make;
        std::function<bool(PresetData&)> convert;
    };
    PresetData shortLists = Multi();
    shortLists.slotChildLists.clear();
    // The slot numbers cover both sides of the valid range: 0 and -1 below it and 3 above the two
    // slots. The non-player rows show that a valid slot number alone is not enough.
    const Row rows[] = {
        {"to slot 0", Single, [](PresetData& p) { return p.ConvertPresetToCorvaleSlot(0, 2); }},
        {"to slot 3", Single, [](PresetData& p) { return p.ConvertPresetToCorvaleSlot(3, 2); }},
        {"to slot -1", Single, [](PresetData& p) { return p.ConvertPresetToCorvaleSlot(-1, 2); }},
        {"single of slot 0", Multi,
         [](PresetData& p) { return p.ConvertCorvaleSlotToPluginSingle(0); }},
        {"single of slot 3", Multi,
         [](PresetData& p) { return p.ConvertCorvaleSlotToPluginSingle(3); }},
        {"single of slot -1", Multi,
         [](PresetData& p) { return p.ConvertCorvaleSlotToPluginSingle(-1); }},
        {"single of a non-player", Single,
         [](PresetData& p) { return p.ConvertCorvaleSlotToPluginSingle(1); }},
        {"same part", Multi, [](PresetData& p) { return p.ConvertPresetChildXToChildY(1, 1); }},
        {"negative part", Multi,
         [](PresetData& p) { return p.ConvertPresetChildXToChildY(-2, 0); }},
        {"remove slot 0", Multi, [](PresetData& p) { return p.RemoveSlot(0); }},
        {"remove slot -1", Multi, [](PresetData& p) { return p.RemoveSlot(-1); }},
        {"remove from a non-player", Single, [](PresetData& p) { return p.RemoveSlot(1); }},
    };
    for (const Row& row : rows)
    {
        PresetData preset = row.make();
        EXPECT_FALSE(row.convert(preset)) << row.what;
        EXPECT_EQ(preset, row.make()) << row.what;
    }

    // A multi whose per-slot lists are missing converts and removes without reading them.
    PresetData converted = shortLists;
    ASSERT_TRUE(converted.ConvertCorvaleSlotToPluginSingle(2));
    // The missing list of slot 2 counts as empty, so the converted single has no children.
    EXPECT_TRUE(converted.slotChildren.empty());
    PresetData removed = shortLists;
    ASSERT_TRUE(removed.RemoveSlot(2));
    // Removing a slot does not create the lists that were missing.
    EXPECT_TRUE(removed.slotChildLists.empty());
}

TEST(PresetConversions, PrefixesAndSuffixes)
{
    EXPECT_EQ(MakeSlotParamPrefix(0), "");
    EXPECT_EQ(MakeSlotParamPrefix(2), "_Slot2_");
    // Each pair gives the instrument row and the prefix of child 3 for it. Rows 3 and 0 have no
    // child prefix.
    const std::pair<int, const char*> prefixes[] = {{1, "_Slot3_"},  {4, "Patch3_"}, {7, "PROG3_"},
                                                    {13, "Voice3_"}, {3, ""},        {0, ""}};
    for (const auto& [row, prefix] : prefixes)
        EXPECT_EQ(MakeChildParamPrefix(3, row), prefix) << row;

    // Only the last underscore counts, so "A_B_3" keeps "A_B". The text behind it must begin with
    // an integer, where a blank, a sign or trailing letters are accepted. 99999999999 is beyond
    // the 32-bit range and therefore stays part of the name.
    const std::pair<const char*, const char*> names[] = {
        {"Pad_12", "Pad"}, {"Pad_x", "Pad_x"}, {"Pad", "Pad"},
        {"Pad_", "Pad_"},  {"A_B_3", "A_B"},   {"Pad_ 7", "Pad"},
        {"Pad_-2", "Pad"}, {"Pad_3rd", "Pad"}, {"Pad_99999999999", "Pad_99999999999"},
        {"_5", ""},
    };
    for (const auto& [name, stripped] : names)
        EXPECT_EQ(StripNumericSuffix(name), stripped) << name;
}
