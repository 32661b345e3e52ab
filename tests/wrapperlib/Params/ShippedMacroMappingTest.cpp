// The product's own macros: resources/Tarnix3.xml with resources/mapping.pref.xml, in an edit
// controller with the real mapping manager, and the sound of each macro through the built engine
// library (loaded by the engine host with the controller as the owner of the values).
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Params/ParamMappingMgr.h"

#include "engine/interface/EngineLibraryName.h"
#include "wrapperlib/VST3/ControllerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using Meridane::WrapperLib::BaseController;
using Meridane::WrapperLib::ControllerServices;
using Meridane::WrapperLib::IControllerMacroMapping;
using Meridane::WrapperLib::ParamID;
using Meridane::WrapperLib::ParamMappingMgr;
using Meridane::WrapperLib::PlugInHandler;
using Meridane::WrapperLib::PlugInsManager;
namespace Engine = Meridane::Processor;

namespace {

constexpr int kMacroCount = 8;
constexpr int kTargetsPerMacro = 4;

class ShippedMacroMappingTest : public TarnixTest::ControllerTest
{
protected:
    ShippedMacroMappingTest()
    {
        for (const char* file : {"Tarnix3.xml", "mapping.pref.xml"})
            std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/" + file,
                                       mResources + "/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        const std::string library =
            mResources + "/" +
            Engine::ComposeEngineLibraryFileText("x86_64-linux", "tarnixProcessor");
        std::filesystem::create_directories(std::filesystem::path(library).parent_path());
        std::filesystem::copy_file(TARNIX_PROCESSOR_LIBRARY, library,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    Steinberg::IPtr<BaseController> MakeProduct()
    {
        ControllerServices services = FakeServices();
        services.mCreateMacroMapping = [this](BaseController& ioController) {
            auto made =
                std::make_unique<ParamMappingMgr>(ioController, ioController.GetParamDescProxy());
            mMappings = made.get();
            return std::unique_ptr<IControllerMacroMapping>(std::move(made));
        };
        auto controller = NewController(services, "Tarnix3");
        EXPECT_EQ(controller->initialize(mHost), Steinberg::kResultOk);
        controller->setComponentHandler(&mHandler);
        controller->connect(&mPeer);
        return controller;
    }

    // A held middle C played for half a second through a fresh engine that the engine host
    // loads with the controller's current values; the left channel.
    static std::vector<float> RenderHeldNote(BaseController& inController)
    {
        PlugInsManager manager;
        EXPECT_TRUE(manager.CheckProcessorDescriptors(&inController));
        manager.LoadPlugIns();
        PlugInHandler* handler = manager.GetPlugInHandler(0);
        EXPECT_NE(handler, nullptr);
        if (handler == nullptr)
            return {};
        constexpr int kBlock = 512;
        constexpr int kBlocks = 44;
        std::vector<float> left(kBlock), right(kBlock), output;
        float* outputs[2] = {left.data(), right.data()};
        Engine::MidiPacket noteOn{{0x90, 60, 100, 0}, 0, 3};
        for (int block = 0; block < kBlocks; ++block)
        {
            Engine::ProcessData data;
            data.mOutputs = outputs;
            data.mOutputsNb = 2;
            data.mFramesNb = kBlock;
            if (block == 0)
                data.mMidiInputs = {1, &noteOn};
            EXPECT_TRUE(handler->Process(data));
            output.insert(output.end(), left.begin(), left.end());
        }
        return output;
    }

    static double Rms(const std::vector<float>& inSignal)
    {
        double sum = 0.0;
        for (float x : inSignal)
            sum += static_cast<double>(x) * x;
        return inSignal.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(inSignal.size()));
    }

    ParamMappingMgr* mMappings = nullptr;
};

}  // namespace

// Every family of the shipped file is read, every entry names a host parameter of the product,
// each macro finds its family and gets its four default targets, in the file's order.
TEST_F(ShippedMacroMappingTest, LoadsAndEveryTargetNamesARealParameter)
{
    TarnixTest::LogCapture log;
    auto controller = MakeProduct();
    ASSERT_NE(mMappings, nullptr);
    for (const char* failure :
         {"[XML] Error", "Error on opening", "Couldn't find parameter", "Can't find parameter",
          "Can't set mapping", "macro parameters, but", "Can't find mapping family"})
        EXPECT_FALSE(log.Contains(failure)) << failure << "\n" << log.Text();

    ParamMappingMgr fresh(*controller, controller->GetParamDescProxy());
    EXPECT_TRUE(fresh.LoadConfig());
    // The macros' families, then those of the assignable controls every description holds.
    ASSERT_EQ(mMappings->GetFamilies().size(), static_cast<std::size_t>(kMacroCount) + 2);
    for (const auto& family : mMappings->GetFamilies())
    {
        ASSERT_EQ(family.mPages.size(), 1u) << family.mName;
        std::set<std::string> names;
        for (const auto& dest : family.mPages[0])
        {
            const int32_t id = controller->GetSlot0ParamIdByName(dest.mName);
            EXPECT_GE(id, 0) << family.mName << ": " << dest.mName;
            EXPECT_EQ(id & static_cast<int32_t>(Meridane::WrapperLib::kInternalParamIdFlag), 0)
                << dest.mName;
            EXPECT_TRUE(names.insert(dest.mName).second)
                << family.mName << " lists " << dest.mName << " twice";
        }
        EXPECT_GE(family.mPages[0].size(), static_cast<std::size_t>(kTargetsPerMacro))
            << family.mName;
    }
    EXPECT_EQ(mMappings->GetFamilies()[kMacroCount].mName, "__Mapped__");
    EXPECT_EQ(mMappings->GetFamilies()[kMacroCount + 1].mName, "__HW_Mapped__");

    ASSERT_EQ(mMappings->GetMacros().size(), static_cast<std::size_t>(kMacroCount));
    for (int m = 0; m < kMacroCount; ++m)
    {
        const int32_t macro = mMappings->GetMacros()[static_cast<std::size_t>(m)];
        const auto& page = mMappings->GetFamilies()[static_cast<std::size_t>(m)].mPages[0];
        EXPECT_EQ(mMappings->GetFamilies()[static_cast<std::size_t>(m)].mName,
                  "Macro" + std::to_string(m + 1) + "Target");
        for (int n = 0; n < kTargetsPerMacro; ++n)
        {
            int32_t target = -1;
            ASSERT_TRUE(mMappings->GetMappedAt(macro, target, n))
                << "macro " << m + 1 << " target " << n;
            EXPECT_EQ(target,
                      controller->GetSlot0ParamIdByName(page[static_cast<std::size_t>(n)].mName));
        }
        // The host title is the macro's shown name.
        EXPECT_EQ(controller->GetVstParamById(static_cast<ParamID>(macro))->GetName(),
                  controller->GetParameterDescriptor(macro).mDisplayName);
    }
    Terminate(controller);
}

// Each macro moved from rest to full changes what a held note sounds like; at rest the
// product sounds as it did without macros. The note is played on the engine's own initial
// program (every value a preset without it stands for): at Init, the start-up sound, delay and
// chorus are off, the filter is open and the sustain full, so Space, Sustain and Shape have
// nothing there to move.
TEST_F(ShippedMacroMappingTest, EachMacroChangesTheSoundOfAHeldNote)
{
    auto controller = MakeProduct();
    ASSERT_NE(mMappings, nullptr);
    for (int32_t index = 0; index < controller->getParameterCount(); ++index)
    {
        const auto& descriptor = controller->GetParameterDescriptor(index);
        if (descriptor.mAbsentValue)
        {
            ASSERT_TRUE(controller->SetParamFromX(2, static_cast<ParamID>(index),
                                                  TarnixTest::Float(*descriptor.mAbsentValue)));
        }
    }
    ASSERT_EQ(mMappings->GetMacros().size(), static_cast<std::size_t>(kMacroCount));

    const std::vector<float> rest = RenderHeldNote(*controller);
    ASSERT_EQ(RenderHeldNote(*controller), rest) << "the engine renders the same note alike";
    const double restLevel = Rms(rest);
    ASSERT_GT(restLevel, 0.01) << "the note sounds";

    for (int m = 0; m < kMacroCount; ++m)
    {
        const auto macro =
            static_cast<ParamID>(mMappings->GetMacros()[static_cast<std::size_t>(m)]);
        SCOPED_TRACE(controller->GetParameterDescriptor(static_cast<int32_t>(macro)).mDisplayName);
        std::vector<std::pair<ParamID, float>> before;
        for (int n = 0; n < kTargetsPerMacro; ++n)
        {
            int32_t target = -1;
            ASSERT_TRUE(mMappings->GetMappedAt(static_cast<int32_t>(macro), target, n));
            before.emplace_back(static_cast<ParamID>(target),
                                controller->GetVstParameterValue(target));
        }
        ASSERT_TRUE(controller->SetParamFromX(0, macro, TarnixTest::Float(1.0f)));
        bool moved = false;
        for (const auto& [target, value] : before)
            moved =
                moved || controller->GetVstParameterValue(static_cast<int32_t>(target)) != value;
        EXPECT_TRUE(moved) << "some target moves";

        const std::vector<float> full = RenderHeldNote(*controller);
        ASSERT_EQ(full.size(), rest.size());
        std::vector<float> difference(rest.size());
        for (std::size_t i = 0; i < rest.size(); ++i)
            difference[i] = full[i] - rest[i];
        const double change = Rms(difference) / restLevel;
        EXPECT_GT(change, 0.1) << "relative change " << change;

        // Back at rest, every target is where it was.
        ASSERT_TRUE(controller->SetParamFromX(0, macro, TarnixTest::Float(0.0f)));
        for (const auto& [target, value] : before)
            EXPECT_NEAR(controller->GetVstParameterValue(static_cast<int32_t>(target)), value,
                        1e-6f);
    }
    EXPECT_EQ(RenderHeldNote(*controller), rest);
    Terminate(controller);
}

// The product's mapping user interface: "Macro Edited" has a none item and one per macro, so
// 0.125 is the first macro; its second target taken from the LFO rate, and named by the user.
TEST_F(ShippedMacroMappingTest, TheUserAssignsAndNamesAMacro)
{
    auto controller = MakeProduct();
    ASSERT_NE(mMappings, nullptr);
    auto id = [&](const char* inName) { return controller->GetSlot0ParamIdByName(inName); };
    auto set = [&](const char* inName, float inValue) {
        return controller->SetParamFromX(10, static_cast<ParamID>(id(inName)),
                                         TarnixTest::Float(inValue));
    };
    ASSERT_TRUE(set("Macro Edited", 0.125f));
    ASSERT_TRUE(set("MacroAssignIndex", 0.4f));  // item 2 of 5: the second target
    EXPECT_TRUE(mMappings->IsMacroAssign());
    EXPECT_EQ(mMappings->GetSelectedMappable(), id("Macro1"));
    EXPECT_EQ(controller->GetParamFloatValue(id("CurrentMapAssignTargetParamId")),
              static_cast<float>(id("AMOUNT")));

    controller->SetLastSelectedParameterId(id("LFO_RATE"), false, nullptr);
    int32_t target = -1;
    ASSERT_TRUE(mMappings->GetMappedAt(id("Macro1"), target, 1));
    EXPECT_EQ(target, id("LFO_RATE"));
    const float rate = controller->GetVstParameterValue(id("LFO_RATE"));
    ASSERT_TRUE(
        controller->SetParamFromX(0, static_cast<ParamID>(id("Macro1")), TarnixTest::Float(0.5f)));
    EXPECT_NEAR(controller->GetVstParameterValue(id("LFO_RATE")),
                rate + (0.7f - 0.5f) * 2.0f * 0.5f, 1e-6f);

    std::vector<uint8_t> name = {'A', 'i', 'r', 0};
    ASSERT_TRUE(controller->SetParamFromX(2, static_cast<ParamID>(id("Macro1Name")),
                                          TarnixTest::Data(name)));
    EXPECT_EQ(controller->GetVstParamById(static_cast<ParamID>(id("Macro1")))->GetName(), "Air");
    Terminate(controller);
}
