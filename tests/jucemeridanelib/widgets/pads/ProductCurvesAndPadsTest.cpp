// The product skin's vocal filter pad with its vowel pins and the motion recorder's curves,
// built over the fake parameter model and handled with the mouse: a drag on the pad moves the
// listener inside one edit per parameter, a drag on a vowel's pin moves that vowel, and a
// curve shows its 384 samples and takes a pencil stroke as a 1536-byte value.

#include "jucemeridanelib/widgets/editors/CurveEditor.h"
#include "jucemeridanelib/widgets/editors/CurveSmallView.h"
#include "jucemeridanelib/widgets/pads/VocalFilterComponentXY.h"
#include "jucemeridanelib/widgets/pads/XYParameterPin.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"
#include "jucemeridanelib/widgets/support/ProductSkinSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace TarnixTest;
using namespace Meridane::JuceMeridaneLib;
using DeclarativeUI::SmartComponent;

class ProductCurvesAndPadsTest : public UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        UseProductResources("1x");
        mNames = LoadProductParameters(mModel);
        mRoot = std::make_unique<SmartComponent>("Root");
        mBuilder = std::make_unique<ProductSkinBuilder>(mRoot.get(), mModel, mNames);
        ASSERT_TRUE(mBuilder->BuildUI(ProductSkinPath(), "", false)) << mLog.Text();
        ExpectOnlyTheNoLibraryError(mLog.Text());
        mRoot->setVisible(true);
    }
    void TearDown() override
    {
        mBuilder.reset();
        mRoot.reset();
        UiSingletonsTest::TearDown();
    }
    template <typename T>
    T* Get(const std::string& title) const
    {
        return dynamic_cast<T*>(mBuilder->GetComponent(title));
    }
    FakeParameter& Param(const std::string& name) { return mModel.mParams.at(mNames.at(name)); }
    // The page holding `component` is shown.
    static void ShowPage(juce::Component& component)
    {
        for (juce::Component* c = &component; c != nullptr; c = c->getParentComponent())
            c->setVisible(true);
    }

    LogCapture mLog;
    FakeParameterModel mModel;
    std::map<std::string, ParamId> mNames;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<ProductSkinBuilder> mBuilder;
};

TEST_F(ProductCurvesAndPadsTest, ThePadMovesTheListenerAndEachPinItsVowel)
{
    auto* pad = Get<VocalFilterComponentXY>("VocalPad");
    ASSERT_NE(pad, nullptr);
    ShowPage(*pad);
    mModel.TakeLog();
    const float w = static_cast<float>(pad->getWidth());
    const float h = static_cast<float>(pad->getHeight());
    Drag(*pad, {w / 2, h / 2}, {{w * 0.4f, h * 0.45f}, {w * 0.45f, h * 0.4f}});
    EXPECT_NEAR(Param("FORMANT_LISTENER_X").mValue, 0.45f, 1e-4f);
    EXPECT_NEAR(Param("FORMANT_LISTENER_Y").mValue, 0.6f, 1e-4f);
    const std::map<int, GestureCounts> counts = CountGestures(mModel.TakeLog());
    EXPECT_EQ(counts.size(), 2u);
    for (const auto& [id, c] : counts)
    {
        EXPECT_EQ(c.mBegins, 1) << id;
        EXPECT_EQ(c.mEnds, 1) << id;
        EXPECT_TRUE(c.mOrdered) << id;
        EXPECT_TRUE(static_cast<ParamId>(id) == mNames.at("FORMANT_LISTENER_X") ||
                    static_cast<ParamId>(id) == mNames.at("FORMANT_LISTENER_Y"));
    }

    for (const char* vowel : {"A", "E", "I", "O", "U"})
    {
        SCOPED_TRACE(vowel);
        auto* pin = Get<XYParameterPin>(std::string("Vowel") + vowel);
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->getParentComponent(), pad);
        const float x = Param(std::string("FORMANT_") + vowel + "_X").mValue;
        mModel.TakeLog();
        Drag(*pin, {4.0f, 4.0f}, {{4.0f + (x < 0.5f ? 40.0f : -40.0f), 4.0f}});
        EXPECT_NE(Param(std::string("FORMANT_") + vowel + "_X").mValue, x);
        const std::map<int, GestureCounts> moved = CountGestures(mModel.TakeLog());
        EXPECT_EQ(moved.size(), 2u);
        EXPECT_EQ(moved.count(static_cast<int>(mNames.at(std::string("FORMANT_") + vowel + "_Y"))),
                  1u);
    }
}

TEST_F(ProductCurvesAndPadsTest, EachMotionCurveShowsItsSamplesAndTakesAPencilStroke)
{
    for (int t = 1; t <= 4; ++t)
    {
        SCOPED_TRACE(t);
        const std::string n = std::to_string(t);
        auto* view = Get<CurveSmallView>("Curve" + n + "View");
        auto* editor = Get<CurveEditor>("Curve" + n + "Editor");
        ASSERT_TRUE(view != nullptr && editor != nullptr);
        ShowPage(*editor);
        FakeParameter& curve = Param("COURBE" + n + "_RECORDER");
        EXPECT_EQ(curve.mData.size(), 1536u);
        std::vector<float> samples(384);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin(static_cast<float>(i) * 0.05f);
        std::memcpy(curve.mData.data(), samples.data(), curve.mData.size());
        mModel.SetFromHost(mNames.at("COURBE" + n + "_RECORDER"), 0.0f);
        EXPECT_EQ(view->GetSampleCount(), 384);
        EXPECT_EQ(editor->GetSampleCount(), 384);
        EXPECT_EQ(view->GetRemanenceParamId(), mNames.at("COURBE" + n + "_REMANENCE"));
        EXPECT_EQ(view->GetQuantizationParamId(), mNames.at("COURBE" + n + "_QUANT"));

        const float w = static_cast<float>(editor->getWidth());
        const float h = static_cast<float>(editor->getHeight());
        mModel.TakeLog();
        Drag(*editor, {1.0f, h - 1.0f}, {{w / 2, 1.0f}, {w - 1.0f, 1.0f}});
        const std::vector<std::string> log = mModel.TakeLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(),
                  "data " + std::to_string(mNames.at("COURBE" + n + "_RECORDER")) + " 1536");
        std::vector<float> written(384);
        std::memcpy(written.data(), curve.mData.data(), 1536);
        EXPECT_GT(written[300], 0.9f);
        EXPECT_LT(written[2], -0.8f);
        EXPECT_EQ(editor->GetUndoHistory().size(), 3u);  // the zeros, the sine, the stroke
    }
}

}  // namespace
