// What the host sees of the product's parameters: names, units, step counts and value texts
// (the engine's, from the built engine library, or the description's forms without one), and
// typed texts read back.
#include "ControllerTestSupport.h"

#include "engine/interface/EngineLibraryName.h"
#include "wrapperlib/Controller/EngineValueTexts.h"

#include <pluginterfaces/base/ustring.h>

using namespace TarnixTest;
using Meridane::WrapperLib::ParameterDescriptor;

namespace {

std::string ToUtf8(const Steinberg::Vst::TChar* inText)
{
    Steinberg::String text(inText);
    text.toMultiByte(Steinberg::kCP_Utf8);
    return text.text8();
}

// mController starts null and each derived fixture fills it: ProductValueTextsTest in Start,
// FixtureValueTextsTest in its constructor. The helpers use it without a check, so they must not
// be called earlier.
class BaseControllerValueTextsTest : public ControllerTest
{
protected:
    std::string TextOf(ParamID inId, double inValue)
    {
        Steinberg::Vst::String128 text = {};
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function. If the call fails without writing, the zeroed buffer yields an empty text.
        EXPECT_EQ(mController->getParamStringByValue(inId, inValue, text), Steinberg::kResultOk);
        return ToUtf8(text);
    }
    bool ValueOf(ParamID inId, const std::string& inText, double& outValue)
    {
        Steinberg::Vst::String128 text = {};
        Steinberg::UString(text, 128).fromAscii(inText.c_str());
        return mController->getParamValueByString(inId, text, outValue) == Steinberg::kResultOk;
    }
    // The text of a value reads back as a value with the same text.
    void ExpectRoundTrip(ParamID inId, double inValue)
    {
        // Texts are compared, not values, because a text is rounded: with two decimals, 0.5 and
        // 0.50001 of AMOUNT would both read 50.00 %, so back may differ slightly from inValue. In
        // an item list, neighbouring values can share one item.
        const std::string text = TextOf(inId, inValue);
        double back = -1.0;
        ASSERT_TRUE(ValueOf(inId, text, back)) << inId << " \"" << text << "\"";
        EXPECT_EQ(TextOf(inId, back), text) << inId << " at " << inValue << " back " << back;
    }

    Steinberg::IPtr<BaseController> mController;
};

// The product's own description and engine library.
class ProductValueTextsTest : public BaseControllerValueTextsTest
{
protected:
    ProductValueTextsTest()
    {
        // GoogleTest builds a new fixture for each test, and copy_file without options throws if
        // the target exists, so mResources must not already hold these files when a test starts.
        std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml",
                                   mResources + "/Tarnix3.xml");
        const std::filesystem::path library =
            std::filesystem::path(mResources) /
            Meridane::Processor::ComposeEngineLibraryFileText("x86_64-linux", "tarnixProcessor");
        std::filesystem::create_directories(library.parent_path());
        std::filesystem::copy_file(TARNIX_PROCESSOR_LIBRARY, library);
    }
    // Start assigns mController before initialising it, so a controller whose initialize failed is
    // terminated as well; a test that never called Start has nothing to end.
    ~ProductValueTextsTest() override
    {
        if (mController)
            Terminate(mController);
    }

    void Start(bool inWithEngine)
    {
        // The services stay the fake ones except the creator of value texts, which is the real
        // default when an engine is wanted. It has to be set before NewController takes the
        // services.
        Meridane::WrapperLib::ControllerServices services = FakeServices();
        if (inWithEngine)
            services.mCreateValueTexts =
                Meridane::WrapperLib::ControllerServices::Default().mCreateValueTexts;
        mController = NewController(services, "Tarnix3");
        ASSERT_EQ(mController->initialize(mHost), Steinberg::kResultOk);
    }
    ParamID Id(const std::string& inName) { return IdOf(*mController, inName); }
};

TEST_F(ProductValueTextsTest, EveryHostParameterShowsItsDescription)
{
    Start(false);
    const auto& proxy = mController->GetParamDescProxy();
    const uint32_t count = proxy.GetNbVstParams(0);
    ASSERT_GT(count, 2080u);
    ASSERT_EQ(mController->getParameterCount(), static_cast<Steinberg::int32>(count));
    // In slot 0 the position in the host's list, the parameter id and the descriptor's index are
    // one number, which is why i serves for all three.
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParameterDescriptor& descriptor = proxy.GetDescriptorInSlot(0, i);
        Steinberg::Vst::ParameterInfo info = {};
        ASSERT_EQ(mController->getParameterInfo(static_cast<Steinberg::int32>(i), info),
                  Steinberg::kResultOk);
        EXPECT_EQ(info.id, i);
        EXPECT_EQ(ToUtf8(info.title), descriptor.mDisplayName) << i;
        EXPECT_EQ(ToUtf8(info.units), descriptor.mUnitText) << i;
        const auto items = static_cast<Steinberg::int32>(descriptor.mDiscreteItems.size());
        // VST3 counts the steps between states, not the states: four items give 3, while 0 means a
        // continuous value. A list with a single item gives 0 too.
        EXPECT_EQ(info.stepCount, items > 0 ? items - 1 : 0) << descriptor.mName;
        // The MIDI CC helpers' described default is -1, "no controller position"; hosts are
        // told a normalised default, the controller at rest.
        const float defaultValue = std::min(std::max(descriptor.mData.GetFloat(), 0.0f), 1.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(info.defaultNormalizedValue), defaultValue)
            << descriptor.mName;
        EXPECT_EQ(info.flags, descriptor.mVstFlags) << descriptor.mName;
        EXPECT_FLOAT_EQ(static_cast<float>(mController->getParamNormalized(i)), defaultValue)
            << descriptor.mName;
    }
    // Recreating slot 0 brings back exactly the described parameters at their defaults.
    mController->SetParamFromX(2, Id("CUT_OFF"), Float(0.5f));
    // CUT_OFF was moved to 0.5 first, so the 1.0 expected below shows that its value was really
    // reset, and the unchanged count shows that the parameters were replaced, not appended.
    mController->CreateAndAddAllParameters(0, 0);
    EXPECT_EQ(mController->getParameterCount(), static_cast<Steinberg::int32>(count));
    EXPECT_EQ(mController->GetVstParameterValue(static_cast<int32_t>(Id("CUT_OFF"))), 1.0f)
        << "Init's open filter";

    LogCapture log;
    mController->CreateAndAddAllParameters(3, 0);
    EXPECT_TRUE(log.Contains("Bad slot id 3"));
    EXPECT_EQ(mController->getParameterCount(), static_cast<Steinberg::int32>(count));
}

TEST_F(ProductValueTextsTest, HostTextsAreTheEnginesAndReadBack)
{
    Start(true);
    // Forms as the engine writes them.
    EXPECT_EQ(TextOf(Id("DRY_WET_DELAI"), 0.25), "Wet:25.00 % Dry:75.00 %");
    EXPECT_EQ(TextOf(Id("AMOUNT"), 0.5), "50.00 %");
    EXPECT_EQ(TextOf(Id("TUNE"), 0.75), "2.5000");
    // rfind with start position 0 is a test for a prefix; the digits after it are left open, and
    // the three checks that follow pin just the unit.
    EXPECT_EQ(TextOf(Id("CUT_OFF"), 0.5).rfind("0.00 : 99", 0), 0u) << TextOf(Id("CUT_OFF"), 0.5);
    EXPECT_NE(TextOf(Id("VOLUME"), 0.5).find(" dB"), std::string::npos);
    EXPECT_NE(TextOf(Id("SPEED_DELAI_LEFT"), 0.5).find(" ms"), std::string::npos);
    EXPECT_NE(TextOf(Id("TEMPS_ATTAQUE_VCF"), 0.3).find(" ms"), std::string::npos);
    // Item lists show their items.
    EXPECT_EQ(TextOf(Id("SYNC_DELAI"), 1.0),
              mController->GetParameterDescriptor(static_cast<int32_t>(Id("SYNC_DELAI")))
                  .mDiscreteItems.back());

    const char* const names[] = {"VOLUME",       "PORTAMENTO",    "TUNE",
                                 "SPEED_CHORUS", "DRY_WET_DELAI", "SPEED_DELAI_LEFT",
                                 "CUT_OFF",      "EMPHASIS",      "TEMPS_ATTAQUE_VCF",
                                 "FINE_OSC2",    "ACCORD_OSC2",   "SYNC_DELAI",
                                 "WAVE_OSC1"};
    for (const char* name : names)
        for (double value : {0.0, 0.2, 0.5, 0.77, 1.0})
            ExpectRoundTrip(Id(name), value);

    double value = -1.0;
    EXPECT_FALSE(ValueOf(Id("CUT_OFF"), "open", value));
    EXPECT_TRUE(ValueOf(Id("AMOUNT"), "150 %", value));  // beyond the range: the nearest end
    EXPECT_EQ(value, 1.0);
}

TEST_F(ProductValueTextsTest, TextsFollowTheValuesTheyDependOn)
{
    Start(true);
    const ParamID fine = Id("FINE_OSC2");
    // Both texts are asked for at the same 0.5, so a difference has to come from ACCORD_OSC2,
    // which moves between the two calls.
    const std::string before = TextOf(fine, 0.5);
    mController->SetParamFromX(2, Id("ACCORD_OSC2"), Float(0.75f));
    const std::string after = TextOf(fine, 0.5);
    // The fine tune's text starts with the coarse tune.
    const auto beforeNumbers = Meridane::WrapperLib::ExtractNumbers(before);
    const auto afterNumbers = Meridane::WrapperLib::ExtractNumbers(after);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(beforeNumbers.empty());
    ASSERT_FALSE(afterNumbers.empty());
    EXPECT_NE(beforeNumbers.front(), afterNumbers.front()) << before << " / " << after;
    // The text of the value asked for does not change the parameter.
    EXPECT_EQ(mController->GetVstParameterValue(static_cast<int32_t>(fine)), 0.5f);
}

// The engine is started by the first text asked for, not by the instance: an instance whose
// host never asks carries no second engine. It starts with the values set before.
TEST_F(ProductValueTextsTest, TheEngineStartsAtTheFirstTextWithTheValuesSetBefore)
{
    // The absence checked before the first text proves something only if this message would be
    // logged at all; the check after that text, under the same configuration, confirms that it is.
    ScopedLogConfig config("process info\n");
    LogCapture log;
    Start(true);
    const ParamID coarse = Id("ACCORD_OSC2");
    const ParamID fine = Id("FINE_OSC2");
    const float initial = mController->GetVstParameterValue(static_cast<int32_t>(coarse));
    mController->SetParamFromX(2, coarse, Float(0.75f));
    EXPECT_FALSE(log.Contains("parameters bound to"));

    const std::string moved = TextOf(fine, 0.5);
    EXPECT_TRUE(log.Contains("parameters bound to"));
    mController->SetParamFromX(2, coarse, Float(initial));
    // The coarse value goes back and forth: the text differs at initial and equals moved again at
    // 0.75. So the engine took the 0.75 set before its start, and still follows later changes.
    EXPECT_NE(TextOf(fine, 0.5), moved);
    mController->SetParamFromX(2, coarse, Float(0.75f));
    EXPECT_EQ(TextOf(fine, 0.5), moved);
    EXPECT_EQ(TarnixTest::CountOf(log.Text(), "parameters bound to"), 1);
}

// A product whose engine library is missing: the description's forms.
class FixtureValueTextsTest : public BaseControllerValueTextsTest
{
protected:
    FixtureValueTextsTest() { mController = MakeReadyController(); }
    ~FixtureValueTextsTest() override { Terminate(mController); }
    ParamID Id(const std::string& inName) { return IdOf(*mController, inName); }
};

TEST_F(FixtureValueTextsTest, WithoutEngineTheDescriptionsFormsAreShown)
{
    // The two attack texts fit a linear range of 0 to 4 s: 0.375 * 4 = 1.5 s and 0.0625 * 4 = 0.25
    // s, shown as 250 ms.
    EXPECT_EQ(TextOf(Id("Attack"), 0.375), "1.500 s");
    EXPECT_EQ(TextOf(Id("Attack"), 0.0625), "250 ms");
    // This fits a range of 24 dB starting at -12 dB: 15.5 - 12 = 3.5.
    EXPECT_EQ(TextOf(Id("Gain"), 15.5 / 24.0), "3.50 dB");
    EXPECT_EQ(TextOf(Id("Wave"), 0.5), "Triangle");
    EXPECT_EQ(TextOf(Id("Drive"), 0.25), "0.250");
    for (const char* name : {"Attack", "Gain", "Wave", "Drive"})
        for (double value : {0.0, 0.1, 0.5, 0.9, 1.0})
            ExpectRoundTrip(Id(name), value);

    double value = -1.0;
    ASSERT_TRUE(ValueOf(Id("Attack"), "250 ms", value));
    EXPECT_NEAR(value, 0.0625, 1e-6);
    EXPECT_FALSE(ValueOf(Id("Wave"), "Noise", value));
    Steinberg::Vst::String128 text = {};
    // Where no text can be given, the controller answers kResultFalse so that the host learns it;
    // an id that names no parameter and a null text get the same answer.
    EXPECT_EQ(mController->getParamStringByValue(Id("Curve"), 0.5, text), Steinberg::kResultFalse);
    EXPECT_EQ(mController->getParamStringByValue(0x7FFFFFF0u, 0.5, text), Steinberg::kResultFalse);
    EXPECT_EQ(mController->getParamValueByString(Id("Drive"), nullptr, value),
              Steinberg::kResultFalse);
}

}  // namespace
