// A host that took its component handler back (setComponentHandler(nullptr), on its way out)
// may still set values that the plug-in's message thread applies afterwards: a macro's move
// still moves its targets in the controller, and nothing is sent to the host or logged as an
// edit that could not be sent.
#include "HostedPlugin.h"
#include "ProductBundleFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

constexpr ParamID kCutoff = 26;
// "Brightness", whose first target is CUT_OFF at full depth.
constexpr ParamID kMacro1 = 176;
constexpr std::chrono::milliseconds kPatience{10000};

std::size_t Occurrences(const std::string& inText, const std::string& inWhat)
{
    std::size_t count = 0;
    for (auto at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + 1))
        ++count;
    return count;
}

class ProductHandlerGoneTest : public ProductBundleTest
{
};

TEST_F(ProductHandlerGoneTest, AMacroMovedAfterTheHandlerWentSendsAndLogsNothing)
{
    Start(48000.0, 256);
    IEditController& controller = *mPlugin.GetController();
    RecordingComponentHandler& handler = mPlugin.GetComponentHandler();
    auto settle = [&] {
        std::vector<char> state;
        ASSERT_TRUE(mPlugin.GetControllerState(state));
    };
    auto performed = [&](ParamID inId) {
        for (const auto& edit : handler.Edits())
            if (edit.mKind == 'p' && edit.mId == inId)
                return true;
        return false;
    };
    // CUT_OFF low, so that the macro moves it; with the handler, the host hears of the move.
    ASSERT_EQ(controller.setParamNormalized(kCutoff, 0.1), kResultOk);
    settle();
    ASSERT_EQ(controller.setParamNormalized(kMacro1, 0.3), kResultOk);
    ASSERT_TRUE(mPlugin.GetRunLoop().RunUntil([&] { return performed(kCutoff); }, kPatience))
        << "the macro writes its target to the host";

    ASSERT_EQ(controller.setComponentHandler(nullptr), kResultOk);
    handler.Clear();
    const double before = controller.getParamNormalized(kCutoff);
    for (const double macro : {0.6, 0.0, 0.5})
        ASSERT_EQ(controller.setParamNormalized(kMacro1, macro), kResultOk);
    settle();
    mPlugin.GetRunLoop().RunFor(std::chrono::milliseconds(100));
    EXPECT_GT(std::abs(controller.getParamNormalized(kCutoff) - before), 0.01)
        << "the macro still moves its target in the controller";
    EXPECT_TRUE(handler.Edits().empty());

    // Every line is in the log once the bundle is unloaded.
    Stop();
    mPlugin.Destroy();
    std::string error;
    ASSERT_TRUE(mBundle.Unload(error)) << error;
    const std::string log = PluginLogIn(mData.Path().string());
    EXPECT_EQ(Occurrences(log, "could not send vst param perform edit"), 0u);
    EXPECT_EQ(Occurrences(log, "the host refused"), 0u);
}

}  // namespace
