// The 3D wave display rendered through a real OpenGL context (Mesa's software renderer under the
// virtual display): the surface of valid slices lights the pixels where it lies and only there,
// the camera parameters move it, and invalid slices are left out. A picture of one frame goes to
// build/screenshots/.

#include "jucemeridanelib/widgets/straven/ThreeDWaveDisplay.h"

#include "jucemeridanelib/widgets/straven/AdditiveTestSupport.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace TarnixTest;
using namespace TarnixTest::Additive;
using Meridane::JuceMeridaneLib::ThreeDWaveDisplay;

constexpr int kWidth = 600;
constexpr int kHeight = 400;

class ThreeDWaveDisplayWindowTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        AddSliceParameters(mModel, {{0.0f, 0.0f}}, 1);
        // Eye (0.5, 0.6, 0.5) over the surface's middle, looking at (0.5, 0, 0.4).
        const float view[] = {0.75f, 0.8f, 0.75f, 0.75f, 0.5f, 0.7f};
        for (ParamId id = 10; id <= 15; ++id)
            mModel.AddContinuous(id, "View", view[id - 10]);
        mModel.AddData(20, "Play", std::vector<char>(288, 0));
        for (int s = 0; s < 51; ++s)
        {
            std::vector<float> values(24);
            for (int k = 0; k < 24; ++k)
                values[static_cast<std::size_t>(k)] =
                    0.2f +
                    0.1f * std::sin(0.3f * static_cast<float>(k) + 0.2f * static_cast<float>(s));
            mModel.mParams[BlockId(1, s)].mData = Block(s, 1.0f, values);
        }
        std::string body = R"(<3dwavedisplay title="Waves" x="0" y="0" w="600" h="400">)";
        for (ParamId id : {10u, 11u, 12u, 13u, 14u, 15u, kFrame, 20u, kBlocks})
            body += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        ASSERT_TRUE(
            Build(Skin(body + "</3dwavedisplay>", "", "", R"(x="0" y="0" w="600" h="400")")))
            << LogText();
        mDisplay = Get<ThreeDWaveDisplay>("Waves");
        ASSERT_NE(mDisplay, nullptr);
        mRoot->setSize(kWidth, kHeight);
        mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mRoot->setVisible(true);
        mContext.setComponentPaintingEnabled(false);
        mContext.attachTo(*mRoot);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    }
    void TearDown() override
    {
        mContext.detach();
        mRoot->removeFromDesktop();
        // The context's last messages go before the next test's window.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        WidgetBuilderTest::TearDown();
    }
    // One frame, read back: top row first, RGBA.
    juce::Image Render()
    {
        juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
        std::vector<juce::uint8> pixels(static_cast<std::size_t>(kWidth * kHeight * 4));
        mContext.executeOnGLThread(
            [this, &pixels](juce::OpenGLContext&) {
                using namespace juce::gl;
                glViewport(0, 0, kWidth, kHeight);
                mDisplay->RenderOpenGL();
                glFinish();
                glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            },
            true);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const juce::uint8* p =
                    pixels.data() + 4 * (static_cast<std::size_t>(kHeight - 1 - y) * kWidth +
                                         static_cast<std::size_t>(x));
                image.setPixelAt(x, y, juce::Colour(p[0], p[1], p[2]));
            }
        return image;
    }
    static int Lit(const juce::Image& image, juce::Rectangle<int> area)
    {
        return CountPixels(image, area, [](juce::Colour c) {
            return c.getRed() + c.getGreen() + c.getBlue() > 30;
        });
    }

    ThreeDWaveDisplay* mDisplay = nullptr;
    juce::OpenGLContext mContext;
};

TEST_F(ThreeDWaveDisplayWindowTest, RendersTheValidSlicesWhereTheSurfaceLies)
{
    ASSERT_TRUE(mContext.isAttached());
    ASSERT_EQ(mDisplay->GetValidRowCount(), 50);
    const juce::Image image = Render();
    EXPECT_TRUE(
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/3d_wave_display.png", image));
    // The surface covers the middle; the corners stay background.
    const juce::Rectangle<int> middle(kWidth / 2 - 60, kHeight / 2 - 40, 120, 80);
    EXPECT_GT(Lit(image, middle), 120 * 80 * 9 / 10);
    for (const juce::Rectangle<int>& corner :
         {juce::Rectangle<int>(0, 0, 60, 40),
          juce::Rectangle<int>(kWidth - 60, kHeight - 40, 60, 40)})
        EXPECT_EQ(Lit(image, corner), 0);

    // Another camera: another picture.
    mModel.SetFromHost(10, 0.6f);
    mModel.SetFromHost(12, 0.9f);
    const juce::Image moved = Render();
    int changed = 0;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4)
            changed += image.getPixelAt(x, y) != moved.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(changed, 500);

    // Invalid slices (float 0 not 1.0) from slice 0 on: nothing but the axes.
    mModel.SetFromHost(10, 0.75f);
    mModel.SetFromHost(12, 0.75f);
    for (int s = 0; s < 51; ++s)
        mModel.mParams[BlockId(1, s)].mData = Block(s, 0.0f);
    mDisplay->CallSlot<void()>("Update");
    EXPECT_EQ(mDisplay->GetValidRowCount(), -1);
    EXPECT_LT(Lit(Render(), middle), 120 * 80 / 10);
}

}  // namespace
