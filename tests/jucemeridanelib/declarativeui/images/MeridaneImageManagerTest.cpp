// The image manager: placeholders, the file search, strips, reloads, predefined images and the
// header sizes of image files.

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using TarnixTest::LogCapture;
using TarnixTest::TempFolder;

namespace {

// Picture files are written into a temporary resources folder, and the image manager is then asked
// for them by path, by strip frame or by predefined number. Tests give the files of each skin
// different sizes, so the width of a returned image tells which file was read. Several tests
// delete or add a file between two calls, which shows whether the manager answers from what it
// holds or goes back to the disk. The manager is a singleton, and the skin and size names set on
// it stay in force for the later calls of a test. The final tests use static helpers that need
// only a path or an image.
const char* const kSvgSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                               R"(<rect width="10" height="10" fill="#000000"/></svg>)";

// Resources live in a fresh temporary folder for every test.
class ImageManagerTest : public TarnixTest::UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        // The trailing slash matters: relative picture paths are joined directly to this folder,
        // as the paths expected from LoadImage show.
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mFolder.Path() + "/");
    }

    MeridaneImageManager& Images() { return *CSingleton<MeridaneImageManager>::GetInstance(); }

    // Writes a w x h image file of one colour under the resources folder; the format follows the
    // extension (PNG or JPEG).
    std::string WriteImage(const std::string& relativePath, int w, int h,
                           juce::Colour colour = juce::Colours::red)
    {
        const std::string path = mFolder / relativePath;
        // The output stream does not create missing folders, so they are made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        juce::Image image(juce::Image::ARGB, w, h, false);
        // The image is created without clearing its memory; this call gives every pixel a defined
        // value.
        image.clear(image.getBounds(), colour);
        const juce::File file(path);
        // A juce::FileOutputStream on an existing file writes after its present content, so an old
        // picture would otherwise stay in front of the new one.
        file.deleteFile();
        // The stream is buffered and is flushed when it goes out of scope, so the file is complete
        // once this method has returned.
        juce::FileOutputStream out(file);
        const bool jpeg = file.hasFileExtension("jpg");
        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpg;
        EXPECT_TRUE(jpeg ? jpg.writeImageToStream(image, out) : png.writeImageToStream(image, out));
        return path;
    }

    std::string WriteBytes(const std::string& relativePath, const std::vector<unsigned char>& bytes)
    {
        const std::string path = mFolder / relativePath;
        // Building the string from a range keeps zero bytes, which the binary headers below
        // contain.
        TarnixTest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    TempFolder mFolder;
};

}  // namespace

TEST_F(ImageManagerTest, PlaceholdersAreReplacedBeforeTheSearch)
{
    WriteImage("bitmap/dark/knob-x2.png", 10, 6);
    Images().SetSkinName("dark");
    Images().SetImageSizeName("x2");
    // Each placeholder occurs twice, and both occurrences must be replaced.
    EXPECT_EQ("bitmap/dark/knob-x2.png/x2/dark",
              Images().ReplacePlaceholders("bitmap/__SKIN__/knob-__SIZE__.png/__SIZE__/__SKIN__"));

    const std::string resolved = Images().ResolveImagePath("bitmap/__SKIN__/knob-__SIZE__.png");
    EXPECT_EQ(mFolder / "bitmap/dark/knob-x2.png", resolved);
    const juce::Image image = Images().GetImageFromPath("bitmap/__SKIN__/knob-__SIZE__.png");
    EXPECT_EQ(10, image.getWidth());
    EXPECT_EQ(6, image.getHeight());

    // An absolute path is taken as it is.
    EXPECT_EQ(resolved, Images().ResolveImagePath(resolved));
    // An absolute path that does not exist resolves to an empty string, not to the path itself.
    EXPECT_EQ("", Images().ResolveImagePath(mFolder / "missing.png"));
    EXPECT_FALSE(Images().GetImageFromPath("bitmap/__SKIN__/missing.png").isValid());
}

TEST_F(ImageManagerTest, LoadImageLooksForTheFirstStripFrameFirst)
{
    WriteImage("strip/frame1.png", 4, 4);
    WriteImage("single/frame.png", 4, 4);
    WriteImage("skins/dark/frame1.png", 4, 4);
    Images().SetSkinName("dark");
    struct Case
    {
        const char* path;
        bool strip;
        bool found;
    };
    const Case cases[] = {
        {"strip/frame.png", true, true},    // frame1.png
        {"single/frame.png", true, true},   // no frame1.png: the file itself
        {"strip/frame.png", false, false},  // only the frame exists
        {"nothing/frame.png", true, false}, {"skins/__SKIN__/frame.png", true, true},
    };
    for (const Case& c : cases)
    {
        // The preset value shows that a failed load empties the output instead of leaving the
        // caller's old text.
        std::string out = "previous";
        EXPECT_EQ(c.found, Images().LoadImage(c.path, out, c.strip, false)) << c.path;
        // The folder, absolute, then the template with its placeholders kept.
        EXPECT_EQ(c.found ? mFolder.Path() + "/" + c.path : std::string(), out) << c.path;
    }
}

TEST_F(ImageManagerTest, StripFramesAreNumberedFromTheResolvedPath)
{
    // Frame 3 is 7 wide in one skin and 9 in the other, so the width tells which skin it came
    // from.
    WriteImage("dark/b3.png", 7, 5);
    WriteImage("light/b3.png", 9, 5);
    Images().SetSkinName("dark");
    Images().ReloadImageStrip("__SKIN__/b.png");
    EXPECT_EQ(7, Images().GetStripImage("__SKIN__/b.png", 3).getWidth());
    // Recording a strip does not promise its frames: a number without a file gives a null image.
    EXPECT_FALSE(Images().GetStripImage("__SKIN__/b.png", 4).isValid());
    EXPECT_FALSE(Images().GetStripImage("other.png", 3).isValid());

    // A frame read once is kept (painting asks for it at every paint) until the strip is
    // recorded again.
    std::filesystem::remove(mFolder / "dark/b3.png");
    EXPECT_EQ(7, Images().GetStripImage("__SKIN__/b.png", 3).getWidth());
    Images().ReloadImageStrip("__SKIN__/b.png");
    EXPECT_FALSE(Images().GetStripImage("__SKIN__/b.png", 3).isValid());

    Images().SetSkinName("light");
    // The skin change is enough to drop the frame remembered for the old skin; the strip is not
    // recorded again here.
    EXPECT_EQ(9, Images().GetStripImage("__SKIN__/b.png", 3).getWidth());
}

TEST_F(ImageManagerTest, SkinChangeReloadsOnlyBitmapsWithPlaceholders)
{
    WriteImage("dark/bg.png", 4, 4, juce::Colours::red);
    WriteImage("light/bg.png", 8, 8, juce::Colours::blue);
    WriteImage("plain.png", 2, 2);
    TarnixTest::WriteFile(mFolder / "dark/icon.svg", kSvgSquare);
    Images().SetSkinName("dark");
    Images().ReloadImage("__SKIN__/bg.png");
    Images().ReloadImage("plain.png");
    // An empty path is accepted but creates no entry, as the lookup further down confirms.
    Images().ReloadImage("");
    juce::Drawable* drawable = Images().GetDrawable("__SKIN__/icon.svg");
    ASSERT_NE(nullptr, drawable);

    juce::Image* background = Images().FindImage("__SKIN__/bg.png");
    ASSERT_NE(nullptr, background);
    EXPECT_EQ(4, background->getWidth());
    // This copies the handle, not the pixels, and keeps the original pixel data alive for the
    // comparison after the skin change.
    const juce::Image plainBefore = *Images().FindImage("plain.png");
    EXPECT_EQ(nullptr, Images().FindImage(""));

    Images().SetSkinName("light");
    // Reloaded in place: a pointer handed out before shows the new bitmap.
    EXPECT_EQ(background, Images().FindImage("__SKIN__/bg.png"));
    // The address handed out for the dark skin now shows the 8 x 8 light bitmap, so callers may
    // keep such a pointer across a skin change.
    EXPECT_EQ(8, background->getWidth());
    EXPECT_EQ(juce::Colours::blue, Images().FindImage("__SKIN__/bg.png")->getPixelAt(1, 1));
    // Images compare equal only when they share the same pixel data, so this proves that the
    // picture without placeholders was not read again.
    EXPECT_EQ(plainBefore, *Images().FindImage("plain.png"));
    // Drawables keep their first resolution.
    EXPECT_EQ(drawable, Images().GetDrawable("__SKIN__/icon.svg"));

    // Setting the current name again reloads nothing: the image stays although its file went.
    std::filesystem::remove(mFolder / "light/bg.png");
    // The file is gone by now, so a reload would show up as a null image.
    Images().SetSkinName("light");
    EXPECT_TRUE(Images().FindImage("__SKIN__/bg.png")->isValid());
    // A real change reloads it, and the missing file gives a null image.
    Images().SetImageSizeName("x2");
    Images().SetSkinName("dark");
    Images().SetSkinName("light");
    // The entry itself remains after the failed reload; only the image in it becomes invalid, so
    // the pointer can still be followed.
    EXPECT_FALSE(Images().FindImage("__SKIN__/bg.png")->isValid());
}

TEST_F(ImageManagerTest, DrawablesAreTriedAgainUntilTheirFileExists)
{
    // A failed lookup must not be remembered, or the file written next would never be found.
    EXPECT_EQ(nullptr, Images().GetDrawable("icons/zoom.svg"));
    TarnixTest::WriteFile(mFolder / "icons/zoom.svg", kSvgSquare);
    juce::Drawable* drawable = Images().GetDrawable("icons/zoom.svg");
    ASSERT_NE(nullptr, drawable);
    EXPECT_EQ(10.0f, drawable->getDrawableBounds().getWidth());
}

TEST_F(ImageManagerTest, PredefinedImages)
{
    WriteImage("bitmap/predefined/CrossBtn_Inactive.png", 12, 12);
    TarnixTest::WriteFile(mFolder / "bitmap/predefined/Save.svg", kSvgSquare);

    // No ReloadImage comes first: asking for a predefined image loads it on demand.
    juce::Image* inactive = Images().GetImage(MeridaneImageManager::kCrossButtonInactive);
    ASSERT_NE(nullptr, inactive);
    EXPECT_EQ(12, inactive->getWidth());
    // 6 and 7 share one file, hence one entry.
    EXPECT_NE(nullptr, Images().GetImage(6));
    EXPECT_EQ(Images().GetImage(6), Images().GetImage(7));

    {
        // The block ends this capture before the second one starts, so the two numbers are checked
        // against separate logs.
        LogCapture log;
        EXPECT_EQ(nullptr, Images().GetImage(10));
        // The error line must appear exactly once for one request.
        EXPECT_EQ(1, TarnixTest::CountOf(log.Text(), "Predefined image path not found : 10"));
    }
    EXPECT_EQ("bitmap/predefined/Zoom.svg", Images().GetPredefinedImagePath(9));
    EXPECT_EQ("", Images().GetPredefinedImagePath(12));
    // From then on the table holds 12, with nothing to load.
    LogCapture log;
    EXPECT_EQ(nullptr, Images().GetImage(12));
    EXPECT_FALSE(log.Contains("Predefined image path not found"));
}

TEST_F(ImageManagerTest, FirstLoadsAreTimedOnce)
{
    WriteImage("timed.png", 64, 64);
    Images().ReloadImage("timed.png");
    const int afterFirst = Images().GetTotalLoadingTime();
    // Such a small picture may load in too little time to count, so 0 is a valid total.
    EXPECT_GE(afterFirst, 0);
    for (int i = 0; i < 20; ++i)
        Images().ReloadImage("timed.png");
    // Loading the same path again adds nothing, so the total measures first loads and does not
    // grow with reloads.
    EXPECT_EQ(afterFirst, Images().GetTotalLoadingTime());
}

TEST(MeridaneImageManager, IsSvgNeedsTheExactLowerCaseExtension)
{
    struct Case
    {
        const char* path;
        bool svg;
    };
    // Only the very end of the path counts, dot included: ".svg" alone passes, while "svg" without
    // a dot and a folder named "a.svg" do not.
    const Case cases[] = {{"a/icon.svg", true},  {"icon.SVG", false}, {"icon.svgz", false},
                          {"svg", false},        {"a.svg/b", false},  {".svg", true},
                          {"icon.png.svg", true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.svg, MeridaneImageManager::IsSvg(c.path)) << c.path;
}

TEST_F(ImageManagerTest, HeaderSizesOfImageFiles)
{
    // GIF stores its sizes with the low byte first: 2C 01 is 0x012C, so 300, and 64 00 is 100.
    const std::vector<unsigned char> gif = {'G',  'I',  'F', '8', '9', 'a', 0x2C, 0x01,
                                            0x64, 0x00, 0,   0,   0,   0,   0,    0,
                                            0,    0,    0,   0,   0,   0,   0,    0};
    // A JPEG whose first segment is a quantisation table (no JFIF or Exif marker), then a
    // baseline frame header of 640 x 480.
    std::vector<unsigned char> plainJpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 0x00, 0x00,
                                            0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0xE0, 0x02,
                                            0x80, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01};
    // The table segment's length of 4 includes its own two bytes, so the next marker is FF C0.
    // There the height comes before the width, high byte first: 01 E0 is 480 and 02 80 is 640.
    plainJpeg.resize(40, 0);
    // JFIF with no frame header before the end of the data.
    std::vector<unsigned char> headerless = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10,
                                             'J',  'F',  'I',  'F',  0};
    headerless.resize(18, 0);
    headerless.insert(headerless.end(), {0xFF, 0xDA, 0x00, 0x08});
    headerless.resize(40, 0x11);

    struct Case
    {
        std::string path;
        bool known;
        int width;
        int height;
    };
    // The files are written while this table is being built, so they all exist before the loop
    // reads the first one.
    const Case cases[] = {
        {WriteImage("a.png", 37, 21), true, 37, 21},
        {WriteImage("a.jpg", 33, 17), true, 33, 17},
        {WriteBytes("a.gif", gif), true, 300, 100},
        {WriteBytes("plain.jpg", plainJpeg), true, 640, 480},
        {WriteBytes("headerless.jpg", headerless), false, 0, 0},
        {WriteBytes("short.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}), false, 0, 0},
        {WriteBytes("text.txt", std::vector<unsigned char>(30, 'x')), false, 0, 0},
        // A width beyond the int range is refused rather than turned negative.
        {WriteBytes("huge.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                 'I',  'H', 'D', 'R', 0x80, 0,    0,    0,    0, 0, 0, 1}),
         false, 0, 0},
        {mFolder / "missing.png", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int width = 0;
        int height = 0;
        EXPECT_EQ(c.known, MeridaneImageManager::ReadImageFileSize(c.path, width, height))
            << c.path;
        // The sizes are compared only after a success; what the two variables hold after a refusal
        // is left open.
        if (c.known)
        {
            EXPECT_EQ(c.width, width) << c.path;
            EXPECT_EQ(c.height, height) << c.path;
        }
    }
}

TEST(MeridaneImageManager, FullyOpaqueImages)
{
    juce::Image rgb(juce::Image::RGB, 3, 3, true);
    // An RGB image has no alpha channel, so it counts as opaque whatever its pixels hold.
    EXPECT_TRUE(MeridaneImageManager::IsImageFullyOpaque(rgb));
    juce::Image argb(juce::Image::ARGB, 3, 3, false);
    argb.clear(argb.getBounds(), juce::Colours::green);
    EXPECT_TRUE(MeridaneImageManager::IsImageFullyOpaque(argb));
    // One pixel at alpha 252 of 255 is enough to fail, and it is the last one, so a check that
    // stops early or samples a few pixels would miss it.
    argb.setPixelAt(2, 2, juce::Colours::green.withAlpha(0.99f));
    EXPECT_FALSE(MeridaneImageManager::IsImageFullyOpaque(argb));
}
