#pragma once
// A fixture for the slider tests: a small parameter model (a continuous parameter, a discrete
// one of five items, and one shown through an element's own 0..100 mapping), test pictures in
// the 1x and 2x size folders, sliders built from elements, and the gestures a person makes.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/Slider.h"

#include <string>
#include <vector>

namespace TarnixTest {

constexpr Meridane::JuceMeridaneLib::ParamId kContinuous = 1;
constexpr Meridane::JuceMeridaneLib::ParamId kFiveItems = 2;
constexpr Meridane::JuceMeridaneLib::ParamId kPercent = 3;
constexpr Meridane::JuceMeridaneLib::ParamId kEightItems = 4;
// Frames of the test strip and the frame size at 1x.
constexpr int kStripFrames = 16;
constexpr int kFrameSize = 20;

// The colour of frame `frame` (from 1) of the test strip.
inline juce::Colour FrameColour(int frame)
{
    return juce::Colour::fromHSV(static_cast<float>(frame - 1) / kStripFrames, 0.8f, 0.9f, 1.0f);
}

class SliderTest : public WidgetBuilderTest
{
protected:
    using Slider = Meridane::JuceMeridaneLib::Slider;

    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        mModel.mParams[kContinuous] = FakeParameter("Continuous", 0.25f, 0.25f);
        mModel.mParams[kFiveItems] = FakeParameter("Five", 0.0f, 0.0f, {"a", "b", "c", "d", "e"});
        mModel.mParams[kPercent] = FakeParameter("Percent", 0.41f, 0.5f);
        mModel.mParams[kEightItems] =
            FakeParameter("Eight", 0.0f, 0.0f, {"1", "2", "3", "4", "5", "6", "7", "8"});
        // A strip of opaque frames of one colour each, except a transparent corner, and a
        // fader cursor, at both sizes.
        for (const int scale : {1, 2})
        {
            const int size = kFrameSize * scale;
            juce::Image strip(juce::Image::ARGB, size, size * kStripFrames, true);
            for (int frame = 1; frame <= kStripFrames; ++frame)
            {
                strip.clear({0, (frame - 1) * size, size, size}, FrameColour(frame));
                strip.clear({0, (frame - 1) * size, 4 * scale, 4 * scale},
                            juce::Colours::transparentBlack);
            }
            const std::string folder = std::to_string(scale) + "x";
            WritePng(mFolder / (folder + "/strip_16.png"), strip);
            WritePng(mFolder / (folder + "/cursor.png"),
                     Filled(kFrameSize * scale, 4 * scale, juce::Colours::white));
            WritePng(mFolder / (folder + "/cursorh.png"),
                     Filled(4 * scale, kFrameSize * scale, juce::Colours::white));
        }
        Images().SetImageSizeName("1x");
    }

    static Meridane::JuceMeridaneLib::MeridaneImageManager& Images()
    {
        return *Meridane::CSingleton<
            Meridane::JuceMeridaneLib::MeridaneImageManager>::GetInstance();
    }

    // Builds one element into a slider named "S".
    Slider& BuildSlider(const std::string& element)
    {
        BuildOrFail(element);
        Slider* slider = Get<Slider>("S");
        EXPECT_NE(slider, nullptr) << LogText();
        mModel.TakeLog();
        return *slider;
    }

    // A press at `from`, a drag by (dx, dy) pixels and a release, with the modifiers.
    static void Drag(juce::Component& c, juce::Point<float> from, float dx, float dy,
                     juce::ModifierKeys modifiers = kLeftButton)
    {
        const juce::Point<float> to = from + juce::Point<float>(dx, dy);
        c.mouseDown(MouseEventAt(c, from, modifiers));
        c.mouseDrag(MouseEventAt(c, to, modifiers, from));
        c.mouseUp(MouseEventAt(c, to, modifiers.withoutMouseButtons(), from));
    }

    float Value(Meridane::JuceMeridaneLib::ParamId id) const
    {
        return mModel.mParams.at(id).mValue;
    }

    // The gestures the host heard: "begin" and "end" lines of the model's log.
    std::vector<std::string> Gestures()
    {
        std::vector<std::string> gestures;
        for (const std::string& line : mModel.TakeLog())
            if (line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0)
                gestures.push_back(line);
        return gestures;
    }
};

}  // namespace TarnixTest
