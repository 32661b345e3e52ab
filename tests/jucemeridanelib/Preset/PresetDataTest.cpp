// PresetData and PresetDataId as values: equality with its tolerance and log line, merging
// parameters, and the one-line description.

#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::JuceMeridaneLib::PresetDataId;
using TarnixTest::LogCapture;
using TarnixTest::ScopedLogConfig;

namespace {

// Every container holds something, so each row of the equality table can change a single thing in
// an otherwise equal record.
PresetData Base()
{
    PresetData data;
    data.id.name = "Base";
    data.id.pack = "User";
    data.values = {{"Cutoff", 0.5f}, {"Resonance", 0.25f}};
    data.dataParams = {{"Macro", "Wheel"}};
    data.slotChildren = {PresetDataId()};
    data.slotChildLists = {{PresetDataId()}};
    return data;
}

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search goes on one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

// Each row changes one copy and compares it with an untouched one. Only differences between
// parameter values or their names are logged; the other rows must differ silently.
TEST(PresetData, EqualityTableAndItsLogLine)
{
    ScopedLogConfig config("preset info\n");
    struct Row
    {
        const char* what;
        std::function<void(PresetData&)> change;
        bool equal;
        const char* logged;  // the "Preset are different" line, or null for none
    };
    // A difference of 0.000001 is within the tolerance and 0.0001 is not. NaN equals nothing, so
    // it must count as a difference. The changed record is the left operand and therefore comes
    // first in the log line.
    const Row rows[] = {
        {"copy", [](PresetData&) {}, true, nullptr},
        {"value off by 0.000001", [](PresetData& d) { d.values["Cutoff"] += 0.000001f; }, true,
         nullptr},
        {"value off by 0.0001", [](PresetData& d) { d.values["Cutoff"] = 0.5001f; }, false,
         "Preset are different Cutoff : 0.5001 =/= Cutoff : 0.5"},
        {"NaN value",
         [](PresetData& d) { d.values["Cutoff"] = std::numeric_limits<float>::quiet_NaN(); }, false,
         "Preset are different Cutoff : nan =/= Cutoff : 0.5"},
        {"one value more", [](PresetData& d) { d.values["Drive"] = 0.0f; }, false, nullptr},
        {"renamed value",
         [](PresetData& d) {
             // Erasing and adding keeps the number of values equal, so the comparison gets as far
             // as the names. "Reso" sorts into the place of "Resonance", and those two are
             // reported as a pair.
             d.values.erase("Resonance");
             d.values["Reso"] = 0.25f;
         },
         false, "Preset are different Reso : 0.25 =/= Resonance : 0.25"},
        {"identity field", [](PresetData& d) { d.id.flag2 = 1; }, false, nullptr},
        {"characteristics", [](PresetData& d) { d.id.characteristics = {"Dark"}; }, false, nullptr},
        {"data parameter", [](PresetData& d) { d.dataParams["Macro"] = "Wheel "; }, false, nullptr},
        {"slot child", [](PresetData& d) { d.slotChildren[0].favorite = true; }, false, nullptr},
        {"slot list", [](PresetData& d) { d.slotChildLists.emplace_back(); }, false, nullptr},
    };
    const PresetData base = Base();
    for (const Row& row : rows)
    {
        PresetData changed = Base();
        row.change(changed);
        // Created anew for each row, directly before the comparison, so the line count below
        // belongs to this row alone.
        LogCapture log;
        EXPECT_EQ(changed == base, row.equal) << row.what;
        const std::size_t lines = CountOf(log.Text(), "Preset are different ");
        EXPECT_EQ(lines, row.logged ? 1u : 0u) << row.what << "\n" << log.Text();
        if (row.logged)
        {
            EXPECT_TRUE(log.Contains(row.logged)) << row.what << "\n" << log.Text();
        }
    }
}

// The identity and the two slot children of the other record differ from the target's, so the
// final comparison also shows that merging leaves both alone.
TEST(PresetData, MergeParamsReplacesAndAddsOnly)
{
    PresetData target = Base();
    PresetData other;
    other.id.name = "Other";
    other.values = {{"Cutoff", 0.9f}, {"Drive", 0.1f}};
    other.dataParams = {{"Macro", "Aftertouch"}, {"Label", "x"}};
    other.slotChildren = {PresetDataId(), PresetDataId()};
    EXPECT_TRUE(target.MergeParams(other));

    PresetData expected = Base();
    // "Cutoff" is replaced, "Drive" is added and "Resonance", which the other record lacks, keeps
    // its 0.25.
    expected.values = {{"Cutoff", 0.9f}, {"Drive", 0.1f}, {"Resonance", 0.25f}};
    expected.dataParams = {{"Label", "x"}, {"Macro", "Aftertouch"}};
    EXPECT_TRUE(target == expected);
}

TEST(PresetData, OneLineDescription)
{
    PresetData data;
    data.id.name = "Init";
    data.id.soundDesigner = "Ann";
    data.id.pack = "Basics";
    data.id.instrument = 3;
    data.id.type = "Lead";
    // The mode was never set, and its default is shown as Single. Without characteristics the
    // brackets stay, but empty.
    EXPECT_EQ(data.ToString(),
              "p : Init sd : Ann pk : Basics i : Tarnix t : Lead m : Single c : [] (User)");

    // Mode 2 is shown as Multi, and the factory flag changes the word at the end from User to
    // Factory.
    data.id.mode = 2;
    data.id.factory = true;
    // The label stays in the line even without a name, which is why the expected text has two
    // blanks before "t :".
    data.id.instrument = -1;  // outside the table: no name
    data.id.characteristics = {"Dark", "Soft"};
    EXPECT_EQ(data.id.ToString(),
              "p : Init sd : Ann pk : Basics i :  t : Lead m : Multi c : [Dark, Soft] (Factory)");
}
