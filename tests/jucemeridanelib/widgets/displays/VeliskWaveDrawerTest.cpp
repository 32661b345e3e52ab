// The wave drawer: where its handles stand, how a drag draws a curve across them (and with
// Ctrl only one), double-click resets, zoom, the display-only form, its description errors,
// and that its handles go with it.

#include "jucemeridanelib/widgets/displays/VeliskWaveDrawer.h"

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::kCtrlLeft;
using TarnixTest::kLeftButton;
using TarnixTest::MouseEventAt;

namespace {

// The handle pictures written by SetUp have this size. Its height limits the travel of a handle:
// in a 200-pixel drawer the top edge moves from 0 to 200 - 10 = 190, so value 0.5 gives y 95.
constexpr int kHandleWidth = 20;
constexpr int kHandleHeight = 10;

// Each test starts with eight numbered handle pictures on disk and eight parameters in the model,
// then builds its own drawer from a skin string.
class VeliskWaveDrawerTest : public TarnixTest::WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        // Opaque white handles with one picture per slider, named 1.png to 8.png. Asking for a
        // ninth slider therefore fails on its picture.
        juce::Image handle(juce::Image::ARGB, kHandleWidth, kHandleHeight, true);
        handle.clear(handle.getBounds(), juce::Colours::white);
        for (int i = 1; i <= 8; ++i)
        {
            const juce::File file(mFolder / ("bars/" + std::to_string(i) + ".png"));
            // The folder has to exist first, because a file stream doesn't create missing parent
            // folders.
            file.getParentDirectory().createDirectory();
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(handle, stream);
        }
        for (int id = 1; id <= 8; ++id)
        {
            TarnixTest::FakeParameter parameter;
            parameter.mName = "Bar" + std::to_string(id);
            // The value and the default differ so that a reset shows: a slider that was reset
            // reads 0.25, an untouched one 0.5.
            parameter.mValue = 0.5f;
            parameter.mDefault = 0.25f;
            mModel.mParams[id] = parameter;
        }
    }

    // A 500 x 200 drawer over parameters 1 to `params` (or the one "param" when 1).
    VeliskWaveDrawer* BuildDrawer(int params, const std::string& sliders = "8",
                                  const std::string& image = "bars/handle.png")
    {
        // One parameter is bound directly. More than one goes through the PARAM_IDX constant with
        // an index range, so 8 gives param-idx-min 1 and param-idx-max 8.
        const std::string binding =
            params == 1 ? R"(param="1")"
                        : R"(multi-param="PARAM_IDX" param-idx-min="1" param-idx-max=")" +
                              std::to_string(params) + "\"";
        // A failed build is recorded but doesn't end the function, which has to return a pointer;
        // callers assert on that pointer before relying on it.
        EXPECT_TRUE(
            Build(Skin(R"(<velisk-wavedrawer title="Wave" x="0" y="0" w="500" h="200" )" + binding +
                           R"( nb-sliders=")" + sliders + R"(" image=")" + image + R"("/>)",
                       R"(<constants><string name="PARAM_IDX" value="1"/></constants>)", "",
                       R"(x="0" y="0" w="1200" h="500")")))
            << LogText();
        return Get<VeliskWaveDrawer>("Wave");
    }

    // Reads the model rather than the widget, so a test sees what the drawer really wrote. An id
    // outside 1 to 8 throws.
    float Value(int id) const { return mModel.mParams.at(id).mValue; }
};

}  // namespace

TEST_F(VeliskWaveDrawerTest, HandlesSpreadAcrossTheWidthWithAPerspective)
{
    VeliskWaveDrawer* drawer = BuildDrawer(8);
    ASSERT_NE(nullptr, drawer);
    ASSERT_FALSE(drawer->IsDisplayOnly());
    // 500 x 0.98 x i / 8, to the nearest pixel, halves away from zero.
    const int expected[] = {0, 61, 123, 184, 245, 306, 368, 429};
    for (int i = 0; i < 8; ++i)
    {
        // Slider indexes start at 0 while parameter ids and component names start at 1: index 7 is
        // parameter 8, "WaveSlider8".
        EXPECT_EQ(expected[i], drawer->GetSliderX(i)) << i;
        EXPECT_EQ(static_cast<unsigned int>(i + 1), drawer->GetSliderId(i)) << i;
        ASSERT_NE(nullptr, drawer->GetSlider(i));
        EXPECT_EQ("WaveSlider" + std::to_string(i + 1), drawer->GetSlider(i)->GetComponentName());
        EXPECT_EQ(kHandleWidth, drawer->GetSlider(i)->getWidth());
    }

    // A value puts the handle at its height; lower handles sit further right.
    struct Case
    {
        float value;
        juce::Point<int> position;  // of slider 7 (x 429)
    };
    // y is (1 - value) x 190. The perspective adds to x on the way down: 3 pixels at half height
    // and 6 at the bottom, starting from 429.
    const Case cases[] = {{1.0f, {429, 0}}, {0.5f, {432, 95}}, {0.0f, {435, 190}}};
    for (const Case& c : cases)
    {
        mModel.SetFromHost(8, c.value);
        EXPECT_EQ(c.position, drawer->GetSlider(7)->getPosition()) << c.value;
    }
}

TEST_F(VeliskWaveDrawerTest, ADragDrawsTheMouseHeightOnEverySliderItCrosses)
{
    VeliskWaveDrawer* drawer = BuildDrawer(8);
    drawer->mouseDown(MouseEventAt(*drawer, {5.0f, 50.0f}, kLeftButton));
    // Steps of 61 pixels follow the handle spacing of 61.25: the moves at 60, 121, 182 and so on
    // to 426 each land nearest to one of sliders 2 to 8, and the press at 5 took slider 1.
    for (float x = 60.0f; x <= 440.0f; x += 61.0f)
        drawer->mouseDrag(MouseEventAt(*drawer, {x, 50.0f}, kLeftButton, {5.0f, 50.0f}));
    // The mouse maps over the full height of 200, not the 190 of handle travel: 1 - 50 / 200 =
    // 0.75.
    for (int id = 1; id <= 8; ++id)
        EXPECT_EQ(0.75f, Value(id)) << id;

    // Ctrl from the press: only the first slider touched follows, wherever the mouse goes.
    drawer->mouseDown(MouseEventAt(*drawer, {125.0f, 150.0f}, kCtrlLeft));
    // The press at 125 is nearest to the handle at 123, parameter 3. The moves then pass over
    // later handles at y 200, the bottom, which is value 0.
    for (float x = 150.0f; x <= 440.0f; x += 61.0f)
        drawer->mouseDrag(MouseEventAt(*drawer, {x, 200.0f}, kCtrlLeft, {125.0f, 150.0f}));
    EXPECT_EQ(0.0f, Value(3));
    // These still hold the 0.75 of the first stroke, so any write by the Ctrl drag would show.
    for (int id : {1, 2, 4, 5, 6, 7, 8})
        EXPECT_EQ(0.75f, Value(id)) << id;

    // Heights beyond the drawer are held to it.
    drawer->mouseDown(MouseEventAt(*drawer, {5.0f, -40.0f}, kLeftButton));
    EXPECT_EQ(1.0f, Value(1));
}

TEST_F(VeliskWaveDrawerTest, ADoubleClickResetsTheNearestSliderOrAllWithShift)
{
    VeliskWaveDrawer* drawer = BuildDrawer(8);
    drawer->mouseDoubleClick(MouseEventAt(*drawer, {185.0f, 100.0f}, kLeftButton));
    // 185 is nearest to the handle at 184, index 3, so parameter 4 takes its default and its
    // neighbour keeps 0.5.
    EXPECT_EQ(0.25f, Value(4));
    EXPECT_EQ(0.5f, Value(3));
    drawer->mouseDoubleClick(
        MouseEventAt(*drawer, {10.0f, 100.0f},
                     juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                        juce::ModifierKeys::shiftModifier)));
    // With Shift the position no longer selects a slider: a click at 10 resets the far ones too.
    for (int id = 1; id <= 8; ++id)
        EXPECT_EQ(0.25f, Value(id)) << id;
}

TEST_F(VeliskWaveDrawerTest, AZoomedDrawerScalesItsHandlesAndMapsTheMouseBack)
{
    VeliskWaveDrawer* drawer = BuildDrawer(8);
    // Twice the 500 x 200 size of the description, hence the scale of 2 on every handle. The
    // transform leaves getPosition in unscaled coordinates.
    drawer->setSize(1000, 400);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(juce::AffineTransform::scale(2.0f), drawer->GetSlider(i)->getTransform()) << i;
    // At mid height the handles stand at their reference places, drawn twice as large.
    EXPECT_EQ(juce::Point<int>(432, 95), drawer->GetSlider(7)->getPosition());
    // The same visual point picks the same slider.
    EXPECT_EQ(3, drawer->FindNearestSlider(2.0f * 184.0f, 200.0f));
    // The point is divided by the scale before use: (368, 100) becomes (184, 50), which is index 3
    // at 1 - 50 / 200 = 0.75.
    drawer->mouseDown(MouseEventAt(*drawer, {2.0f * 184.0f, 100.0f}, kLeftButton));
    EXPECT_EQ(0.75f, Value(4));
}

TEST_F(VeliskWaveDrawerTest, MoreSlidersThanParametersOnlyShow)
{
    // Eight sliders over a single parameter make the drawer display-only.
    VeliskWaveDrawer* drawer = BuildDrawer(1);
    ASSERT_TRUE(drawer->IsDisplayOnly());
    for (int i = 0; i < 8; ++i)
    {
        // In this form the id is the plain index, from 0, and not a parameter id as in the
        // editable form.
        EXPECT_EQ(static_cast<unsigned int>(i), drawer->GetSliderId(i)) << i;
        EXPECT_EQ(95, drawer->GetSlider(i)->getY()) << i;
    }
    drawer->mouseDown(MouseEventAt(*drawer, {5.0f, 10.0f}, kLeftButton));
    drawer->mouseDoubleClick(MouseEventAt(*drawer, {5.0f, 10.0f}, kLeftButton));
    // A press at y 10 would write 0.95 and a double click 0.25 if the mouse were heeded.
    EXPECT_EQ(0.5f, Value(1));
}

TEST_F(VeliskWaveDrawerTest, DescriptionErrorsAndMissingPictures)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    const Case cases[] = {
        {R"(param="1" nb-sliders="8")", "Attribute (image) required not defined"},
        {R"(param="1" image="bars/x.png")", "Attribute (nb-sliders) required not defined"},
        {R"(param="1" nb-sliders="9" image="bars/x.png")",
         "Can't find image bars/9.png for velisk-wavedrawer Wave"},
    };
    for (const Case& c : cases)
    {
        // Every case gets a new fixture, so an earlier error or component can't reach the next
        // build.
        TearDown();
        SetUp();
        EXPECT_FALSE(Build(Skin(std::string(R"(<velisk-wavedrawer title="Wave" x="0" y="0" )"
                                            R"(w="300" h="200" )") +
                                c.attributes + "/>")));
        // The expected text only has to occur somewhere in the build error.
        EXPECT_NE(std::string::npos, BuildError().find(c.error)) << BuildError();
    }
    // An image value without "/" is the folder itself.
    TearDown();
    SetUp();
    // With "bars/handle.png" the part before the slash is the folder, and no handle.png is needed;
    // here the folder is given alone.
    VeliskWaveDrawer* drawer = BuildDrawer(8, "8", "bars");
    ASSERT_NE(nullptr, drawer);
    EXPECT_NE(nullptr, drawer->GetSlider(7));
}

TEST_F(VeliskWaveDrawerTest, TheHandlesGoWithTheDrawer)
{
    VeliskWaveDrawer* drawer = BuildDrawer(8);
    // Safe pointers turn null when their component is deleted, so they can be read after the
    // drawer is gone, unlike the raw pointers.
    std::vector<juce::Component::SafePointer<juce::Component>> handles;
    for (int i = 0; i < 8; ++i)
        handles.emplace_back(drawer->GetSlider(i));
    mBuilder.reset();
    mRoot.reset();
    for (const auto& handle : handles)
        EXPECT_EQ(nullptr, handle.getComponent());
}
