// The product's bundle in the headless host, each test in an empty user data folder, given what
// a damaged install or a careless host hands it: damaged fonts in the bundle (the plug-in loads
// with the default face and says why), huge values on every internal parameter through the
// processor's message path (clamped before any conversion; the MIDI channel filter still
// works), a sample rate the engine does not support (its warning reaches the plug-in's log,
// nothing reaches the host's standard output), and damaged component states (a refused one
// changes nothing anywhere).

#include "ProductBundleFixture.h"
#include "support/CapturedOutputs.h"

#include "AudioRender.h"

#include "jucemeridanelib/Preset/PresetData.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace TarnixTest;
using namespace Steinberg;
using namespace Steinberg::Vst;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr uint32 kInternalFlag = 0x80000000u;
constexpr uint32 kMidiChannelIndex = 3;
// More than the product's internal parameters: the ids past them are refused.
constexpr uint32 kInternalIdsTried = 128;

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the plug-in wrote into its own log file in the data folder.
std::string PluginLog(const TemporaryDataFolder& data)
{
    return ReadText(data.ProductFolder() / "Tarnix3.log");
}

// A float value for an internal parameter, as the controller sends it.
bool SendInternalValue(IComponent& component, uint32 id, float value)
{
    FUnknownPtr<IConnectionPoint> connection(&component);
    if (!connection)
        return false;
    std::vector<char> block(12);
    const uint32 size = 4;
    std::memcpy(block.data(), &id, 4);
    std::memcpy(block.data() + 4, &size, 4);
    std::memcpy(block.data() + 8, &value, 4);
    IPtr<HostMessage> message = owned(new HostMessage);
    message->setMessageID("meridanewrapperlibmsg");
    message->getAttributes()->setBinary("setInternalParam", block.data(),
                                        static_cast<uint32>(block.size()));
    return connection->notify(message) == kResultOk;
}

Event NoteOnChannel(int16 channel, int16 pitch)
{
    Event event = HostedPlugin::NoteOn(0, pitch);
    event.noteOn.channel = channel;
    return event;
}

// The loudest sample of a few blocks after a note on that MIDI channel (0 to 15).
float LevelOfNoteOnChannel(HostedPlugin& plugin, int16 channel, int16 pitch)
{
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    float peak = 0.0f;
    for (int block = 0; block < 12; ++block)
    {
        std::vector<Event> events;
        if (block == 0)
            events.push_back(NoteOnChannel(channel, pitch));
        if (plugin.Process(kBlock, outputs, events) != kResultOk)
            return -1.0f;
        for (const float sample : left)
            peak = std::max(peak, std::abs(sample));
    }
    std::vector<Event> off = {HostedPlugin::NoteOff(0, pitch)};
    off.back().noteOff.channel = channel;
    plugin.Process(kBlock, outputs, off);
    for (int block = 0; block < 40; ++block)
        plugin.Process(kBlock, outputs);
    return peak;
}

class ProductBadInputTest : public ProductBundleTest
{
};

// A copy of the product's bundle in a temporary folder, one of whose files a test damages.
class BundleCopy
{
public:
    BundleCopy()
        : mFolder(fs::temp_directory_path() / ("tarnix-bundle-copy-" + std::to_string(::getpid()) +
                                               "-" + std::to_string(sCount++)))
    {
        fs::create_directories(mFolder);
        fs::copy(kProductBundle, Path(), fs::copy_options::recursive);
    }
    ~BundleCopy()
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    BundleCopy(const BundleCopy&) = delete;
    BundleCopy& operator=(const BundleCopy&) = delete;

    fs::path Path() const { return mFolder / fs::path(kProductBundle).filename(); }
    fs::path Resource(const std::string& relative) const
    {
        return Path() / "Contents/Resources" / relative;
    }

private:
    static inline int sCount = 0;
    fs::path mFolder;
};

}  // namespace

// Random bytes, a 2 000-byte truncation or a text file in place of the UI's default face: the
// plug-in loads, the controller initialises and gives its state. The fonts are read when an
// editor is built (ProductDamagedSkinTest opens one over a damaged font).
TEST(ProductDamagedFonts, APluginWithADamagedFontLoadsWithTheDefaultFace)
{
    BundleCopy copy;
    const char* const fonts[] = {"texgyreadventor-regular.otf"};
    for (const char* font : fonts)
    {
        const fs::path file = copy.Resource(std::string("fonts/") + font);
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        const std::string original = ReadText(file);
        std::mt19937 random(74);
        std::string noise(original.size(), '\0');
        for (char& byte : noise)
            byte = static_cast<char>(random());
        const std::string damages[] = {noise, original.substr(0, 2000),
                                       "This file holds text, not a font.\n"};
        for (std::size_t damage = 0; damage < std::size(damages); ++damage)
        {
            SCOPED_TRACE(std::string(font) + " damage " + std::to_string(damage));
            TemporaryDataFolder data;
            WriteBytes(file, damages[damage]);
            {
                Vst3Bundle bundle;
                std::string error;
                PClassInfo2 info;
                ASSERT_TRUE(bundle.Load(copy.Path().string(), error)) << error;
                ASSERT_TRUE(bundle.FindClass("Audio Module Class", info));
                {
                    HostedPlugin plugin;
                    ASSERT_TRUE(plugin.Create(bundle.GetFactory(), info.cid, error)) << error;
                    std::vector<char> state;
                    EXPECT_TRUE(plugin.GetControllerState(state));
                    plugin.Destroy();
                }
                EXPECT_TRUE(bundle.Unload(error)) << error;
            }
            // Fonts are read when an editor is built, not at load: the font is either not
            // touched yet or refused with its line (the editor's tests open one over it).
            const std::string log = PluginLog(data);
            const bool read = log.find(std::string("Font ") + font) != std::string::npos;
            EXPECT_TRUE(!read ||
                        log.find(std::string("Font ") + font + " is damaged") != std::string::npos)
                << log;
        }
        WriteBytes(file, original);
    }
}

// Every internal parameter given 5e30 through the processor's message path, one after the
// other, each followed by a block with notes: every block processes. The MIDI channel filter
// takes the value as its last item (channel 16), not as an undefined conversion that lets no
// note through.
TEST_F(ProductBadInputTest, HugeInternalValuesAreClampedBeforeTheyBecomeItems)
{
    Start(kRate, kBlock);
    IComponent& component = *mPlugin.GetComponent();
    ASSERT_TRUE(SendInternalValue(component, kInternalFlag | kMidiChannelIndex, 5e30f));
    EXPECT_GT(LevelOfNoteOnChannel(mPlugin, 15, 60), 0.01f) << "channel 16 plays";
    EXPECT_EQ(LevelOfNoteOnChannel(mPlugin, 0, 64), 0.0f) << "channel 1 is filtered out";

    for (const float value : {5e30f, -5e30f})
        for (uint32 index = 0; index < kInternalIdsTried; ++index)
        {
            SendInternalValue(component, kInternalFlag | index, value);
            EXPECT_GE(LevelOfNoteOnChannel(mPlugin, static_cast<int16>(index % 16), 60), 0.0f)
                << "internal parameter " << index << " at " << value;
        }
    Stop();
}

// A sample rate above what the engine supports: the engine's warning is a line of the
// plug-in's log, and the host's standard output and error stay empty.
TEST(ProductEngineLog, TheEngineLogsThroughThePluginsLogNeverOnTheHostsOutput)
{
    TemporaryDataFolder data;
    CapturedOutputs outputs;
    {
        Vst3Bundle bundle;
        std::string error;
        PClassInfo2 info;
        ASSERT_TRUE(bundle.Load(kProductBundle, error)) << error;
        ASSERT_TRUE(bundle.FindClass("Audio Module Class", info));
        {
            HostedPlugin plugin;
            ASSERT_TRUE(plugin.Create(bundle.GetFactory(), info.cid, error)) << error;
            EXPECT_EQ(plugin.Setup(500000.0, kBlock), kResultOk);
            plugin.Destroy();
        }
        EXPECT_TRUE(bundle.Unload(error)) << error;
    }
    EXPECT_EQ(outputs.Restore(), "");
    const std::string log = PluginLog(data);
    EXPECT_NE(log.find("Sample rate 500000 is above the supported maximum"), std::string::npos)
        << log;
}

namespace {

// A damaged copy of a saved component state: cut short, or one to four bytes changed.
std::vector<char> Damaged(const std::vector<char>& inState, std::mt19937& ioRandom)
{
    std::vector<char> state = inState;
    if (ioRandom() % 4 == 0)
    {
        state.resize(ioRandom() % state.size());
        return state;
    }
    const unsigned changes = 1 + ioRandom() % 4;
    for (unsigned change = 0; change < changes; ++change)
    {
        char& byte = state[ioRandom() % state.size()];
        byte = static_cast<char>(byte ^ static_cast<char>(1 + ioRandom() % 255));
    }
    return state;
}

// The names whose values differ between two component states ("name: before -> after").
std::string ChangedValues(const std::vector<char>& inBefore, const std::vector<char>& inAfter)
{
    const auto values = [](const std::vector<char>& state) {
        std::istringstream stream(std::string(state.begin(), state.end()));
        Meridane::JuceMeridaneLib::PresetData preset;
        Meridane::JuceMeridaneLib::PresetData::LoadFromStream(preset, stream);
        return preset.values;
    };
    const auto before = values(inBefore);
    const auto after = values(inAfter);
    std::string changed;
    for (const auto& [name, value] : after)
    {
        const auto old = before.find(name);
        if (old == before.end() || old->second != value)
            changed += name + ": " + (old == before.end() ? "none" : std::to_string(old->second)) +
                       " -> " + std::to_string(value) + "; ";
    }
    return changed;
}

}  // namespace

// Damaged copies of a saved component state (cut short, or bytes changed), handed to the
// processor and then, as hosts built on JUCE do whatever the processor answered, to the
// controller (a third of the refused ones followed by the controller's half of the project),
// while a chord plays; the controller's edits reach the processor in the next block, as a host
// forwards them. After every refused one, the controller refuses it too, and the component's and
// the controller's states are byte for byte what they were before it. An accepted one stays, or
// the saved state comes back.
TEST_F(ProductBadInputTest, ARefusedComponentStateChangesNothingAnywhere)
{
    Start(kRate, kBlock);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<char> saved;
    std::vector<char> savedController;
    ASSERT_TRUE(mPlugin.GetComponentState(saved));
    ASSERT_TRUE(mPlugin.GetControllerState(savedController));
    IComponent& component = *mPlugin.GetComponent();
    IEditController& controller = *mPlugin.GetController();
    std::mt19937 random(8);
    int refused = 0;
    // A chord sounds throughout: the engine runs and reports while states come and go.
    mPlugin.Process(kBlock, outputs, {HostedPlugin::NoteOn(0, 60), HostedPlugin::NoteOn(0, 67)});
    constexpr int kRounds = 600;
    for (int round = 0; round < kRounds; ++round)
    {
        const std::vector<char> damaged = Damaged(saved, random);
        std::vector<char> before;
        std::vector<char> beforeController;
        ASSERT_TRUE(mPlugin.GetComponentState(before));
        ASSERT_TRUE(mPlugin.GetControllerState(beforeController));
        std::vector<char> copy = damaged;
        IPtr<MemoryStream> stream =
            owned(new MemoryStream(copy.data(), static_cast<TSize>(copy.size())));
        mPlugin.GetComponentHandler().Clear();
        const bool accepted = component.setState(stream) == kResultOk;
        stream->seek(0, IBStream::kIBSeekSet, nullptr);
        const bool controllerAccepted = controller.setComponentState(stream) == kResultOk;
        EXPECT_TRUE(accepted || !controllerAccepted)
            << "round " << round << ": the controller took a state the processor refused";
        std::vector<HostedPlugin::ParameterChange> edits;
        for (const RecordingComponentHandler::Edit& edit : mPlugin.GetComponentHandler().Edits())
            if (edit.mKind == 'p')
                edits.push_back({edit.mId, 0, edit.mValue});
        EXPECT_TRUE(accepted || edits.empty()) << "round " << round << ": " << edits.size()
                                               << " edits of the controller after a refused state";
        // A project's two halves, as JUCE's hosts give them: the damaged component half, then
        // the controller half saved with the plug-in's current state.
        if (!accepted && before == saved && round % 3 == 0)
        {
            std::vector<char> half = savedController;
            MemoryStream controllerStream(half.data(), static_cast<TSize>(half.size()));
            EXPECT_EQ(controller.setState(&controllerStream), kResultOk);
            for (const RecordingComponentHandler::Edit& edit :
                 mPlugin.GetComponentHandler().Edits())
                if (edit.mKind == 'p')
                    edits.push_back({edit.mId, 0, edit.mValue});
        }
        // As hosts do, the controller's edits reach the processor in the next block.
        mPlugin.Process(kBlock, outputs, {}, edits);
        // An accepted one stays half of the time; otherwise the saved state comes back.
        if (accepted && round % 2 == 0)
            continue;
        if (accepted)
        {
            ASSERT_TRUE(mPlugin.SetComponentState(saved));
            ASSERT_TRUE(mPlugin.SetControllerState(savedController));
            mPlugin.Process(kBlock, outputs);
            continue;
        }
        ++refused;
        std::vector<char> after;
        std::vector<char> afterController;
        ASSERT_TRUE(mPlugin.GetComponentState(after));
        ASSERT_TRUE(mPlugin.GetControllerState(afterController));
        EXPECT_TRUE(after == before) << "round " << round << ": " << ChangedValues(before, after);
        EXPECT_TRUE(afterController == beforeController)
            << "round " << round << ": " << ChangedValues(beforeController, afterController);
    }
    EXPECT_GT(refused, kRounds / 2);
    Stop();
}
