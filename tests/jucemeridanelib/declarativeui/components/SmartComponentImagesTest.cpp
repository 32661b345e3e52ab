// SmartComponent images from a temporary resources folder: named images, sizes from file headers,
// image strips of frame files or cut in memory, skins and image sizes, and skin colours.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::Filled;
using TarnixTest::PaintComponent;
using TarnixTest::WritePng;

namespace {

// A distinct opaque colour per frame number.
juce::Colour FrameColour(int frame)
{
    // For the frame numbers used here, 1 to 64, red and green stay in a byte without wrapping, and
    // red alone already tells the frames apart. Frame 64 gives red 192, green 127 and blue 320 %
    // 256 = 64.
    return juce::Colour(static_cast<juce::uint8>(frame * 3),
                        static_cast<juce::uint8>(255 - frame * 2),
                        static_cast<juce::uint8>(frame * 5 % 256));
}

// Fixture whose resources folder is a temporary one, so a relative name such as "a.png" given to a
// component resolves to a file the test has just written.
class SmartComponentImagesTest : public TarnixTest::UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        // The tests compare stored paths with mFolder / name, so the folder set here, with its
        // closing slash, has to produce the same string when a relative name is appended.
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mFolder.Path() + "/");
    }

    // One picture of `frames` frames of `frameHeight` rows, frame i in FrameColour(i).
    void WriteStripPicture(const std::string& relative, int frames, int frameHeight, int width = 20)
    {
        // The pixels start uncleared, which is fine because the loop fills every row. Frame i
        // covers the rows from (i - 1) * frameHeight, so with 64 frames of 100 rows frame 1 takes
        // rows 0 to 99 and frame 64 rows 6300 to 6399.
        juce::Image picture(juce::Image::ARGB, width, frames * frameHeight, false);
        for (int i = 1; i <= frames; ++i)
            picture.clear({0, (i - 1) * frameHeight, width, frameHeight}, FrameColour(i));
        // A fatal assertion in a helper leaves the helper, not the test that called it.
        ASSERT_TRUE(WritePng(mFolder / relative, picture));
    }

    // Collects the paths of the whole tree, subfolders included. Comparing two such sets shows
    // files added or removed, not files whose content changed.
    std::set<std::string> FilesOfTheFolder() const
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.Path()))
            files.insert(entry.path().string());
        return files;
    }

    MeridaneImageManager& Images() { return *CSingleton<MeridaneImageManager>::GetInstance(); }

    TarnixTest::TempFolder mFolder;
};

}  // namespace

TEST_F(SmartComponentImagesTest, NamedImagesAreRegisteredOncePerName)
{
    ASSERT_TRUE(WritePng(mFolder / "a.png", Filled(4, 4, juce::Colours::red)));
    ASSERT_TRUE(WritePng(mFolder / "b.png", Filled(6, 2, juce::Colours::blue)));
    SmartComponent component("c");
    EXPECT_TRUE(component.SetImage("img-off", "a.png", false));
    // The same name with another file replaces the entry: the count stays at one and both the path
    // and the pixels become those of b.png.
    EXPECT_TRUE(component.SetImage("img-off", "b.png", false));
    ASSERT_EQ(1u, component.GetImageEntries().size());
    EXPECT_EQ(mFolder / "b.png", component.GetImageEntries()[0].mPath);
    juce::Image* image = component.GetImageByName("img-off");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(juce::Colours::blue, image->getPixelAt(1, 1));

    // A file that does not exist and an empty name both fail, and neither leaves an entry behind
    // for "img-on".
    EXPECT_FALSE(component.SetImage("img-on", "missing.png", false));
    EXPECT_FALSE(component.SetImage("img-on", "", false));
    EXPECT_EQ(1u, component.GetImageEntries().size());
    EXPECT_EQ(nullptr, component.GetImageByName("img-on"));
    EXPECT_EQ("", component.GetBackgroundImagePath());
}

TEST_F(SmartComponentImagesTest, SizeFromTheImageHeader)
{
    ASSERT_TRUE(WritePng(mFolder / "bg.png", Filled(80, 30, juce::Colours::red)));
    SmartComponent component("c");
    int w = 0, h = 0;
    // Nothing is registered under this name yet, so there is no size to report.
    EXPECT_FALSE(component.GetImageSize("bg-image", w, h));
    // The width is set and the height is left at 0. SetSizeFromImage keeps the 50 and takes the
    // missing height from the 80 x 30 picture, which gives 50 x 30.
    component.setSize(50, 0);
    ASSERT_TRUE(component.SetImage("bg-image", "bg.png", true));
    ASSERT_TRUE(component.GetImageSize("bg-image", w, h));
    EXPECT_EQ(80, w);
    EXPECT_EQ(30, h);
    component.SetSizeFromImage("bg-image");
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 50, 30), component.getBounds());
    // A name without an image leaves the bounds as they were.
    component.SetSizeFromImage("unknown");
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 50, 30), component.getBounds());
}

TEST_F(SmartComponentImagesTest, StripOfFrameFiles)
{
    // The frames are separate files, knob1.png to knob4.png. The strip is requested as knob.png,
    // which does not exist here, so the frame number has to be inserted before the extension.
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(WritePng(mFolder / ("knob" + std::to_string(i) + ".png"),
                             Filled(12, 12, FrameColour(i))));
    SmartComponent knob("knob");
    ASSERT_TRUE(knob.AddImageStrip("image", "knob.png", 4));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(FrameColour(i), knob.GetImageEntry("image", i).getPixelAt(6, 6)) << i;
    // Frames count from 1 to 4. A number past the end or an unregistered strip name yields an
    // invalid image instead of an error.
    EXPECT_FALSE(knob.GetImageEntry("image", 5).isValid());
    EXPECT_FALSE(knob.GetImageEntry("other", 1).isValid());
    // Registering again keeps one entry.
    EXPECT_TRUE(knob.AddImageStrip("image", "knob.png", 4));
    EXPECT_EQ(1u, knob.GetImageEntries().size());
}

TEST_F(SmartComponentImagesTest, OnePictureIsCutIntoFramesInMemory)
{
    // A single picture of 6400 rows and no numbered files, so the frames can come from nowhere but
    // this picture.
    WriteStripPicture("knob.png", 64, 100);
    // Taken before the strip is added, so that any file written while cutting would show up in the
    // later comparison.
    const std::set<std::string> before = FilesOfTheFolder();
    SmartComponent knob("knob");
    ASSERT_TRUE(knob.AddImageStrip("image", "knob.png", 64));
    ASSERT_EQ(1u, knob.GetImageEntries().size());
    // The first frame, the last one and one in between.
    for (int i : {1, 10, 64})
    {
        const juce::Image frame = knob.GetImageEntry("image", i);
        ASSERT_TRUE(frame.isValid()) << i;
        EXPECT_EQ(juce::Rectangle<int>(0, 0, 20, 100), frame.getBounds());
        // Checking the first and last row of a frame catches a cut that is off by one. For frame
        // 10 these are rows 900 and 999 of the picture, and row 899 or 1000 would have a
        // neighbour's colour.
        EXPECT_EQ(FrameColour(i), frame.getPixelAt(10, 0)) << i;
        EXPECT_EQ(FrameColour(i), frame.getPixelAt(10, 99)) << i;
    }
    // Zero and 65 lie just outside the valid range of 1 to 64.
    EXPECT_FALSE(knob.GetImageEntry("image", 0).isValid());
    EXPECT_FALSE(knob.GetImageEntry("image", 65).isValid());
    // Nothing is written next to the resources.
    EXPECT_EQ(before, FilesOfTheFolder());

    // A second component of the same strip shares the frames.
    SmartComponent other("other");
    ASSERT_TRUE(other.AddImageStrip("image", "knob.png", 64));
    EXPECT_EQ(FrameColour(33), other.GetImageEntry("image", 33).getPixelAt(0, 50));
}

TEST_F(SmartComponentImagesTest, AStripThatCannotBeUsedFails)
{
    WriteStripPicture("short.png", 1, 10);
    SmartComponent knob("knob");
    {
        TarnixTest::LogCapture log;
        // The picture has 10 rows, too few to give each of 64 frames even one row.
        EXPECT_FALSE(knob.AddImageStrip("image", "short.png", 64));
        EXPECT_TRUE(log.Contains("image strip cannot be cut into 64 frames"));
    }
    EXPECT_FALSE(knob.AddImageStrip("image", "missing.png", 4));
    // A frame count of zero is refused even though the picture itself exists.
    EXPECT_FALSE(knob.AddImageStrip("image", "short.png", 0));
    EXPECT_FALSE(knob.AddImageStrip("image", "", 4));
    EXPECT_TRUE(knob.GetImageEntries().empty());
    // Ten rows do make ten frames of one row each. The earlier failures under the same name do not
    // stop this registration.
    EXPECT_TRUE(knob.AddImageStrip("image", "short.png", 10));
}

TEST_F(SmartComponentImagesTest, SkinAndSizeChangesFollowTheTemplates)
{
    ASSERT_TRUE(WritePng(mFolder / "dark/x1/bg.png", Filled(8, 8, juce::Colours::red)));
    ASSERT_TRUE(WritePng(mFolder / "light/x1/bg.png", Filled(8, 8, juce::Colours::green)));
    ASSERT_TRUE(WritePng(mFolder / "light/x2/bg.png", Filled(8, 8, juce::Colours::blue)));
    // Four frames of 5 rows make a 20 x 20 picture. The light strip below has the same size, so
    // the same frame count cuts both.
    WriteStripPicture("dark/x1/strip.png", 4, 5);
    juce::Image lightStrip(juce::Image::ARGB, 20, 20, false);
    lightStrip.clear(lightStrip.getBounds(), juce::Colours::white);
    ASSERT_TRUE(WritePng(mFolder / "light/x1/strip.png", lightStrip));

    SmartComponent panel("panel");
    panel.setSize(8, 8);
    panel.SetSkin("dark");
    panel.SetImageSize("", "x1");
    // The path is a template: __SKIN__ and __SIZE__ stand for the current skin and image size, so
    // this first resolves to dark/x1/bg.png.
    ASSERT_TRUE(panel.SetBackgroundImage("__SKIN__/__SIZE__/bg.png"));
    ASSERT_TRUE(panel.AddImageStrip("strip", "__SKIN__/__SIZE__/strip.png", 4));
    EXPECT_EQ(juce::Colours::red, PaintComponent(panel).getPixelAt(4, 4));
    // Pixel (1, 1) of frame 2 is row 6 of the strip picture.
    EXPECT_EQ(FrameColour(2), panel.GetImageEntry("strip", 2).getPixelAt(1, 1));

    // The images are not set again. Changing the skin has to resolve the stored templates anew and
    // reload both the background and the strip.
    panel.SetSkin("light");
    EXPECT_EQ(juce::Colours::green, PaintComponent(panel).getPixelAt(4, 4));
    EXPECT_EQ(juce::Colours::white, panel.GetImageEntry("strip", 2).getPixelAt(1, 1));
    // There is a light/x2 background but no light/x2 strip, so from here on the test looks at the
    // background alone.
    panel.SetImageSize("", "x2");
    EXPECT_EQ(juce::Colours::blue, PaintComponent(panel).getPixelAt(4, 4));
}

TEST_F(SmartComponentImagesTest, SkinColoursAreRefreshedThroughTheTree)
{
    AColour& colours = *CSingleton<AColour>::GetInstance();
    TarnixTest::XmlFragment first(
        R"(<skin name="dark"><style name="title" color="FF112233"/></skin>)");
    // The colour table must hold the skin before a style is looked up in it by the calls below.
    colours.LoadSkin(first.Root(), {});
    SmartComponent parent("parent");
    parent.setSize(50, 50);
    SmartComponent* child = TarnixTest::AddChild(parent, "child", {0, 0, 10, 10});
    child->SetTextColourStyle("title", "dark");
    auto* extra = new ADrawable("extra");
    extra->SetTextColourStyle("title", "dark");
    parent.AddDrawable(extra);
    EXPECT_EQ(juce::Colour(0xFF112233u), child->GetTextColour());

    // The skin already current: no picture reloads, but the colours are read again.
    parent.SetSkin("dark");
    TarnixTest::XmlFragment second(
        R"(<skin name="dark"><style name="title" color="FF445566"/></skin>)");
    // The skin keeps its name while the colour of "title" changes from FF112233 to FF445566, so a
    // refresh that reacted to a changed name alone would miss it.
    colours.LoadSkin(second.Root(), {});
    parent.SetSkin("dark");
    // The new colour reaches a child component as well as a drawable attached to the parent.
    EXPECT_EQ(juce::Colour(0xFF445566u), child->GetTextColour());
    EXPECT_EQ(juce::Colour(0xFF445566u), extra->GetTextColour());

    // A skin the colour table lacks is logged and leaves the colours.
    TarnixTest::LogCapture log;
    EXPECT_NO_THROW(parent.SetSkin("unknown"));
    EXPECT_TRUE(log.Contains("skin unknown cannot colour drawable child: This skin doesn't exist"));
    EXPECT_EQ(juce::Colour(0xFF445566u), child->GetTextColour());
    // The image manager takes the new name even though the colour table has no such skin.
    EXPECT_EQ("unknown", Images().GetSkinName());
}
