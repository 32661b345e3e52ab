// The shipped factory content: the pack's source obeys its rules, the build generated exactly
// that pack, the factory playlist starts with Init and names every preset, and the default MIDI
// configuration loads and drives the parameters a poly synth player expects.
#include "tools/factory-content/FactoryContentWriter.h"
#include "tools/factory-content/FactoryPresetBuilder.h"

#include "FactoryTestSupport.h"

#include "basictools/LogTestSupport.h"
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/Midi/MidiConfigManager.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "wrapperlib/Constants/ParamNames.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::BuildResourcesFolder;
using TarnixTest::ProductTable;
using TarnixTest::ShippedPack;
using TarnixTest::TempFolder;

namespace {

namespace fs = std::filesystem;

// A floor rather than an exact count, so presets can be added without touching the tests, while a
// pack that shrinks to 47 fails.
constexpr std::size_t kMinimumPackSize = 48;

// A missing attribute and an empty one both give an empty string, so a comparison with the
// expected text fails instead of following a null pointer. Where absence itself is the point, as
// with "factory" below, the tests call first_attribute directly.
std::string Attribute(const Meridane::XmlNode& inNode, const char* inName)
{
    const Meridane::XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? Meridane::AttributeValue(*attribute) : std::string();
}

}  // namespace

// One pass over the pack checks each preset's catalogue fields and counts the types. Init is then
// held to the opposite rule from the others: they may list no value that equals its default, while
// Init's values must all equal theirs.
TEST(FactoryContentTest, ThePackCoversEveryTypeWithCataloguedPresetsThatNameOnlyTheirDifferences)
{
    const FactoryPackSource& pack = ShippedPack();
    // This has to be an ASSERT: front() on an empty pack is undefined, and the code below relies
    // on it.
    ASSERT_GE(pack.mPresets.size(), kMinimumPackSize);
    EXPECT_EQ(pack.mPresets.front().mName, kFactoryInitPresetName);
    std::map<std::string, int> perType;
    for (const FactoryPresetSource& preset : pack.mPresets)
    {
        SCOPED_TRACE(preset.mName);
        ++perType[preset.mType];
        EXPECT_FALSE(preset.mSoundDesigner.empty());
        EXPECT_FALSE(preset.mComment.empty());
        EXPECT_FALSE(preset.mCharacteristics.empty());
        // Init is recognised by its address, which works only because the loop takes references.
        // With a copy per step the test would never match, and Init would be held to the rule for
        // the other presets.
        if (&preset != &pack.mPresets.front())
        {
            // Comparing with an empty list, rather than testing empty(), makes a failure print the
            // names of the redundant values.
            EXPECT_EQ(ListValuesAtDefault(preset, ProductTable()), std::vector<std::string>());
        }
    }
    // The defaults are made of Init: every value it sets is the description's default (the
    // contents description follows the source).
    const FactoryPresetSource& init = pack.mPresets.front();
    std::vector<std::string> initNames;
    for (const FactoryValue& value : init.mValues)
        initNames.push_back(value.mParam);
    EXPECT_FALSE(initNames.empty());
    // The result must repeat the whole name list in the source's order. If Init set A and B and
    // only A came back, B would differ from its default.
    EXPECT_EQ(ListValuesAtDefault(init, ProductTable()), initNames);
    // operator[] adds a zero count for a type that no preset has, so a missing type fails as 0 >
    // 0.
    for (const std::string& type : kFactoryPresetTypes)
        EXPECT_GT(perType[type], 0) << "no factory preset of type " << type;
    EXPECT_EQ(perType[kFactoryInitPresetName], 1);
}

// Compares in both directions: each source preset is built again in memory and must equal its
// file, then the files on disk must be just the expected ones. After the source changes, the
// content has to be generated again before this passes.
TEST(FactoryContentTest, TheBuildGeneratedExactlyTheSourcePack)
{
    const FactoryPackSource& pack = ShippedPack();
    const std::string root = FactoryPresetsRoot(BuildResourcesFolder());
    std::set<std::string> expected;
    for (const FactoryPresetSource& source : pack.mPresets)
    {
        SCOPED_TRACE(source.mName);
        const PresetData built = BuildFactoryPreset(source, pack, ProductTable());
        const std::string path = FactoryPresetFilePath(root, built.id);
        // The sets compare paths as text, so both sides are normalised; otherwise "a//b" and "a/b"
        // would count as two files.
        expected.insert(fs::path(path).lexically_normal().string());
        PresetData read;
        ASSERT_TRUE(PresetData::ReadPresetFile(path, read, true)) << path;
        EXPECT_TRUE(read == built) << "stale or damaged: " << path;
    }
    // Nothing else lies in the factory tree: no preset that the source no longer has.
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    {
        if (entry.is_regular_file())
            found.insert(entry.path().lexically_normal().string());
    }
    EXPECT_EQ(found, expected);
}

TEST(FactoryContentTest, TheFactoryPlaylistStartsWithInitAndListsThePackInOrder)
{
    const FactoryPackSource& pack = ShippedPack();
    Meridane::XmlDocument document;
    std::string buffer;
    // The nodes used below are reached through this document, so document and buffer are declared
    // in the test's own scope and outlive them.
    const Meridane::XmlNode* root =
        Meridane::LoadXmlRootNode(BuildResourcesFolder() + "/" + kFactoryPlaylistFile, document,
                                  buffer);
    ASSERT_NE(root, nullptr);
    const Meridane::XmlNode* playlist = root->first_node("playlist");
    ASSERT_NE(playlist, nullptr);
    EXPECT_EQ(playlist->next_sibling("playlist"), nullptr);
    EXPECT_EQ(Attribute(*playlist, "idx"), "0");
    EXPECT_EQ(Attribute(*playlist, "name"), pack.mPlaylistName);
    // The playlist code marks a seeded playlist as factory itself; a second attribute would
    // make the seeded copy unreadable.
    EXPECT_EQ(playlist->first_attribute("factory"), nullptr);

    std::vector<const Meridane::XmlNode*> items;
    for (const Meridane::XmlNode* item = playlist->first_node("item"); item != nullptr;
         item = item->next_sibling("item"))
        items.push_back(item);
    // The loop below uses one index for both lists, so with more items than presets it would read
    // past the end of the pack. Hence ASSERT.
    ASSERT_EQ(items.size(), pack.mPresets.size());
    ASSERT_LE(items.size(), kMaxPlaylistItems);
    const std::string presetsRoot = FactoryPresetsRoot(BuildResourcesFolder());
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const PresetData built = BuildFactoryPreset(pack.mPresets[i], pack, ProductTable());
        const std::string path = Attribute(*items[i], "path");
        // The indices count from 0 without gaps, in pack order: the third item must carry "2".
        EXPECT_EQ(Attribute(*items[i], "idx"), std::to_string(i));
        EXPECT_EQ(path, FactoryPlaylistItemPath(built.id));
        // Relative to a presets root, the item names the generated file.
        EXPECT_TRUE(fs::is_regular_file(presetsRoot + path)) << path;
    }
    // Spelled out on purpose. The paths above are computed with FactoryPlaylistItemPath, so a
    // change in that function could alter the playlist and the expectation together; this literal
    // would still notice.
    EXPECT_EQ(Attribute(*items[0], "path"), "/Tarnix V3/Factory/" + pack.mPackName + "/Init");
}

// On first use the playlist code copies the factory file for the user, marking each playlist
// with factory="1" by inserting the attribute after "<playlist"; the copy must read back.
TEST(FactoryContentTest, TheUsersSeededCopyOfThePlaylistReadsAsAFactoryPlaylist)
{
    std::ifstream file(BuildResourcesFolder() + "/" + kFactoryPlaylistFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The search matches any tag that begins with these characters, so an element called
    // "playlists" would be changed too. The count of exactly one below rules that out.
    const std::string element = "<playlist";
    std::size_t at = 0;
    int replaced = 0;
    while ((at = text.find(element, at)) != std::string::npos)
    {
        text.insert(at + element.size(), " factory=\"1\"");
        // Continues after the matched text so that the same tag is not found again. A match at 10
        // puts the attribute at 19, and the search resumes there.
        at += element.size();
        ++replaced;
    }
    EXPECT_EQ(replaced, 1);

    TempFolder folder;
    const std::string seeded = folder / "plugin.playlist.xml";
    TarnixTest::WriteFile(seeded, text);
    Meridane::XmlDocument document;
    std::string buffer;
    const Meridane::XmlNode* root = Meridane::LoadXmlRootNode(seeded, document, buffer);
    ASSERT_NE(root, nullptr);
    const Meridane::XmlNode* playlist = root->first_node("playlist");
    ASSERT_NE(playlist, nullptr);
    EXPECT_TRUE(Meridane::GetBoolAttribute(playlist->first_attribute("factory"), "playlist"));
    EXPECT_EQ(Attribute(*playlist->first_node("item"), "path"),
              "/Tarnix V3/Factory/" + ShippedPack().mPackName + "/Init");
}

TEST(FactoryContentTest, TheDefaultMidiConfigurationAssignsTheSoundControllers)
{
    const std::string path = BuildResourcesFolder() + "/" + kFactoryMidiConfigFile;
    MidiConfigManager manager;
    ASSERT_TRUE(manager.LoadMIDIConfigsFromFile(path));
    EXPECT_EQ(manager.GetCurrentConfigName(), ShippedPack().mMidiConfigName);

    // Among the standard MIDI sound controllers 74 is brightness, 71 resonance, 73 attack time and
    // 72 release time. The names are keys looked up in the product's table, so they must match it
    // exactly.
    const std::map<int, std::string> expected = {{74, "CUT_OFF"},
                                                 {71, "EMPHASIS"},
                                                 {73, "TEMPS_ATTAQUE_VCA"},
                                                 {72, "TEMPS_DECAY_VCA"}};
    for (const auto& [controller, name] : expected)
    {
        SCOPED_TRACE(name);
        // The outputs start at values the checks below reject, such as -1 for min and true for
        // relative, so a call that leaves them untouched cannot pass.
        int paramId = -1;
        float min = -1.0f;
        float max = -1.0f;
        bool relative = true;
        int takeover = -1;
        manager.GetControllerAssignment(controller, 0, paramId, min, max, relative, takeover,
                                        false);
        const FactoryParamTable::Param* param = ProductTable().Find(name);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(paramId, static_cast<int>(param->mId));
        EXPECT_FALSE(param->mIsInternal);
        EXPECT_EQ(min, 0.0f);
        EXPECT_EQ(max, 1.0f);
        EXPECT_FALSE(relative);
        EXPECT_EQ(takeover, kTakeoverNone);
    }
}

// The modulation wheel, expression and sustain pedals reach their own parameters through the
// host's reserved controllers, which the plug-in answers before any learned assignment; the
// default configuration leaves those controllers to them.
TEST(FactoryContentTest, WheelExpressionAndSustainTakeTheReservedRoute)
{
    // The returned table is not used; the call is here for its side effect, ahead of the read from
    // the description array singleton.
    ProductTable();
    const auto& instrument =
        Meridane::CSingleton<Meridane::WrapperLib::InstrumentParamDescArray>::GetInstance()->At(0);
    MidiConfigManager manager;
    ASSERT_TRUE(
        manager.LoadMIDIConfigsFromFile(BuildResourcesFolder() + "/" + kFactoryMidiConfigFile));
    // In the MIDI standard 1 is the modulation wheel, 11 expression and 64 the sustain pedal.
    const std::map<int, std::string> reserved = {{1, "VST3_CtrlModWheel"},
                                                 {11, "VST3_CtrlExpression"},
                                                 {64, "VST3_CtrlSustainOnOff"}};
    for (const auto& [controller, name] : reserved)
    {
        SCOPED_TRACE(name);
        uint32_t position = 0;
        // 0 means the controller was found. Without the ASSERT a failed lookup could leave
        // position at 0, and the next line would check an unrelated descriptor.
        ASSERT_EQ(instrument.GetVstReservedParam(controller, position), 0);
        EXPECT_EQ(instrument.GetDescriptor(position).mName, name);
        // Starts at 0, not at -1 as in the previous test, because here -1 is the expected answer
        // for an unassigned controller and has to come from the manager.
        int paramId = 0;
        float min = 0.0f;
        float max = 0.0f;
        bool relative = false;
        int takeover = 0;
        manager.GetControllerAssignment(controller, 0, paramId, min, max, relative, takeover,
                                        false);
        EXPECT_EQ(paramId, -1);
    }
}
