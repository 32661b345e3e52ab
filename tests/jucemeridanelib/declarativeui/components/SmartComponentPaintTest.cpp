// What a SmartComponent paints into an image: its layers in order, drawing that follows resizes
// and the scale, background images and SVGs, the snapshot, the buffer image, the root's debug
// outline, and painting that fails without escaping.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/declarativeui/drawables/DrawableLine.h"
#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::AddChild;
using TarnixTest::BoundsOf;
using TarnixTest::ColourNear;
using TarnixTest::PaintComponent;

namespace {

// Each layer has its own colour, so a single pixel tells which layer was painted on top there.
const juce::Colour kBackground{0xFF202020u};
const juce::Colour kBorder{0xFFFF0000u};
const juce::Colour kBadge{0xFF00FF00u};
const juce::Colour kLine{0xFF0000FFu};
const juce::Colour kText{0xFFFFFF00u};

// Fixture with a temporary resources folder for the image tests and a panel that combines the
// layers for the drawing tests.
class SmartComponentPaintTest : public TarnixTest::UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mFolder.Path() + "/");
    }

    // A 100 x 60 panel: background, 2-pixel border, a text on the left, a green badge at
    // (60, 10, 30, 20) and a blue line along y = 50.
    std::unique_ptr<SmartComponent> MakePanel()
    {
        auto panel = std::make_unique<SmartComponent>("panel");
        panel->setSize(100, 60);
        panel->SetBackgroundColour(kBackground);
        panel->SetBorder(true);
        panel->SetBorderColour(kBorder);
        panel->SetBorderThickness(2.0f);
        panel->SetText("A");
        panel->SetTextColour(kText);
        panel->SetTextJustification(juce::Justification::centred);
        // Confines the text to the left half, clear of the badge that starts at x = 60.
        panel->SetTextWidth(50);
        auto* badge = new ADrawable("badge");
        // The size is the reference for the relative bounds below. It equals the panel's size, so
        // at 100 x 60 the badge is drawn exactly at the given coordinates.
        badge->SetSize(100, 60);
        badge->SetRelBounds(60, 10, 30, 20);
        badge->SetBackgroundColour(kBadge);
        panel->AddDrawable(badge);
        auto* line = new DrawableLine("line");
        line->SetSize(100, 60);
        // A thickness of 2 around y = 50 covers rows 49 and 50, which is why the tests can probe
        // row 50.
        TarnixTest::XmlFragment xml(R"(<line title="line" x1="10" x2="90" y1="50" y2="50"
                                             line-color="FF0000FF" line-thickness="2"/>)");
        line->GetDrawableLineAttribute(xml.Root(), UIBuilderContext());
        panel->AddDrawable(line);
        return panel;
    }

    TarnixTest::TempFolder mFolder;
};

}  // namespace

TEST_F(SmartComponentPaintTest, LayersInOrderWithForegroundTint)
{
    auto panel = MakePanel();
    juce::Image image = PaintComponent(*panel);
    EXPECT_EQ(kBackground, image.getPixelAt(40, 30));
    // The border is 2 pixels thick, so columns 0 and 1 show it and column 2 is background again.
    EXPECT_TRUE(ColourNear(image.getPixelAt(0, 30), kBorder, 4));
    EXPECT_TRUE(ColourNear(image.getPixelAt(1, 30), kBorder, 4));
    EXPECT_EQ(kBackground, image.getPixelAt(2, 30));
    EXPECT_EQ(kBadge, image.getPixelAt(75, 20));
    EXPECT_TRUE(ColourNear(image.getPixelAt(50, 50), kLine, 4));
    // The wide tolerance also accepts the blended pixels at the edges of the glyph.
    const juce::Rectangle<int> text = BoundsOf(image, kText, 60);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LT(text.getRight(), 50);

    // An alpha of 0x80 is about one half, so white is mixed evenly into what lies below: the green
    // badge becomes roughly (128, 255, 128). The badge being tinted shows that the foreground is
    // painted after the drawables.
    panel->SetForegroundColour(juce::Colour(0x80FFFFFFu));
    image = PaintComponent(*panel);
    const juce::Colour tinted = image.getPixelAt(75, 20);
    EXPECT_TRUE(ColourNear(tinted, kBadge.interpolatedWith(juce::Colours::white, 0.5f), 3));
    EXPECT_TRUE(ColourNear(image.getPixelAt(40, 30),
                           kBackground.interpolatedWith(juce::Colours::white, 0.5f), 3));
}

TEST_F(SmartComponentPaintTest, DrawingFollowsResizesAndTheScale)
{
    auto panel = MakePanel();
    // Twice the original size in both directions, so the badge moves from (60, 10, 30, 20) to
    // (120, 20, 60, 40) and the border grows to 4 pixels, columns 0 to 3.
    panel->setSize(200, 120);
    const juce::Image doubled = PaintComponent(*panel);
    EXPECT_EQ(juce::Rectangle<int>(120, 20, 60, 40), BoundsOf(doubled, kBadge, 0));
    EXPECT_TRUE(ColourNear(doubled.getPixelAt(3, 60), kBorder, 4));
    EXPECT_EQ(kBackground, doubled.getPixelAt(4, 60));

    panel->setSize(100, 60);
    // The component stays at 100 x 60 and the graphics scale doubles instead, which must give the
    // same pixel positions as the resize.
    const juce::Image scaled = PaintComponent(*panel, 2.0f);
    EXPECT_EQ(juce::Rectangle<int>(200, 120), scaled.getBounds());
    EXPECT_EQ(juce::Rectangle<int>(120, 20, 60, 40), BoundsOf(scaled, kBadge, 0));
    EXPECT_TRUE(ColourNear(scaled.getPixelAt(3, 60), kBorder, 4));
}

TEST_F(SmartComponentPaintTest, SnapshotReplacesTheSubtreeUntilSwitchedOff)
{
    SmartComponent parent("parent");
    parent.setSize(40, 40);
    SmartComponent* child = AddChild(parent, "child", {10, 10, 20, 20});
    child->SetBackgroundColour(kBadge);
    // The snapshot is taken by this call, not by the next painting, so it holds the child in
    // green.
    parent.SetDrawAsImage(true);
    ASSERT_TRUE(parent.GetSnapshot().isValid());

    // Changed after the snapshot, so the painting below still shows the old colour. Pixel (20, 20)
    // of the parent lies inside the child, which covers 10 to 29.
    child->SetBackgroundColour(kLine);
    juce::Image image = PaintComponent(parent);
    EXPECT_EQ(kBadge, image.getPixelAt(20, 20));
    // The switch is passed on to the children, in both directions.
    EXPECT_TRUE(child->DrawsAsImage());
    EXPECT_TRUE(parent.DrawsAsImage());

    parent.SetDrawAsImage(false);
    image = PaintComponent(parent);
    EXPECT_EQ(kLine, image.getPixelAt(20, 20));
    EXPECT_FALSE(child->DrawsAsImage());
    // Switching off stops the use of the snapshot but does not discard it.
    EXPECT_TRUE(parent.GetSnapshot().isValid());
}

TEST_F(SmartComponentPaintTest, BufferImageReplacesTheOwnPainting)
{
    SmartComponent component("c");
    component.setSize(20, 10);
    component.SetBackgroundColour(kLine);
    // Asking for the graphics creates the buffer, and from then on the buffer is painted instead
    // of the blue background.
    component.GetBufferGraphics().fillAll(kBorder);
    EXPECT_EQ(kBorder, PaintComponent(component).getPixelAt(10, 5));

    // Each call starts from a cleared buffer, which paints nothing.
    component.GetBufferGraphics();
    // Even an empty buffer suppresses the component's own background, so the pixel is transparent.
    EXPECT_EQ(0, PaintComponent(component).getPixelAt(10, 5).getAlpha());

    component.ReleaseBufferImage();
    // The second call finds no buffer and must do nothing.
    component.ReleaseBufferImage();
    EXPECT_FALSE(component.HasBufferImage());
    EXPECT_EQ(kLine, PaintComponent(component).getPixelAt(10, 5));
}

TEST_F(SmartComponentPaintTest, DebugDisplayOutlinesTheRoot)
{
    // Four combinations, of which just one, the name RootWindow with the debug option, gets an
    // outline.
    for (const char* name : {"RootWindow", "panel"})
        for (unsigned int options : {0u, SmartComponent::kOptionDebugDisplay})
        {
            SmartComponent component(name);
            component.setSize(100, 40);
            component.mOptions = options;
            const bool outlined = options != 0 && std::string(name) == "RootWindow";
            // The component has no background, so an opaque pixel on the left edge can come from
            // the outline alone.
            const juce::Colour edge = PaintComponent(component).getPixelAt(0, 20);
            EXPECT_EQ(outlined ? 255 : 0, edge.getAlpha()) << name << " " << options;
        }
}

TEST_F(SmartComponentPaintTest, BackgroundImageFromTheResources)
{
    ASSERT_TRUE(
        TarnixTest::WritePng(mFolder / "bitmap/panel.png", TarnixTest::Filled(10, 8, kBadge)));
    // A component without a size takes that of the picture, 10 x 8. The one below already has a
    // size and keeps it.
    SmartComponent sized("sized");
    ASSERT_TRUE(sized.SetBackgroundImage("bitmap/panel.png"));
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 10, 8), sized.getBounds());

    SmartComponent stretched("stretched");
    stretched.setSize(40, 20);
    ASSERT_TRUE(stretched.SetBackgroundImage("bitmap/panel.png"));
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 40, 20), stretched.getBounds());
    const juce::Image image = PaintComponent(stretched);
    // Stretched over the whole component (the resampled outermost pixels blend at the edge).
    EXPECT_EQ(38 * 18, TarnixTest::CountNear(image, {1, 1, 38, 18}, kBadge, 0));
    EXPECT_GT(image.getPixelAt(0, 0).getAlpha(), 100);
    EXPECT_GT(image.getPixelAt(39, 19).getAlpha(), 100);
    // The component reports the resolved path in the resources folder, not the relative name it
    // was given.
    EXPECT_EQ(mFolder / "bitmap/panel.png", stretched.GetBackgroundImagePath());
}

TEST_F(SmartComponentPaintTest, SvgBackgroundTakesEachComponentsTextColour)
{
    // The file fills its square with black, so any other colour in the painted result comes from
    // the component.
    TarnixTest::WriteFile(mFolder / "icons/dot.svg",
                          R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                          R"(<rect width="10" height="10" fill="#000000"/></svg>)");
    SmartComponent yellow("yellow");
    yellow.setSize(20, 20);
    yellow.SetTextColour(kText);
    ASSERT_TRUE(yellow.SetImage(SmartComponent::kBackgroundImage, "icons/dot.svg", true));
    SmartComponent green("green");
    green.setSize(20, 20);
    green.SetTextColour(kBadge);
    ASSERT_TRUE(green.SetImage(SmartComponent::kBackgroundImage, "icons/dot.svg", true));

    EXPECT_EQ(kText, PaintComponent(yellow).getPixelAt(10, 10));
    EXPECT_EQ(kBadge, PaintComponent(green).getPixelAt(10, 10));
    // Painted again after the green one, to show that two components using the same file do not
    // overwrite each other's colour.
    EXPECT_EQ(kText, PaintComponent(yellow).getPixelAt(10, 10));
    // A colour set after the image was loaded must show in the next painting without setting the
    // image again.
    yellow.SetTextColour(kLine);
    EXPECT_EQ(kLine, PaintComponent(yellow).getPixelAt(10, 10));
}

TEST_F(SmartComponentPaintTest, FailedPaintingIsLoggedNotThrown)
{
    // Throws from the overridable painting step, so the exception has to be caught by the code
    // that calls it.
    class Failing : public SmartComponent
    {
    public:
        Failing() : SmartComponent("failing") {}
        void PaintComponent(juce::Graphics&) override { throw std::runtime_error("no frame"); }
    };
    Failing failing;
    failing.setSize(10, 10);
    TarnixTest::LogCapture log;
    // The qualified name selects the test helper that paints into an image, not the method of the
    // same name.
    EXPECT_NO_THROW(TarnixTest::PaintComponent(failing));
    EXPECT_TRUE(log.Contains("painting of component failing failed: no frame"));
}
