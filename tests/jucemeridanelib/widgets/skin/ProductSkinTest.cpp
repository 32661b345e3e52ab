// The product's skin over the fake parameter model: it builds with strict names and no error,
// and painted headless at 1x and 2x its panel, sections and knobs show the palette and the
// knob strips' first and last frames where they belong. The pictures are written to
// build/screenshots/ for review. The pictures the look and feel and the dialogs ask for by number
// are all in the product's resources.

#include "jucemeridanelib/widgets/controls/HoverableSlider.h"
#include "jucemeridanelib/widgets/displays/GraduationComponent.h"

#include "jucemeridanelib/widgets/support/ProductSkinFixture.h"
#include "jucemeridanelib/widgets/support/ProductSkinPixels.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include <functional>

namespace {

using namespace TarnixTest;

constexpr ParamId kCutOff = 26;

class ProductSkinTest : public ProductSkinFixture
{
protected:
    ProductSkinTest() : ProductSkinFixture({"gui debug\ndescription debug\n", false}) {}

    // The painted root at the size folder's scale.
    juce::Image PaintAt(int scale)
    {
        UseScale(scale);
        return PaintComponent(*mRoot);
    }
};

TEST_F(ProductSkinTest, BuildsStrictlyAndPaintsThePaletteAndTheKnobFramesAtBothSizes)
{
    ASSERT_TRUE(mBuilder->BuildUI(ProductSkinPath(), "", false)) << mLog.Text();
    EXPECT_FALSE(mLog.Contains("[XML] Error")) << mLog.Text();
    // Without a preset library, its one error; every picture is found: strips cut from one
    // picture probe for frame files quietly.
    ExpectOnlyTheNoLibraryError(mLog.Text());
    EXPECT_EQ("", LinesOfLevelButNoLibrary(mLog.Text(), "warning"));
    EXPECT_EQ(mRoot->getBounds(), juce::Rectangle<int>(0, 0, 1280, 936));

    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(std::to_string(scale) + "x");
        const std::string name =
            std::string(TARNIX_BINARY_DIR) + "/screenshots/skin_" + std::to_string(scale) + "x";
        mModel.SetFromHost(kCutOff, 1.0f);
        juce::Image image = PaintAt(scale);
        ASSERT_TRUE(WritePng(name + ".png", image));
        ExpectProductSkinPixels(image, scale, true);
        mModel.SetFromHost(kCutOff, 0.0f);
        image = PaintAt(scale);
        ASSERT_TRUE(WritePng(name + "_cutoff0.png", image));
        ExpectProductSkinPixels(image, scale, false);
    }
}

TEST_F(ProductSkinTest, EveryLargeKnobCarriesItsGraduation)
{
    using Meridane::JuceMeridaneLib::GraduationComponent;
    using Meridane::JuceMeridaneLib::HoverableSlider;
    ASSERT_TRUE(mBuilder->BuildUI(ProductSkinPath(), "", false)) << mLog.Text();
    std::vector<HoverableSlider*> knobs;
    std::function<void(juce::Component&)> walk = [&](juce::Component& component) {
        if (auto* knob = dynamic_cast<HoverableSlider*>(&component))
            knobs.push_back(knob);
        for (juce::Component* child : component.getChildren())
            walk(*child);
    };
    walk(*mRoot);
    ASSERT_GE(knobs.size(), 20u);
    for (HoverableSlider* knob : knobs)
    {
        const std::string name = knob->GetComponentName();
        auto* scale = dynamic_cast<GraduationComponent*>(mBuilder->GetComponent(name + "Scale"));
        ASSERT_NE(scale, nullptr) << name;
        // Under the knob's lower edge, as wide as the knob and a little more.
        const juce::Rectangle<int> k = mRoot->getLocalArea(knob, knob->getLocalBounds());
        const juce::Rectangle<int> g = mRoot->getLocalArea(scale, scale->getLocalBounds());
        EXPECT_TRUE(g.intersects(k) && g.getX() < k.getX() && g.getRight() > k.getRight() &&
                    g.getBottom() > k.getBottom())
            << name << " " << k.toString() << " " << g.toString();
        EXPECT_GE(scale->GetMarks().size(), 3u) << name;
    }
}

TEST_F(ProductSkinTest, EveryPredefinedPictureIsInTheProductResources)
{
    auto& images =
        *Meridane::CSingleton<Meridane::JuceMeridaneLib::MeridaneImageManager>::GetInstance();
    for (int number = Meridane::JuceMeridaneLib::MeridaneImageManager::kCrossButtonPressed;
         number <= Meridane::JuceMeridaneLib::MeridaneImageManager::kZoomIcon; ++number)
    {
        const std::string path = images.GetPredefinedImagePath(number);
        SCOPED_TRACE(path);
        ASSERT_NE(nullptr, images.GetImage(number));
        if (juce::String(path).endsWith(".svg"))
        {
            const juce::Drawable* drawing = images.GetDrawable(path);
            ASSERT_NE(nullptr, drawing);
            EXPECT_GT(drawing->getDrawableBounds().getWidth(), 8.0f);
        }
        else
            EXPECT_EQ(32, images.GetImage(number)->getWidth());
    }
    // The three states of the close button differ.
    using Images = Meridane::JuceMeridaneLib::MeridaneImageManager;
    const juce::Image* rest = images.GetImage(Images::kCrossButtonInactive);
    const juce::Image* hover = images.GetImage(Images::kCrossButtonHover);
    const juce::Image* pressed = images.GetImage(Images::kCrossButtonPressed);
    EXPECT_NE(rest->getPixelAt(3, 8), hover->getPixelAt(3, 8));
    EXPECT_NE(hover->getPixelAt(3, 8), pressed->getPixelAt(3, 8));
    EXPECT_EQ("", LinesOfLevelButNoLibrary(mLog.Text(), "warning"));
}

}  // namespace
