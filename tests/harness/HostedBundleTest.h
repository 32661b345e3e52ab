#pragma once
// Test fixture of the headless host: loads a bundle, creates its audio processor with its
// controller before each test and destroys and unloads them after it. Start and Stop take the
// plug-in through set-up, activation and processing and back.

#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace TarnixTest {

class HostedBundleTest : public ::testing::Test
{
protected:
    explicit HostedBundleTest(std::string inBundlePath) : mBundlePath(std::move(inBundlePath)) {}

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(mBundle.Load(mBundlePath, error)) << error;
        ASSERT_TRUE(mBundle.FindClass("Audio Module Class", mProcessorClass));
        ASSERT_TRUE(mPlugin.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
    }
    void TearDown() override
    {
        mPlugin.Destroy();
        std::string error;
        EXPECT_TRUE(mBundle.Unload(error)) << error;
    }
    void Start(double inSampleRate, Steinberg::int32 inBlock)
    {
        ASSERT_EQ(mPlugin.Setup(inSampleRate, inBlock), Steinberg::kResultOk);
        ASSERT_EQ(mPlugin.SetActive(true), Steinberg::kResultOk);
        ASSERT_EQ(mPlugin.SetProcessing(true), Steinberg::kResultOk);
    }
    void Stop()
    {
        EXPECT_EQ(mPlugin.SetProcessing(false), Steinberg::kResultOk);
        EXPECT_EQ(mPlugin.SetActive(false), Steinberg::kResultOk);
    }

    const std::string mBundlePath;
    Vst3Bundle mBundle;
    Steinberg::PClassInfo2 mProcessorClass;
    HostedPlugin mPlugin;
};

}  // namespace TarnixTest
