// The product skin's vocal filter pad with its vowel pins and the motion recorder's curves,
// built over the fake parameter model and handled with the mouse: a drag on the pad moves the
// listener inside one edit per parameter, a drag on a vowel's pin moves that vowel, and a
// curve shows its 384 samples and takes a pencil stroke as a 1536-byte value. Each vowel's pin
// says its vowel, at 1x and 2x alike (pictures in build/screenshots/).

#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/widgets/editors/CurveEditor.h"
#include "jucemeridanelib/widgets/editors/CurveSmallView.h"
#include "jucemeridanelib/widgets/pads/VocalFilterComponentXY.h"
#include "jucemeridanelib/widgets/pads/XYParameterPin.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"
#include "jucemeridanelib/widgets/support/ProductSkinFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace TarnixTest;
using namespace Meridane::JuceMeridaneLib;
using DeclarativeUI::SmartComponent;

class ProductCurvesAndPadsTest : public ProductSkinFixture
{
protected:
    ProductCurvesAndPadsTest() : ProductSkinFixture({}) {}
    void SetUp() override
    {
        ProductSkinFixture::SetUp();
        ExpectOnlyTheNoLibraryError(mLog.Text());
        mRoot->setVisible(true);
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

// The pins painted at 1x and 2x: each holds its letter, dark on its light face, as tall as a
// label's capital (a 10-pixel face draws capitals 7 pixels high), no two alike, and the 2x
// letter is the 1x letter drawn twice as fine.
TEST_F(ProductCurvesAndPadsTest, EachVowelPinSaysItsVowel)
{
    auto* pad = Get<VocalFilterComponentXY>("VocalPad");
    ASSERT_NE(pad, nullptr);
    ShowPage(*pad);
    const std::string folder = std::string(TARNIX_BINARY_DIR) + "/screenshots/";
    std::map<std::string, juce::Rectangle<int>> letters1x;
    for (const float scale : {1.0f, 2.0f})
    {
        const int factor = static_cast<int>(scale);
        SCOPED_TRACE(factor);
        EXPECT_TRUE(WritePng(folder + "vocal_pad_" + std::to_string(factor) + "x.png",
                             PaintComponent(*pad, scale)));
        std::vector<juce::Image> pins;
        for (const char* vowel : {"A", "E", "I", "O", "U"})
        {
            SCOPED_TRACE(vowel);
            auto* pin = Get<XYParameterPin>(std::string("Vowel") + vowel);
            ASSERT_NE(pin, nullptr);
            EXPECT_EQ(vowel, pin->GetText());
            const juce::Image image = PaintComponent(*pin, scale);
            pins.push_back(image);
            // The letter: the ink, pixels well darker than the face, inside it.
            juce::Rectangle<int> letter;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt(x, y).getAlpha() > 200 &&
                        image.getPixelAt(x, y).getBrightness() < 0.6f)
                        letter = letter.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                                  : letter.getUnion({x, y, 1, 1});
            ASSERT_FALSE(letter.isEmpty()) << "no letter on the pin";
            EXPECT_TRUE(image.getBounds().reduced(factor).contains(letter)) << letter.toString();
            EXPECT_GE(letter.getHeight(), 6 * factor) << letter.toString();
            EXPECT_GT(CountPixels(image, image.getBounds(),
                                  [](juce::Colour c) { return c.getBrightness() > 0.8f; }),
                      image.getWidth() * image.getHeight() / 2)
                << "the face stays light";
            if (factor == 1)
                letters1x[vowel] = letter;
            else
                EXPECT_NEAR(2 * letters1x[vowel].getHeight(), letter.getHeight(), 2)
                    << letters1x[vowel].toString() << " at 1x, " << letter.toString();
        }
        juce::Image strip = Canvas(pins.front().getWidth() * 5, pins.front().getHeight());
        {
            juce::Graphics g(strip);
            for (std::size_t i = 0; i < pins.size(); ++i)
                g.drawImageAt(pins[i], static_cast<int>(i) * pins.front().getWidth(), 0);
        }
        EXPECT_TRUE(WritePng(folder + "vocal_pins_" + std::to_string(factor) + "x.png", strip));
        for (std::size_t a = 0; a < pins.size(); ++a)
            for (std::size_t b = a + 1; b < pins.size(); ++b)
            {
                int differing = 0;
                for (int y = 0; y < pins[a].getHeight(); ++y)
                    for (int x = 0; x < pins[a].getWidth(); ++x)
                        differing +=
                            ColourNear(pins[a].getPixelAt(x, y), pins[b].getPixelAt(x, y), 40) ? 0
                                                                                               : 1;
                EXPECT_GE(differing, 4 * factor * factor) << "pins " << a << " and " << b;
            }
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

// The motion recorder's curves as the engine and the hand move them: each voice's remanence is
// one trail on the small view, and a tool's preview glows over the editor's curve without taking
// anything of the curve's picture away outside its own stroke. Pictures at 1x and 2x in
// build/screenshots/.
TEST_F(ProductCurvesAndPadsTest, TheMotionCurvesShowEachVoicesTrailAndAPreviewOverTheCurve)
{
    auto* view = Get<CurveSmallView>("Curve1View");
    auto* editor = Get<CurveEditor>("Curve1Editor");
    ASSERT_TRUE(view != nullptr && editor != nullptr);
    ShowPage(*editor);
    ShowPage(*view);
    FakeParameter& curve = Param("COURBE1_RECORDER");
    std::vector<float> samples(384);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.6f * std::sin(static_cast<float>(i) * 0.03f) - 0.2f;
    std::memcpy(curve.mData.data(), samples.data(), curve.mData.size());
    // Three voices of ten positions each, every step three samples back; the others silent.
    FakeParameter& trails = Param("COURBE1_REMANENCE");
    ASSERT_EQ(trails.mData.size(), 1280u);
    std::vector<float> positions(320, 0.0f);
    for (std::size_t voice = 0; voice < 3; ++voice)
        for (std::size_t k = 0; k < 10; ++k)
            positions[voice * 10 + k] = static_cast<float>(100 * (voice + 1) - 3 * k);
    std::memcpy(trails.mData.data(), positions.data(), trails.mData.size());
    mModel.SetFromHost(mNames.at("COURBE1_RECORDER"), 0.0f);
    mModel.SetFromHost(mNames.at("COURBE1_REMANENCE"), 0.0f);
    ASSERT_EQ(view->GetRemanencePaths().size(), 3u);
    const float column = static_cast<float>(view->getWidth()) / 384.0f;
    for (std::size_t voice = 0; voice < 3; ++voice)
    {
        const juce::Rectangle<float> bounds = view->GetRemanencePaths()[voice].getBounds();
        EXPECT_NEAR(bounds.getX(), static_cast<float>(100 * (voice + 1) - 27) * column, 0.01f);
        EXPECT_NEAR(bounds.getRight(), static_cast<float>(100 * (voice + 1)) * column, 0.01f);
    }

    const float w = static_cast<float>(editor->getWidth());
    const float h = static_cast<float>(editor->getHeight());
    std::vector<juce::Image> before;
    for (const float scale : {1.0f, 2.0f})
        before.push_back(PaintComponent(*editor, scale));
    editor->CallSlot<void(int)>("SetActive", CurveEditor::kLine);
    PressAndDrag(*editor, {w * 0.25f, 1.0f}, {{w * 0.5f, 1.0f}, {w * 0.75f, 1.0f}});
    ASSERT_FALSE(editor->GetPreviewPath().isEmpty());
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const std::string suffix = std::to_string(static_cast<int>(scale)) + "x.png";
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/motion-curve-view-trails-" + suffix,
                 PaintComponent(*view, scale));
        const juce::Image preview = PaintComponent(*editor, scale);
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/motion-curve-editor-preview-" +
                     suffix,
                 preview);
        // Below the preview's stroke and its glow (line 3, glow 10 wide) the editor shows what
        // it showed before the press.
        const juce::Image& still = before[scale == 1.0f ? 0 : 1];
        int differing = 0;
        for (int y = static_cast<int>(10.0f * scale); y < static_cast<int>(h * scale); ++y)
            for (int x = 0; x < preview.getWidth(); ++x)
                differing += preview.getPixelAt(x, y) != still.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
    editor->mouseUp(MouseEventAt(*editor, {w * 0.75f, 1.0f}, {}, {w * 0.25f, 1.0f}));
}

}  // namespace
