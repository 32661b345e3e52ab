// The stand-alone contract across the module boundary, with real bundles loaded as Tarnix3
// loads them: the host finds the contract's classes on the plug-in's controller by run-time
// casts, hands it the host, makes it a listener, handles the request it makes at registration
// and tells it which MIDI input is in use; Unregister takes all of it back before unloading.
//
// The test instrument's controller keeps the announced input and asks for it at registration.
// The product's controller registers the same way; its answer to an announced input goes
// through its hardware-controller output, which the product does not wire yet, so here it only
// takes the notification.
#include "basictools/LogTestSupport.h"
#include "standalonevst3/Tarnix3/Host/StandaloneHost.h"
#include "vst3hosting/Vst3Module.h"
#include "vst3hosting/Vst3PluginInstance.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

using namespace Meridane::Standalone;
using Meridane::Vst3Hosting::Vst3Module;
using Meridane::Vst3Hosting::Vst3PluginInstance;
using TarnixTest::ScopedEnv;
using TarnixTest::TempFolder;

namespace {

class RecordingHost : public StandaloneHost
{
public:
    int32_t OnPluginRequest(int32_t inKind, void* inArgument) override
    {
        mRequests.push_back(std::to_string(inKind) + " " +
                            (inArgument != nullptr ? static_cast<const char*>(inArgument) : ""));
        return 0;
    }
    std::vector<std::string> mRequests;
};

// A bundle's audio module instance, created and connected with an SDK host context.
class BundleInstance
{
public:
    explicit BundleInstance(const std::string& inBundle)
    {
        std::string error;
        if (!mModule.Load(inBundle, error))
        {
            ADD_FAILURE() << error;
            return;
        }
        Steinberg::PClassInfo2 info;
        EXPECT_TRUE(mModule.FindClass(Vst3Module::kAudioModuleClass, info));
        EXPECT_TRUE(mPlugin.Create(mModule.GetFactory(), info.cid, &mContext, error)) << error;
        mPlugin.Connect();
    }
    ~BundleInstance()
    {
        mPlugin.Terminate();
        std::string error;
        EXPECT_TRUE(mModule.Unload(error)) << error;
    }
    Steinberg::Vst::IEditController* Controller() { return mPlugin.GetController(); }

private:
    Vst3Module mModule;
    Steinberg::Vst::HostApplication mContext;
    Vst3PluginInstance mPlugin;
};

}  // namespace

TEST(StandaloneContract, TheRegisteredControllerAsksForTheInputItWasTold)
{
    TempFolder folder;
    ScopedEnv data("TARNIX_DATA_DIR", folder / "data");
    RecordingHost host;
    BundleInstance plugin(TARNIX_TEST_BUNDLE);
    ASSERT_NE(plugin.Controller(), nullptr);

    const StandaloneHost::Registration first = host.Register(plugin.Controller(), nullptr);
    EXPECT_TRUE(first.mControllerNotifier);
    EXPECT_TRUE(first.mControllerListener);
    EXPECT_FALSE(first.mViewNotifier) << "no view";
    EXPECT_EQ(host.GetListenerCount(), 1u);
    EXPECT_TRUE(host.mRequests.empty()) << "no input announced yet";

    host.NotifyListenersWithString("Keys In");
    host.Unregister();
    EXPECT_EQ(host.GetListenerCount(), 0u);
    host.Register(plugin.Controller(), nullptr);
    EXPECT_EQ(host.mRequests, std::vector<std::string>{"1 Keys In"})
        << "the request made inside the registration";
    host.Unregister();
}

TEST(StandaloneContract, TheProductsControllerRegistersAndListens)
{
    TempFolder folder;
    ScopedEnv data("TARNIX_DATA_DIR", folder / "data");
    RecordingHost host;
    BundleInstance plugin(TARNIX_PRODUCT_BUNDLE);
    ASSERT_NE(plugin.Controller(), nullptr);
    const StandaloneHost::Registration registration = host.Register(plugin.Controller(), nullptr);
    EXPECT_TRUE(registration.mControllerNotifier);
    EXPECT_TRUE(registration.mControllerListener);
    EXPECT_EQ(host.GetListenerCount(), 1u);
    host.NotifyListenersWithString("Keys In");
    host.Unregister();
    EXPECT_EQ(host.GetListenerCount(), 0u);
}
