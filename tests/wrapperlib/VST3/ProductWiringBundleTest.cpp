// The product's bundle with its preset browser wired, as a host runs it: the host lends its
// run loop and turns it, nothing else helps. A library of two folders of 57 presets is indexed
// whole; a hardware browse control loads the browsed preset into the processor a second after
// the last step; a preset file added while an instance runs reaches its library through the
// next instance's update.
//
// The bundle is a copy of the product's in a temporary folder, with what the product does not
// ship: a hardware browse control ("Select Preset Timeout") in the description and MIDI
// controller 20 learned to it. Every test has its own data folder.
#include "HostedPlugin.h"
#include "Vst3Bundle.h"
#include "basictools/LogTestSupport.h"

#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/PresetBrowser/Database/Database.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;
using Meridane::JuceMeridaneLib::PresetData;
using namespace std::chrono_literals;

namespace {

const std::string kBundle = TARNIX_PRODUCT_BUNDLE;
constexpr int kBrowseController = 20;
constexpr int kBlock = 256;

// The product's bundle copied with the additions above: the library is copied (the loader keys
// a loaded library by its file), the resources are links to the product's, except the two
// files the copy changes (written as files of its own, never through a link).
class WiredBundleCopy
{
public:
    WiredBundleCopy()
    {
        const fs::path source = fs::path(kBundle) / "Contents";
        const fs::path contents = fs::path(mFolder.Path()) / "Tarnix3.vst3/Contents";
        fs::create_directories(contents / "x86_64-linux");
        fs::copy_file(source / "x86_64-linux/Tarnix3.so", contents / "x86_64-linux/Tarnix3.so");
        const fs::path resources = contents / "Resources";
        fs::create_directories(resources);
        for (const auto& entry : fs::directory_iterator(source / "Resources"))
        {
            const std::string name = entry.path().filename().string();
            if (name != "Tarnix3.xml" && name != "plugin.prefmidi.xml")
                fs::create_symlink(entry.path(), resources / name);
        }
        std::string description = ReadFile((source / "Resources/Tarnix3.xml").string());
        // The new control follows the last internal parameter (a block takes nbblock ids).
        const std::size_t begin = description.find("<internal>");
        const std::size_t end = description.find("</internal>");
        int index = 0;
        for (std::size_t at = description.find('<', begin); at < end;
             at = description.find('<', at + 1))
        {
            const std::string tag = description.substr(at, description.find('>', at) - at);
            const std::size_t id = tag.find(" paramid=\"");
            const std::size_t count = tag.find(" nbblock=\"");
            if (id == std::string::npos || tag.rfind("<param name=\"\"", 0) == 0)
                continue;
            index =
                std::max(index,
                         std::stoi(tag.substr(id + 10)) +
                             (count != std::string::npos ? std::stoi(tag.substr(count + 10)) : 1));
        }
        description.insert(end, "  <param paramid=\"" + std::to_string(index) +
                                    "\" name=\"Select Preset Timeout\" display_name=\"Select "
                                    "Preset Timeout\" processor_instance=\"Tarnix\" "
                                    "processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" "
                                    "defaultvalnorm=\"0.503937\" notsetmodified=\"1\" "
                                    "savedinpreset=\"0\" transmittedtoprocessor=\"0\"/>\n  ");
        WriteFile((resources / "Tarnix3.xml").string(), description);

        std::string midi = ReadFile((source / "Resources/plugin.prefmidi.xml").string());
        const auto internalId = static_cast<int32_t>(0x80000000u + static_cast<uint32_t>(index));
        midi.insert(midi.find("</midiconfig>"),
                    "\t<assignment controller=\"" + std::to_string(kBrowseController) +
                        "\" channel=\"0\" paramid=\"" + std::to_string(internalId) +
                        "\" min=\"0.000000\" max=\"1.000000\" isrelative=\"0\" "
                        "takeover=\"none\"/>\n\t");
        WriteFile((resources / "plugin.prefmidi.xml").string(), midi);
    }

    std::string Path() const { return mFolder / "Tarnix3.vst3"; }

private:
    TempFolder mFolder;
};

// One instance of the bundle: processor and controller, processing, the host's run loop.
class Instance
{
public:
    Instance(Vst3Bundle& bundle, const PClassInfo2& processorClass)
    {
        std::string error;
        EXPECT_TRUE(mPlugin.Create(bundle.GetFactory(), processorClass.cid, error)) << error;
        EXPECT_EQ(mPlugin.Setup(48000.0, kBlock), kResultOk);
        EXPECT_EQ(mPlugin.SetActive(true), kResultOk);
        EXPECT_EQ(mPlugin.SetProcessing(true), kResultOk);
    }
    ~Instance()
    {
        mPlugin.SetProcessing(false);
        mPlugin.SetActive(false);
        mPlugin.Destroy();
    }

    // A move of the learned controller, as the host tells the controller of it.
    void MoveBrowseControl(int inValue)
    {
        FUnknownPtr<IMidiMapping> mapping(mPlugin.GetController());
        ParamID helper = 0;
        ASSERT_TRUE(mapping);
        ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, kBrowseController, helper), kResultOk);
        EXPECT_EQ(mPlugin.GetController()->setParamNormalized(helper, inValue / 127.0), kResultOk);
    }
    // One block carrying every edit the controller performed since the last one, as a host
    // passes them to the processor.
    void ForwardEdits()
    {
        std::vector<HostedPlugin::ParameterChange> changes;
        // A copy: the controller records its edits on its message thread.
        const auto edits = mPlugin.GetComponentHandler().Edits();
        for (; mForwarded < edits.size(); ++mForwarded)
            if (edits[mForwarded].mKind == 'p')
                changes.push_back({edits[mForwarded].mId, 0, edits[mForwarded].mValue});
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        EXPECT_EQ(mPlugin.Process(kBlock, outputs, {}, changes), kResultOk);
    }
    // The host restores the instance's state, as it does when it opens a project.
    void RestoreState()
    {
        std::vector<char> component;
        std::vector<char> controller;
        ASSERT_TRUE(mPlugin.GetComponentState(component));
        ASSERT_TRUE(mPlugin.GetControllerState(controller));
        ASSERT_TRUE(mPlugin.SetComponentState(component));
        ASSERT_TRUE(mPlugin.SetControllerState(controller));
    }
    // The values the processor's state holds.
    std::map<std::string, float> ProcessorValues()
    {
        std::vector<char> state;
        EXPECT_TRUE(mPlugin.GetComponentState(state));
        std::istringstream stream(std::string(state.begin(), state.end()));
        PresetData preset;
        PresetData::LoadFromStream(preset, stream);
        return preset.values;
    }
    HeadlessRunLoop& Loop() { return mPlugin.GetRunLoop(); }

private:
    HostedPlugin mPlugin;
    std::size_t mForwarded = 0;
};

class ProductWiringBundleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sCopy = std::make_unique<WiredBundleCopy>(); }
    static void TearDownTestSuite() { sCopy.reset(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(mBundle.Load(sCopy->Path(), error)) << error;
        ASSERT_TRUE(mBundle.FindClass("Audio Module Class", mProcessorClass));
    }
    void TearDown() override
    {
        mInstances.clear();
        std::string error;
        EXPECT_TRUE(mBundle.Unload(error)) << error;
    }

    Instance& Start()
    {
        mInstances.push_back(std::make_unique<Instance>(mBundle, mProcessorClass));
        return *mInstances.back();
    }
    // Turns every instance's run loop (only the one that drives JUCE holds its descriptors)
    // until `done` or the timeout.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            for (auto& instance : mInstances)
                instance->Loop().RunFor(5ms);
        }
        return true;
    }
    // Turns the run loops for several of the browsers' 200 ms polling periods: a refresh or
    // another instance's change is taken in by then even on a loaded machine, where JUCE's
    // timer messages come late.
    void Settle()
    {
        RunUntil([] { return false; }, 1500ms);
    }
    std::string Library(const std::string& inSql)
    {
        Meridane::JuceMeridaneLib::Database database(mPresets + "/db.db3", 1000);
        std::string value;
        database.ExecuteForValue(inSql, value);
        return value;
    }
    bool Indexed(std::size_t inCount)
    {
        return Library("SELECT value FROM Status WHERE name = 'DBUpdate'") == "0" &&
               Library("SELECT COUNT(*) FROM Preset_Id") == std::to_string(inCount);
    }
    // Writes a user preset: Init's sound with its own cutoff and emphasis.
    void WriteUserPreset(const std::string& inFolder, const std::string& inName, float inCutoff)
    {
        PresetData preset = mInit;
        preset.id.name = inName;
        preset.id.pack = "Imported";
        preset.id.factory = false;
        preset.id.favorite = false;
        preset.values["CUT_OFF"] = inCutoff;
        preset.values["EMPHASIS"] = 1.0f - inCutoff;
        const std::string path = mPresets + "/" + inFolder + "/User/Imported/" + inName;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        PresetData::SaveToStream(file, preset);
        mWritten[path] = preset.values;
    }
    // The names of the factory and user preset files whose every value the processor holds
    // (values it does not have are not compared).
    std::vector<std::string> PresetsInProcessor(Instance& inInstance)
    {
        const std::map<std::string, float> values = inInstance.ProcessorValues();
        std::vector<std::string> held;
        if (values.empty())
            return held;
        for (const auto& entry : fs::recursive_directory_iterator(mPresets))
        {
            const std::string bank = entry.path().parent_path().parent_path().filename().string();
            PresetData preset;
            if (!entry.is_regular_file() || (bank != "Factory" && bank != "User") ||
                !PresetData::ReadPresetFile(entry.path().string(), preset, false) ||
                preset.values.empty())
                continue;
            bool same = true;
            for (const auto& [name, value] : preset.values)
            {
                const auto found = values.find(name);
                if (found != values.end() && std::fabs(found->second - value) > 1e-5f)
                    same = false;
            }
            if (same)
                held.push_back(preset.id.name);
        }
        return held;
    }

    // The name of the preset file whose values the processor holds, or "" when none or several.
    std::string PresetInProcessor(Instance& inInstance)
    {
        const std::vector<std::string> held = PresetsInProcessor(inInstance);
        return held.size() == 1 ? held.front() : std::string();
    }

    // True when the processor holds every value of a preset file named `inName` (one of the
    // factory's or the user's).
    bool HoldsPreset(Instance& inInstance, const std::string& inName)
    {
        const std::vector<std::string> held = PresetsInProcessor(inInstance);
        return std::find(held.begin(), held.end(), inName) != held.end();
    }
    // What a failure shows: the processor's values that differ from each preset named `inName`
    // in the library's folders.
    std::string DifferencesFrom(Instance& inInstance, const std::string& inName)
    {
        const std::map<std::string, float> values = inInstance.ProcessorValues();
        std::ostringstream text;
        text << "(the processor's state holds " << values.size() << " values)\n";
        for (const auto& entry : fs::recursive_directory_iterator(mPresets))
        {
            PresetData preset;
            if (!entry.is_regular_file() ||
                !PresetData::ReadPresetFile(entry.path().string(), preset, false) ||
                preset.id.name != inName)
                continue;
            text << entry.path().string() << ":";
            for (const auto& [name, value] : preset.values)
            {
                const auto held = values.find(name);
                if (held != values.end() && std::fabs(held->second - value) > 1e-5f)
                    text << ' ' << name << '=' << held->second << " (" << value << ')';
            }
            text << '\n';
        }
        return text.str();
    }

    TempFolder mData;
    ScopedEnv mDataDir{"TARNIX_DATA_DIR", mData.Path()};
    ScopedEnv mTestMode{"TARNIX_TEST_MODE", std::string("1")};
    ScopedEnv mPollPeriod{"TARNIX_BROWSER_COUNTER_POLL_MS", std::string("200")};
    std::string mPresets = mData / "Meridane/Presets";
    PresetData mInit;
    std::map<std::string, std::map<std::string, float>> mWritten;
    Vst3Bundle mBundle;
    PClassInfo2 mProcessorClass;
    std::vector<std::unique_ptr<Instance>> mInstances;
    static inline std::unique_ptr<WiredBundleCopy> sCopy;
};

}  // namespace

TEST_F(ProductWiringBundleTest, IndexesItsLibraryAndLoadsBrowsedAndAddedPresetsIntoTheProcessor)
{
    // The factory pack that the bundle installs is one folder of 57 presets; 57 of the user's
    // lie in another.
    ASSERT_TRUE(PresetData::ReadPresetFile(
        kBundle + "/Contents/Resources/presets/Tarnix V3/Factory/Tarnix Factory/Init", mInit,
        false));
    for (int i = 0; i < 57; ++i)
        WriteUserPreset("Imported Library", "Imported " + std::to_string(100 + i),
                        0.2f + 0.01f * static_cast<float>(i));
    Instance& first = Start();
    EXPECT_TRUE(RunUntil([&] { return Indexed(114); }, 20s))
        << Library("SELECT COUNT(*) FROM Preset_Id") << " presets indexed";
    ASSERT_EQ(PresetInProcessor(first), "Init");
    // Started with the playlist's first preset, the browser walks that playlist; a project's
    // state brings it back to the whole library, sorted by name.
    first.RestoreState();
    Settle();

    // One step of the hardware control: a second later another preset is in the processor.
    const std::string next = Library(
        "SELECT name FROM Preset_Id WHERE LOWER(name) > LOWER('Init') ORDER BY LOWER(name) LIMIT "
        "1");
    first.MoveBrowseControl(65);
    const bool loaded = RunUntil(
        [&] {
            first.ForwardEdits();
            return HoldsPreset(first, next);
        },
        20s);
    ASSERT_TRUE(loaded) << "the processor differs from Init and " << next << " at\n"
                        << DifferencesFrom(first, "Init") << DifferencesFrom(first, next);
    const std::string browsed = next;

    // A preset added now sorts first ("0" before every letter); the next instance's update
    // indexes it, this instance hears of it within its polling period and browses back to it.
    WriteUserPreset("Imported Library", "0 Added", 0.05f);
    Start();
    ASSERT_TRUE(RunUntil([&] { return Indexed(115); }, 20s));
    Settle();
    const std::string position =
        Library("SELECT COUNT(*) FROM Preset_Id WHERE LOWER(name) < LOWER('" + browsed + "')");
    for (int step = 0; step < std::stoi(position); ++step)
        first.MoveBrowseControl(63);
    EXPECT_TRUE(RunUntil(
        [&] {
            first.ForwardEdits();
            return PresetInProcessor(first) == "0 Added";
        },
        20s))
        << "from " << browsed << ", " << position << " steps back";
}
