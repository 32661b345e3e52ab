#pragma once
// Test fixture of the headless host: loads a bundle, creates its audio processor with its
// controller before each test and destroys and unloads them after it. Start and Stop take the
// plug-in through set-up, activation and processing and back.
//
// The plug-in's log goes to a file of the test's own (unless TARNIX_LOG_OUTPUT already names
// one), which the fixture reads once the bundle is unloaded: a test fails when the plug-in
// logged that a change reached SetParamFromX off the message thread ("AIE AIE AIE").

#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace TarnixTest {

class HostedBundleTest : public ::testing::Test
{
protected:
    explicit HostedBundleTest(std::string inBundlePath) : mBundlePath(std::move(inBundlePath)) {}

    void SetUp() override
    {
        const char* chosen = std::getenv("TARNIX_LOG_OUTPUT");
        if (chosen == nullptr || std::string(chosen).empty())
        {
            mLogPath = (std::filesystem::temp_directory_path() /
                        ("tarnix-hosted-" + std::to_string(::getpid()) + ".log"))
                           .string();
            std::filesystem::remove(mLogPath);
            ::setenv("TARNIX_LOG_OUTPUT", mLogPath.c_str(), 1);
        }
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
        if (mLogPath.empty())
            return;
        std::ifstream log(mLogPath);
        std::string line;
        int offThread = 0;
        while (std::getline(log, line))
            if (line.find(kOffThreadMark) != std::string::npos && offThread++ == 0)
                ADD_FAILURE() << "a change reached the controller off its message thread: " << line;
        EXPECT_EQ(0, offThread) << "lines \"" << kOffThreadMark << "\" in " << mLogPath;
        log.close();
        std::filesystem::remove(mLogPath);
        ::unsetenv("TARNIX_LOG_OUTPUT");
    }

    // The plug-in's log of this test: the fixture's file, else the Tarnix3.log of the data
    // folder `inDataFolder` (where the plug-in logs when TARNIX_LOG_OUTPUT named no file).
    std::string PluginLogIn(const std::string& inDataFolder) const
    {
        std::ifstream file(!mLogPath.empty() ? mLogPath
                                             : inDataFolder + "/Meridane/Tarnix3/Tarnix3.log");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // What the controller logs when SetParamFromX runs off its message thread.
    static constexpr const char* kOffThreadMark = "AIE AIE AIE";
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
    std::string mLogPath;  // the plug-in's log of this test, when the fixture chose it
    Vst3Bundle mBundle;
    Steinberg::PClassInfo2 mProcessorClass;
    HostedPlugin mPlugin;
};

}  // namespace TarnixTest
