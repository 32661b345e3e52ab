// The processor's values toward the controller when blocks come far faster than the plug-in's
// 20 ms tick takes them (a host rendering, a busy message thread): every key of the keyboard
// display changes in every block, and no value is dropped for want of room.
#include "HostedPlugin.h"
#include "ProductBundleFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

std::size_t Occurrences(const std::string& inText, const std::string& inWhat)
{
    std::size_t count = 0;
    for (auto at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + 1))
        ++count;
    return count;
}

class ProductEngineValuesTest : public ProductBundleTest
{
};

TEST_F(ProductEngineValuesTest, ValuesFasterThanTheTickTakesThemAreNeverDropped)
{
    constexpr int32 kBlock = 64;
    Start(48000.0, kBlock);
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (int block = 0; block < 400; ++block)
    {
        // All 128 keys down, then all up: 128 keyboard values in every block.
        std::vector<Event> events;
        for (int16 pitch = 0; pitch < 128; ++pitch)
            events.push_back(block % 2 == 0 ? HostedPlugin::NoteOn(0, pitch)
                                            : HostedPlugin::NoteOff(0, pitch));
        ASSERT_EQ(mPlugin.Process(kBlock, outputs, events), kResultOk);
    }
    mPlugin.GetRunLoop().RunFor(std::chrono::milliseconds(200));

    Stop();
    mPlugin.Destroy();
    std::string error;
    ASSERT_TRUE(mBundle.Unload(error)) << error;
    const std::string log = PluginLogIn(mData.Path().string());
    EXPECT_EQ(Occurrences(log, "No more space available in the parameter output queue"), 0u);
}

}  // namespace
