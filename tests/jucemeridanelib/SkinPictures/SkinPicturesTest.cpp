// The skin's picture recipe and painter: the product's recipe renders strips whose first and
// last frames show the value arc where it belongs, at both sizes; recipe errors name their
// cause; palette names stand for colours in the SVG sources.

#include "jucemeridanelib/SkinPictures/SkinPainter.h"

#include "basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace Meridane::JuceMeridaneLib::SkinPictures;

// Doubles as the folder of pictures.json and as the painter's source folder, so the tests run on
// the product's own recipe and drawings, and an edit there can fail them without any code change.
const std::string kSkinSources = std::string(TARNIX_SOURCE_DIR) + "/resources/skin-src";
const std::string kSkin = std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3_gui.xml";
const std::string kFont =
    std::string(TARNIX_BINARY_DIR) + "/resources/fonts/texgyreadventor-regular.otf";

// Members are built in the order declared and destroyed in reverse, so JUCE is up before the
// palette is read and stays up until after it is gone. gtest makes a new object for each test,
// which reads the palette afresh.
class SkinPicturesTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
    Palette mPalette = ReadPalette(kSkin);
};

bool Near(juce::Colour a, juce::Colour b, int tolerance)
{
    // The channels widen to int before the subtraction, so a negative difference does not wrap.
    // Each channel must hold on its own: with tolerance 8, red 79 matches 87 but not 88. Alpha is
    // left out, so a caller that cares about it tests it separately, as CountNear does.
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Pixels of the frame near the colour (alpha above one half).
int CountNear(const juce::Image& strip, int frame, juce::Colour colour)
{
    // Frames are square and stacked downwards, so the strip's width is also the height of one
    // frame. With width 32, row 5 of frame 2 is image row 2 * 32 + 5 = 69.
    const int size = strip.getWidth();
    int count = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const juce::Colour c = strip.getPixelAt(x, frame * size + y);
            count += c.getAlpha() > 128 && Near(c, colour, 24) ? 1 : 0;
        }
    return count;
}

// The pixel on the arc's circle at a knob position.
juce::Colour OnArc(const juce::Image& strip, int frame, const StripRecipe& recipe, float position,
                   float scale)
{
    // Angle 0 points to the top and grows clockwise: the sine is added to x, and the cosine is
    // taken from y because rows count downwards. A quarter turn lands at centre + radius in x and
    // at the centre in y.
    const float angle = SkinPainter::AngleOf(position, recipe.mSweepDegrees);
    const float centre = static_cast<float>(strip.getWidth()) * 0.5f;
    // mArcRadius is in pixels of the 1x size and needs the scale, while the centre comes from the
    // already scaled image.
    const float radius = recipe.mArcRadius * scale;
    return strip.getPixelAt(juce::roundToInt(centre + radius * std::sin(angle)),
                            frame * strip.getWidth() +
                                juce::roundToInt(centre - radius * std::cos(angle)));
}

TEST_F(SkinPicturesTest, TheProductsStripsShowTheArcFromItsOriginAtBothSizes)
{
    const SkinRecipe recipe = ReadRecipe(kSkinSources + "/pictures.json", mPalette);
    // The loop below has the scales 1 and 2 written out instead of reading mSizes, so a size added
    // to or dropped from the recipe stops the test here.
    ASSERT_EQ(recipe.mSizes.size(), 2u);
    SkinPainter painter(kSkinSources, mPalette, kFont);
    const juce::Colour accent = mPalette.at("$ACC_SRC");
    const juce::Colour track = mPalette.at("$C_KNOBTRACK");
    for (const StripRecipe& strip : recipe.mStrips)
        for (const StripVariant& variant : strip.mVariants)
        {
            if (variant.mName != "src" && variant.mName != "srcc")
                continue;
            for (const float scale : {1.0f, 2.0f})
            {
                SCOPED_TRACE(strip.FileName(variant) + " x" + std::to_string(scale));
                const juce::Image image = painter.RenderStrip(strip, variant, scale);
                const int size = juce::roundToInt(static_cast<float>(strip.mSize) * scale);
                // Asserted, not just expected, because OnArc and CountNear work out frame offsets
                // from the image's width and would read the wrong pixels after a mismatch.
                ASSERT_EQ(image.getWidth(), size);
                ASSERT_EQ(image.getHeight(), size * strip.mFrames);
                const int last = strip.mFrames - 1;
                if (variant.mOrigin == 0.0f)
                {
                    // At rest only the track shows; at the end the arc runs all round.
                    EXPECT_EQ(CountNear(image, 0, accent), 0);
                    EXPECT_TRUE(Near(OnArc(image, 0, strip, 0.75f, scale), track, 8));
                    EXPECT_TRUE(Near(OnArc(image, last, strip, 0.75f, scale), accent, 8));
                    // Position 0.75 alone would also pass for an arc that starts late; the sample
                    // at 0.05 shows that it begins near the start of the sweep.
                    EXPECT_TRUE(Near(OnArc(image, last, strip, 0.05f, scale), accent, 8));
                }
                else
                {
                    // A bipolar knob lights from the top towards the value only.
                    EXPECT_TRUE(Near(OnArc(image, 0, strip, 0.25f, scale), accent, 8));
                    EXPECT_TRUE(Near(OnArc(image, 0, strip, 0.75f, scale), track, 8));
                    EXPECT_TRUE(Near(OnArc(image, last, strip, 0.75f, scale), accent, 8));
                    EXPECT_TRUE(Near(OnArc(image, last, strip, 0.25f, scale), track, 8));
                }
            }
        }
}

TEST_F(SkinPicturesTest, DialsAndPicturesAreDrawnAtTheirSizeInThePalette)
{
    const SkinRecipe recipe = ReadRecipe(kSkinSources + "/pictures.json", mPalette);
    SkinPainter painter(kSkinSources, mPalette, kFont);
    for (const DialRecipe& dial : recipe.mDials)
    {
        SCOPED_TRACE(dial.mName);
        const juce::Image image = painter.RenderDial(dial, 2.0f);
        EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, dial.mWidth * 2, dial.mHeight * 2));
        // Every label leaves ink near its place: the first at the lower left, the last at the
        // lower right.
        int left = 0;
        int right = 0;
        for (int y = image.getHeight() / 2; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > 128)
                    (x < image.getWidth() / 2 ? left : right) += 1;
        EXPECT_GT(left, 4);
        EXPECT_GT(right, 4);
    }
    // Relies on the order of pictures.json: entry 0 has to be the 24 by 12 picture. at() throws on
    // an empty list, which fails the test instead of reading out of bounds.
    const juce::Image cap = painter.RenderPicture(recipe.mPictures.at(0), 1.0f);
    EXPECT_EQ(cap.getBounds(), juce::Rectangle<int>(0, 0, 24, 12));
    EXPECT_TRUE(Near(cap.getPixelAt(12, 3), mPalette.at("$F_CAPTOP"), 40));
}

TEST_F(SkinPicturesTest, RecipeErrorsNameTheFileAndTheCause)
{
    TarnixTest::TempFolder folder;
    struct Case
    {
        const char* mJson;
        const char* mError;
    };
    // Icon.gif lacks a width too, yet the text expected for it is about the name's ending.
    // Cross.png has an accepted ending and so gets as far as the missing width.
    const Case cases[] = {
        {"{", "not JSON"},
        {R"({"font": "f"})", "the recipe has no \"sizes\""},
        {R"({"sizes": {"1x": 1}, "font": "f", "strips": [{"name": "k", "size": 32, "frames": 1,
            "body": "b.svg", "rotor": "r.svg", "sweep": 270}]})",
         "strip k: a strip needs 2 frames or more"},
        {R"({"sizes": {"1x": 1}, "font": "f", "strips": [{"name": "k", "size": 32, "frames": 8,
            "body": "b.svg", "rotor": "r.svg", "sweep": 270,
            "arc": {"radius": 14, "width": 2, "track": "$NOPE"}}]})",
         "strip k arc: colour $NOPE is not in the palette"},
        {R"({"sizes": {"1x": 1}, "font": "f", "pictures": [{"name": "p", "svg": "p.svg",
            "width": 0.5, "height": 4}]})",
         "picture p: \"width\" is no whole number of pixels from 1 to 4096"},
        {R"({"sizes": {"1x": 1}, "font": "f", "predefined": [{"name": "Icon.gif",
            "svg": "i.svg"}]})",
         "predefined picture Icon.gif: the name ends neither in .png nor in .svg"},
        {R"({"sizes": {"1x": 1}, "font": "f", "predefined": [{"name": "Cross.png",
            "svg": "c.svg"}]})",
         "predefined picture Cross.png has no \"width\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mJson);
        TarnixTest::WriteFile(folder / "recipe.json", c.mJson);
        try
        {
            ReadRecipe(folder / "recipe.json", mPalette);
            ADD_FAILURE() << "no error";
        }
        catch (const std::exception& error)
        {
            const std::string text = error.what();
            // Starting the backward search at 0 leaves index 0 as the one possible match, so this
            // tests that the message begins with the path.
            EXPECT_EQ(text.rfind(folder / "recipe.json", 0), 0u) << text;
            EXPECT_NE(text.find(c.mError), std::string::npos) << text;
        }
    }
    SkinPainter painter(folder.Path(), mPalette, "");
    // The painter is built outside the check, so its constructor must accept a folder without
    // pictures, and the missing SVG has to surface from RenderPicture.
    EXPECT_THROW(painter.RenderPicture({"p.png", "missing.svg", 4, 4}, 1.0f), std::exception);
}

TEST(SkinPalette, PaletteNamesStandForColoursLongestFirst)
{
    // $A is a prefix of $AB. Were $A replaced first, the fill would become #102030B; taking the
    // longer name first gives #A0B0C0. The output has six digits, so the alpha of 0xFF is dropped.
    const Palette palette = {{"$A", juce::Colour(0xFF102030u)}, {"$AB", juce::Colour(0xFFA0B0C0u)}};
    EXPECT_EQ(SubstitutePalette(R"(<path fill="$AB" stroke="$A"/>)", palette),
              R"(<path fill="#A0B0C0" stroke="#102030"/>)");
    const Palette product = ReadPalette(kSkin);
    EXPECT_EQ(product.at("$ACC_SRC"), juce::Colour(0xFF4FC3F7u));
    EXPECT_EQ(product.count("$FACE"), 0u);
}

}  // namespace
