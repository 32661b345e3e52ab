// A learned MIDI controller that the host passes to the processor alone (a VST3 host may send
// a MIDI CC helper parameter to the processor in process() and never set it on the
// controller): the processor moves the learned parameter, and the controller and the host
// follow it, on the host's UI thread and framed, whether the host context offers a run loop
// (its timer carries the edits) or not (the host's own calls on its UI thread carry them).
// A host that passes the helper to both sides, in either order, moves the parameter once per
// controller message, a relative controller's steps included.
#include "HostedPlugin.h"
#include "ProductBundleFixture.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;
constexpr ParamID kCutoff = 26;
// The default MIDI configuration's controller of CUT_OFF.
constexpr int16 kCutoffController = 74;
constexpr std::chrono::milliseconds kPatience{10000};
// A block's length in real time, near enough.
constexpr std::chrono::milliseconds kBlockTime{5};

// The host's handler: every call with whether it came on the host's UI thread (the test's).
class UiThreadHost : public IComponentHandler
{
public:
    // The last value performed for a parameter, -1 when none.
    ParamValue LastPerformed(ParamID inId) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ParamValue last = -1.0;
        for (const Call& call : mCalls)
            if (call.mKind == 'p' && call.mId == inId)
                last = call.mValue;
        return last;
    }
    // The performed values not yet handed on, as the host hands them to the processor.
    std::vector<HostedPlugin::ParameterChange> TakeEdits()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<HostedPlugin::ParameterChange> changes;
        for (; mHandedOn < mCalls.size(); ++mHandedOn)
            if (mCalls[mHandedOn].mKind == 'p')
                changes.push_back({mCalls[mHandedOn].mId, 0, mCalls[mHandedOn].mValue});
        return changes;
    }
    // Calls off the UI thread, and edits or ends outside a gesture of their parameter.
    std::string Faults() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        int offThread = 0;
        int unframed = 0;
        std::map<ParamID, int> open;
        for (const Call& call : mCalls)
        {
            offThread += call.mOnUiThread ? 0 : 1;
            if (call.mKind == 'b')
                ++open[call.mId];
            else if (call.mKind == 'e')
                unframed += open[call.mId]-- > 0 ? 0 : 1;
            else if (call.mKind == 'p')
                unframed += open[call.mId] > 0 ? 0 : 1;
        }
        std::string faults;
        if (offThread > 0)
            faults += std::to_string(offThread) + " calls off the host's UI thread; ";
        if (unframed > 0)
            faults += std::to_string(unframed) + " performEdit or endEdit out of a gesture; ";
        return faults;
    }

    tresult PLUGIN_API beginEdit(ParamID id) override { return Record('b', id, 0.0); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        return Record('p', id, value);
    }
    tresult PLUGIN_API endEdit(ParamID id) override { return Record('e', id, 0.0); }
    tresult PLUGIN_API restartComponent(int32) override { return Record('r', 0, 0.0); }
    tresult PLUGIN_API queryInterface(const TUID queried, void** obj) override
    {
        QUERY_INTERFACE(queried, obj, FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE(queried, obj, IComponentHandler::iid, IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    struct Call
    {
        char mKind;  // 'b' begin, 'p' perform, 'e' end, 'r' restart
        ParamID mId;
        ParamValue mValue;
        bool mOnUiThread;
    };
    tresult Record(char inKind, ParamID inId, ParamValue inValue)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back({inKind, inId, inValue, std::this_thread::get_id() == mUiThread});
        return kResultOk;
    }

    const std::thread::id mUiThread = std::this_thread::get_id();
    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
    std::size_t mHandedOn = 0;
};

class ProductLearnedControllerTest : public ProductBundleTest
{
protected:
    // The user's MIDI learn configuration: the factory one with CUT_OFF's controller relative.
    void MakeCutoffControllerRelative()
    {
        std::ifstream factory(kProductBundle + "/Contents/Resources/plugin.prefmidi.xml");
        std::string midi((std::istreambuf_iterator<char>(factory)),
                         std::istreambuf_iterator<char>());
        const std::string absolute =
            "controller=\"74\" channel=\"0\" paramid=\"26\" "
            "min=\"0.000000\" max=\"1.000000\" isrelative=\"0\"";
        const std::size_t at = midi.find(absolute);
        ASSERT_NE(at, std::string::npos);
        midi[at + absolute.size() - 2] = '1';
        std::filesystem::create_directories(mData.ProductFolder() / "tmp");
        std::ofstream(mData.ProductFolder() / "tmp/plugin.prefmidi.xml") << midi;
    }
    static void Block(HostedPlugin& inPlugin,
                      const std::vector<HostedPlugin::ParameterChange>& inChanges)
    {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        EXPECT_EQ(inPlugin.Process(kBlock, outputs, {}, inChanges), kResultOk);
    }
    static ParamID Assigned(HostedPlugin& inPlugin, CtrlNumber inController)
    {
        FUnknownPtr<IMidiMapping> mapping(inPlugin.GetController());
        ParamID id = 0;
        EXPECT_TRUE(mapping);
        if (mapping)
        {
            EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, inController, id), kResultOk);
        }
        return id;
    }
};

TEST_F(ProductLearnedControllerTest, ControllerAndHostFollowAControllerTheHostGaveTheProcessorAlone)
{
    for (const bool runLoop : {true, false})
    {
        SCOPED_TRACE(runLoop ? "run loop on the host context" : "no run loop");
        HostedPlugin plugin;
        plugin.OfferRunLoop(runLoop);
        std::string error;
        ASSERT_TRUE(plugin.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
        ASSERT_EQ(plugin.Setup(kRate, kBlock), kResultOk);
        ASSERT_EQ(plugin.SetActive(true), kResultOk);
        ASSERT_EQ(plugin.SetProcessing(true), kResultOk);
        UiThreadHost host;
        ASSERT_EQ(plugin.GetController()->setComponentHandler(&host), kResultOk);
        IEditController& controller = *plugin.GetController();
        const ParamID helper = Assigned(plugin, kCutoffController);

        for (const double position : {0.25, 0.8})
        {
            SCOPED_TRACE(position);
            // The helper goes to the processor only; blocks go on in real time, and the host
            // hands what it hears to the processor in its next block. With a run loop the host
            // only turns it; without one it reads the value for its display now and then, on
            // its UI thread.
            Block(plugin, {{helper, 0, position}});
            const auto start = std::chrono::steady_clock::now();
            auto heard = [&] {
                Block(plugin, host.TakeEdits());
                if (!runLoop)
                    controller.getParamNormalized(kCutoff);
                return std::abs(host.LastPerformed(kCutoff) - position) < 1e-6;
            };
            bool followed = false;
            if (runLoop)
            {
                followed = plugin.GetRunLoop().RunUntil(heard, kPatience);
            }
            else
            {
                while (!(followed = heard()) &&
                       std::chrono::steady_clock::now() - start < kPatience)
                    std::this_thread::sleep_for(kBlockTime);
            }
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            RecordProperty(std::string(runLoop ? "runloop_" : "norunloop_") + "host_follows_ms_" +
                               std::to_string(static_cast<int>(position * 100)),
                           static_cast<int>(elapsed.count()));
            ASSERT_TRUE(followed) << "the host hears of CUT_OFF " << position << ", last "
                                  << host.LastPerformed(kCutoff);
            EXPECT_NEAR(controller.getParamNormalized(kCutoff), position, 1e-6);
            Block(plugin, host.TakeEdits());
            EXPECT_NEAR(StateValues(plugin).at("CUT_OFF"), position, 1e-6);
        }
        EXPECT_EQ(host.Faults(), "");
        controller.setComponentHandler(nullptr);
        plugin.SetProcessing(false);
        plugin.SetActive(false);
        plugin.Destroy();
    }
}

TEST_F(ProductLearnedControllerTest,
       ARelativeControllerStepsOnceWhicheverRouteReachesTheControllerFirst)
{
    MakeCutoffControllerRelative();
    enum class Route
    {
        kProcessorOnly,
        kProcessorFirst,
        kControllerFirst
    };
    // One step down (CUT_OFF starts open): 63 around the centre 64.
    const ParamValue stepDown = 63.0 / 127.0;
    constexpr double kStep = -1.0 / 127.0;
    constexpr int kSteps = 4;
    for (const Route route :
         {Route::kProcessorOnly, Route::kProcessorFirst, Route::kControllerFirst})
    {
        SCOPED_TRACE(route == Route::kProcessorOnly    ? "the processor alone"
                     : route == Route::kProcessorFirst ? "both, the processor's report first"
                                                       : "both, the controller first");
        HostedPlugin plugin;
        std::string error;
        ASSERT_TRUE(plugin.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
        ASSERT_EQ(plugin.Setup(kRate, kBlock), kResultOk);
        ASSERT_EQ(plugin.SetActive(true), kResultOk);
        ASSERT_EQ(plugin.SetProcessing(true), kResultOk);
        UiThreadHost host;
        ASSERT_EQ(plugin.GetController()->setComponentHandler(&host), kResultOk);
        IEditController& controller = *plugin.GetController();
        const ParamID helper = Assigned(plugin, kCutoffController);
        const double start = controller.getParamNormalized(kCutoff);
        ASSERT_NEAR(StateValues(plugin).at("CUT_OFF"), start, 1e-6);

        // The host runs blocks in real time and hands on what it heard in its next block.
        auto runUntil = [&](const std::function<bool()>& inDone) {
            return plugin.GetRunLoop().RunUntil(
                [&] {
                    Block(plugin, host.TakeEdits());
                    return inDone();
                },
                kPatience);
        };
        for (int step = 1; step <= kSteps; ++step)
        {
            SCOPED_TRACE(step);
            const double before = controller.getParamNormalized(kCutoff);
            const double expected = start + step * kStep;
            if (route == Route::kControllerFirst)
                controller.setParamNormalized(helper, stepDown);
            Block(plugin, {{helper, 0, stepDown}});
            if (route == Route::kProcessorFirst)
            {
                ASSERT_TRUE(runUntil([&] {
                    return controller.getParamNormalized(kCutoff) != before;
                })) << "the processor's report never reached the controller: controller "
                    << before << ", processor " << StateValues(plugin).at("CUT_OFF");
                controller.setParamNormalized(helper, stepDown);
            }
            const bool settled = runUntil([&] {
                return std::abs(controller.getParamNormalized(kCutoff) - expected) < 1e-5 &&
                       std::abs(host.LastPerformed(kCutoff) - expected) < 1e-5 &&
                       std::abs(StateValues(plugin).at("CUT_OFF") - expected) < 1e-5;
            });
            ASSERT_TRUE(settled) << "expected " << expected << " (" << step
                                 << " steps): controller " << controller.getParamNormalized(kCutoff)
                                 << ", host " << host.LastPerformed(kCutoff) << ", processor "
                                 << StateValues(plugin).at("CUT_OFF");
        }
        // Nothing more comes: what the host relays last leaves every side where it is.
        for (int block = 0; block < 20; ++block)
            Block(plugin, host.TakeEdits());
        plugin.GetRunLoop().RunUntil([] { return false; }, std::chrono::milliseconds(100));
        Block(plugin, host.TakeEdits());
        const double expected = start + kSteps * kStep;
        EXPECT_NEAR(controller.getParamNormalized(kCutoff), expected, 1e-5);
        EXPECT_NEAR(host.LastPerformed(kCutoff), expected, 1e-5);
        EXPECT_NEAR(StateValues(plugin).at("CUT_OFF"), expected, 1e-5);
        EXPECT_EQ(host.Faults(), "");
        controller.setComponentHandler(nullptr);
        plugin.SetProcessing(false);
        plugin.SetActive(false);
        plugin.Destroy();
    }
}

}  // namespace
