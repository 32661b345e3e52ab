// The product skin's live values ask to repaint only what a change of their value changes: the
// knobs of the global section the pixels in which their two frames differ, the pitch ribbon
// where its cursor was and is. At 1x and 2x, for a run of values, every pixel of the section
// that a change made lies in the region asked, the section repainted within that region equals
// a full paint, and the region stays inside the widget; a value that keeps the picture asks
// for nothing. The panel is opaque: what lies behind it is not painted again.

#include "jucemeridanelib/widgets/support/EditorDragFixtures.h"
#include "jucemeridanelib/widgets/support/ProductSkinFixture.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace TarnixTest;

class ProductSkinLiveRepaintTest : public ProductSkinFixture
{
protected:
    ProductSkinLiveRepaintTest() : ProductSkinFixture({"gui debug\ndescription debug\n"}) {}
};

// The largest difference of a channel between two pixels.
int ChannelDifference(juce::Colour a, juce::Colour b)
{
    return std::max({std::abs(a.getAlpha() - b.getAlpha()), std::abs(a.getRed() - b.getRed()),
                     std::abs(a.getGreen() - b.getGreen()), std::abs(a.getBlue() - b.getBlue())});
}

struct LiveWidget
{
    const char* mWidget;
    const char* mSection;
    const char* mParam;
};

TEST_F(ProductSkinLiveRepaintTest, AValueChangeAsksForTheChangedPixelsOnly)
{
    const LiveWidget widgets[] = {{"GlobalVolume", "GlobalPlaying", "VOLUME"},
                                  {"GlobalTune", "GlobalPlaying", "TUNE"},
                                  {"GlobalGlide", "GlobalPlaying", "PORTAMENTO"},
                                  {"PitchRibbon", "Keys", "VST3_PitchBend"}};
    const float values[] = {0.1f, 0.13f, 0.5f, 0.5f, 0.52f, 0.9f, 0.0f, 1.0f};
    for (const int scale : {1, 2})
    {
        UseScale(scale);
        for (const LiveWidget& live : widgets)
        {
            SmartComponent* section = mBuilder->GetComponent(live.mSection);
            SmartComponent* widget = mBuilder->GetComponent(live.mWidget);
            ASSERT_NE(section, nullptr) << live.mSection;
            ASSERT_NE(widget, nullptr) << live.mWidget;
            const ParamId id = mNames.at(live.mParam);
            auto* recorder = new RepaintRecorder(*section);
            section->setCachedComponentImage(recorder);
            const juce::Rectangle<int> widgetArea =
                section->getLocalArea(widget, widget->getLocalBounds()).expanded(1);
            juce::Image before = PaintComponent(*section);
            int changed = 0;
            for (const float value : values)
            {
                const std::string where = std::string(live.mWidget) + " at " +
                                          std::to_string(scale) + "x, value " +
                                          std::to_string(value);
                recorder->Start();
                mModel.SetFromHost(id, value);
                const juce::RectangleList<int> asked = recorder->Asked();
                const juce::Image full = PaintComponent(*section);
                juce::Image repainted = before.createCopy();
                PaintArea(*section, repainted, asked, 1.0f);
                int outside = 0;
                int differing = 0;
                for (int y = 0; y < full.getHeight(); ++y)
                    for (int x = 0; x < full.getWidth(); ++x)
                    {
                        if (ChannelDifference(before.getPixelAt(x, y), full.getPixelAt(x, y)) > 0)
                        {
                            ++changed;
                            outside += asked.containsPoint({x, y}) ? 0 : 1;
                        }
                        // A section's rounded outline clipped by the region may differ by a
                        // level or two in the region's side columns, as on any clipped paint.
                        differing +=
                            ChannelDifference(repainted.getPixelAt(x, y), full.getPixelAt(x, y)) > 4
                                ? 1
                                : 0;
                    }
                EXPECT_EQ(outside, 0) << where;
                EXPECT_EQ(differing, 0) << where;
                EXPECT_TRUE(asked.isEmpty() || widgetArea.contains(asked.getBounds()))
                    << where << ": asked " << asked.getBounds().toString();
                before = full;
            }
            EXPECT_GT(changed, 0) << live.mWidget;
            section->setCachedComponentImage(nullptr);
        }
    }
}

// The knobs' frames differ only around their value's mark: a small step asks for far less
// than the knob, and the graduation under the rim of a knob is left unpainted.
TEST_F(ProductSkinLiveRepaintTest, ASmallStepOfAKnobAsksForLessThanTheKnob)
{
    for (const int scale : {1, 2})
    {
        UseScale(scale);
        SmartComponent* section = mBuilder->GetComponent("GlobalPlaying");
        SmartComponent* knob = mBuilder->GetComponent("GlobalVolume");
        ASSERT_NE(section, nullptr);
        ASSERT_NE(knob, nullptr);
        auto* recorder = new RepaintRecorder(*section);
        section->setCachedComponentImage(recorder);
        const ParamId id = mNames.at("VOLUME");
        mModel.SetFromHost(id, 0.5f);
        recorder->Start();
        mModel.SetFromHost(id, 0.53f);
        const juce::Rectangle<int> asked = recorder->Asked().getBounds();
        EXPECT_FALSE(asked.isEmpty()) << scale << "x";
        EXPECT_LT(asked.getWidth() * asked.getHeight(), knob->getWidth() * knob->getHeight() / 2)
            << scale << "x: asked " << asked.toString();
        section->setCachedComponentImage(nullptr);
    }
}

// What lies behind the skin (the editor's view), counting its paints.
class Behind : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        ++mPaints;
        g.fillAll(juce::Colours::black);
    }
    int mPaints = 0;
};

// The panel fills all of its area and says so (it is opaque): a change on it repaints the skin
// in the area it asks for, never what lies behind the panel. At 1x and 2x.
TEST_F(ProductSkinLiveRepaintTest, AChangeOnThePanelLeavesWhatIsBehindItUnpainted)
{
    const ParamId id = mNames.at("VOLUME");
    for (const int scale : {1, 2})
    {
        UseScale(scale);
        Behind behind;
        behind.setSize(mRoot->getWidth(), mRoot->getHeight());
        behind.setVisible(true);
        behind.addAndMakeVisible(mRoot.get());
        auto* recorder = new RepaintRecorder(behind);
        behind.setCachedComponentImage(recorder);
        juce::Image image = PaintComponent(behind);
        const int paintedBefore = behind.mPaints;
        mModel.SetFromHost(id, 0.2f);
        recorder->Start();
        mModel.SetFromHost(id, 0.7f);
        const juce::RectangleList<int> asked = recorder->Asked();
        ASSERT_FALSE(asked.isEmpty()) << scale << "x";
        PaintArea(behind, image, asked, 1.0f);
        EXPECT_EQ(behind.mPaints, paintedBefore) << scale << "x";
        behind.setCachedComponentImage(nullptr);
        behind.removeChildComponent(mRoot.get());
    }
}

}  // namespace
