// Writing the factory content into a resources folder: the bank holds exactly the source's
// presets after every run, a faulty source leaves the previous content as it was, and the MIDI
// configuration names only parameters the product has.
#include "tools/factory-content/FactoryContentWriter.h"

#include "FactoryTestSupport.h"

#include "basictools/CException.h"
#include "basictools/LogTestSupport.h"
#include "basictools/xml/XmlTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::ProductTable;
using TarnixTest::TempFolder;

namespace {

namespace fs = std::filesystem;

// Builds a small pack that the writer accepts, with the presets in the order given. No preset sets
// a value, so a test can add a single fault and know what caused the exception. Only the name Init
// gets the type "Init"; the others become "Bass".
FactoryPackSource SmallPack(const std::vector<std::string>& inNames)
{
    FactoryPackSource pack;
    pack.mPackName = "Small Pack";
    pack.mSoundDesigner = "Designer";
    pack.mPlaylistName = "Factory";
    pack.mMidiConfigName = "Default";
    pack.mMidiAssignments = {{74, 0, "CUT_OFF"}};
    for (const std::string& name : inNames)
    {
        FactoryPresetSource preset;
        preset.mName = name;
        preset.mType = name == kFactoryInitPresetName ? "Init" : "Bass";
        preset.mCharacteristics = {"Simple"};
        preset.mSoundDesigner = "Designer";
        preset.mSourceFile = "small.json";
        pack.mPresets.push_back(preset);
    }
    return pack;
}

// Directory iteration has no fixed order, so the names are sorted before they are compared. A
// missing bank folder throws, which fails the test.
std::vector<std::string> BankFiles(const std::string& inResources)
{
    std::vector<std::string> names;
    const std::string bank = FactoryPresetsRoot(inResources) + "/Tarnix V3/Factory/Small Pack";
    for (const fs::directory_entry& entry : fs::directory_iterator(bank))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Both runs write into the same folder, so "Deep" can disappear only if the second run removes
// what the first one left.
TEST(FactoryContentWriterTest, APresetTheSourceNoLongerHasDoesNotLinger)
{
    TempFolder resources;
    WriteFactoryContent(SmallPack({"Init", "Deep", "Wide"}), ProductTable(), resources.Path());
    EXPECT_EQ(BankFiles(resources.Path()), (std::vector<std::string>{"Deep", "Init", "Wide"}));

    WriteFactoryContent(SmallPack({"Init", "Wide"}), ProductTable(), resources.Path());
    EXPECT_EQ(BankFiles(resources.Path()), (std::vector<std::string>{"Init", "Wide"}));
    const std::string playlist = resources / kFactoryPlaylistFile;
    std::string buffer;
    Meridane::XmlDocument document;
    const Meridane::XmlNode* root = Meridane::LoadXmlRootNode(playlist, document, buffer);
    ASSERT_NE(root, nullptr);
    int items = 0;
    // The playlist must be replaced as well: two items, where appending to the first run's three
    // would give five.
    for (const Meridane::XmlNode* item = root->first_node("playlist")->first_node("item");
         item != nullptr; item = item->next_sibling("item"))
        ++items;
    EXPECT_EQ(items, 2);
}

TEST(FactoryContentWriterTest, AFaultySourceLeavesThePreviousContentAsItWas)
{
    TempFolder resources;
    WriteFactoryContent(SmallPack({"Init", "Deep"}), ProductTable(), resources.Path());

    FactoryPackSource faulty = SmallPack({"Init", "Other"});
    // The value "2" is the only fault. The second preset is also renamed from "Deep" to "Other",
    // so files written or removed before the exception would show in the bank's listing.
    faulty.mPresets[1].mValues = {{"CUT_OFF", "2"}};
    EXPECT_THROW(WriteFactoryContent(faulty, ProductTable(), resources.Path()),
                 Meridane::CException);
    EXPECT_EQ(BankFiles(resources.Path()), (std::vector<std::string>{"Deep", "Init"}));

    FactoryPackSource unknown = SmallPack({"Init"});
    // The product has no parameter of this name, so the lookup must fail even though controller 74
    // is the one the accepted pack uses.
    unknown.mMidiAssignments = {{74, 0, "BRIGHTNESS"}};
    EXPECT_THROW(WriteFactoryMidiConfig(unknown, ProductTable(), resources / "other.prefmidi.xml"),
                 Meridane::CException);
    // A refused configuration must not leave an empty or partial file behind.
    EXPECT_FALSE(fs::exists(resources / "other.prefmidi.xml"));
    // Internal parameters cannot be learned.
    unknown.mMidiAssignments = {{74, 0, "PresetLoading"}};
    EXPECT_THROW(WriteFactoryMidiConfig(unknown, ProductTable(), resources / "other.prefmidi.xml"),
                 Meridane::CException);
}
