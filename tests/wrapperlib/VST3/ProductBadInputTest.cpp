// The product's bundle in the headless host, each test in an empty user data folder, given what
// a damaged install or a careless host hands it: damaged fonts in the bundle (the plug-in loads
// with the default face and says why), huge values on every internal parameter through the
// processor's message path (clamped before any conversion; the MIDI channel filter still
// works), and a sample rate the engine does not support (its warning reaches the plug-in's log,
// nothing reaches the host's standard output).

#include "ProductBundleFixture.h"
#include "support/CapturedOutputs.h"

#include "AudioRender.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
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
