// The same wrapper over the bundle library's VST2 entry (AmbrelVst2.so, the plug-in type "vst"):
// the library found as Tarnix3.so in the plug-in folders, its parameters
// mirrored, note 69 at its pitch, the bank chunk carried into a second instance, and the
// check sequence logged when the log asks for it.
#include "AaxTestHost.h"
#include "AmbrelTestFolders.h"
#include "AudioRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace Aax;
using namespace TarnixTest;

namespace {

// The bundle library finds its resources from where it lies, so the plug-in folder the wrapper
// searches is the bundle's own library folder.
const std::string kLibraryFolder = std::string(TARNIX_PRODUCT_BUNDLE) + "/Contents/x86_64-linux";
constexpr AAX_CTypeID kChunkId = FourCharCode('T', 'R', 'X', '3');

class ProductVst2WrapperTest : public ::testing::Test
{
protected:
    ProductVst2WrapperTest() { ::setenv("TARNIX_PLUGIN_FOLDERS", kLibraryFolder.c_str(), 1); }

    AmbrelTestFolders mFolders;
};

}  // namespace

TEST_F(ProductVst2WrapperTest, PlaysNote69At440HzAndCarriesItsBankIntoASecondInstance)
{
    AaxTestInstance first(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
    ASSERT_GT(first.Parameters().GetNumberOfParameters(), 10);
    EXPECT_EQ(first.Parameters().GetParameter(0)->Identifier(), "MasterBypassID");
    EXPECT_EQ(first.Parameters().GetParameter(1)->Identifier(), "0");
    EXPECT_FALSE(first.Parameters().GetParameter(1)->Name().empty());

    first.mMidiInput.mPackets = {MidiPacket(0, 0x90, 69, 100)};
    const std::vector<float> left = first.RenderLeft(24576, 256);
    const double pitch = MeasurePitch(left, 9600, 24000, 48000.0);
    EXPECT_NEAR(pitch, 440.0, 0.5);
    RecordProperty("MeasuredPitchHz", std::to_string(pitch));

    // "General Level" down, then the bank into a second instance.
    first.Parameters().UpdateParameterNormalizedValue("0", 0.3, AAX_eUpdateSource_Parameter);
    first.mMidiInput.mPackets = {MidiPacket(0, 0x80, 69, 0)};
    first.RenderLeft(9600, 256);
    const std::vector<unsigned char> chunk = first.GetChunk(kChunkId);
    ASSERT_GT(chunk.size(), 60u);
    EXPECT_TRUE(std::all_of(chunk.end() - 60, chunk.end(), [](unsigned char b) { return b == 0; }));

    AaxTestInstance second(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
    ASSERT_EQ(second.SetChunk(kChunkId, chunk), AAX_SUCCESS);
    float level[2] = {};
    AaxTestInstance* instances[2] = {&first, &second};
    for (int i = 0; i < 2; ++i)
    {
        instances[i]->mMidiInput.mPackets = {MidiPacket(0, 0x90, 69, 100)};
        const std::vector<float> played = instances[i]->RenderLeft(9600, 256);
        level[i] = PeakLevel(played, 4800, 9600);
    }
    EXPECT_GT(level[0], 0.001f);
    EXPECT_NEAR(level[1], level[0], level[0] * 0.05f);
    EXPECT_EQ(second.GetChunk(kChunkId), first.GetChunk(kChunkId));

    // Chunks too short for the bank are refused.
    EXPECT_EQ(second.SetChunk(kChunkId, std::vector<unsigned char>(60, 0)), AAX_SUCCESS);
    EXPECT_EQ(second.GetChunk(kChunkId), first.GetChunk(kChunkId));
}

TEST_F(ProductVst2WrapperTest, LogsTheCheckSequenceWhenTheBundleCategoryIsAtDebug)
{
    const auto log = mFolders.Root() / "ambrel.log";
    std::filesystem::create_directories(mFolders.Root() / "data/Meridane");
    std::ofstream(mFolders.Root() / "data/Meridane/log.conf")
        << "bundle debug\ninit debug\nOutputFile " << log.string() << "\n";
    {
        AaxTestInstance instance(48000.0f, TARNIX_AMBREL_VST2_LIBRARY);
        EXPECT_GT(instance.Parameters().GetNumberOfParameters(), 1);
    }
    // The wrapper's log writes to a path exactly as the configuration names it.
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    for (const char* line :
         {"HOST> Init check sequence...", "Vendor = Meridane", "Iterate Program OK",
          "Iterate parameters OK", "Can do receiveVstEvents", "Can-Do OK",
          "HOST> Process Replacing...", "HOST> Done..."})
        EXPECT_NE(text.str().find(line), std::string::npos) << line;
}
