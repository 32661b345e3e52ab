// The product skin at 2x is the 1x skin drawn twice as fine, and a corner drag to a smaller size
// draws the same skin smaller: the editor of the product's bundle in the headless host, painted
// at each size on the main page, each lower page (picked on its tab) and in the browser. The
// larger picture, averaged down to the smaller one's size (a box filter), must match it: a small
// mean difference, and no 16 x 16 block far off; at 2x the gutters between the main page's
// sections match pixel for pixel. Each picture, and an image of where the two differ, goes to
// build/screenshots/.
#include "ProductEditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

// How far two pictures of one scene at two sizes may be apart, in levels of 0 to 255 per colour
// channel, once both are softened (each pixel the mean of its 3 x 3 neighbours, so that glyphs
// hinted at each size of their own and edges rounded to whole pixels count for little): the
// mean over the picture, and the mean over the worst block of 16 x 16 pixels. A faithful 2x
// stays below a mean of 1 and blocks of 14; a text drawn at twice its size puts a block above
// 25, and a section, a list or a picture left at the other size, or buttons drawn over a frame,
// blocks near 100. At 0.8x most edges fall between pixels: a mean near 2.2 and blocks near 31
// along the keys are a faithful rendering.
struct Limits
{
    double mMean;
    double mBlock;
    double mLargeBlock;
};
constexpr Limits kLimits2x{1.25, 20.0, 9.0};
constexpr Limits kLimitsSmaller{2.8, 48.0, 99.0};
constexpr int kBlock = 16;
constexpr int kLargeBlock = 64;
// Long enough for the pitch ribbon's cursor, shown while the value moves (as when the editor
// opens), to hide again.
constexpr std::chrono::milliseconds kSettle(1500);

// True when the two pictures have the same size and every pixel alike.
bool SamePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// `source` averaged down to `width` x `height`: each pixel is the mean of the source area it
// covers, partly covered source pixels weighed by the part covered.
juce::Image AverageDown(const juce::Image& source, int width, int height)
{
    const int sourceWidth = source.getWidth();
    const int sourceHeight = source.getHeight();
    const double fx = static_cast<double>(sourceWidth) / width;
    const double fy = static_cast<double>(sourceHeight) / height;
    // Weights of the source pixels that one target pixel covers along one axis.
    struct Span
    {
        int mFirst = 0;
        std::vector<double> mWeights;
    };
    auto spans = [](int count, double factor, int limit) {
        std::vector<Span> result(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            const double begin = i * factor;
            const double end = std::min<double>(limit, (i + 1) * factor);
            Span& span = result[static_cast<std::size_t>(i)];
            span.mFirst = static_cast<int>(begin);
            for (int s = span.mFirst; s < end; ++s)
                span.mWeights.push_back(
                    (std::min<double>(s + 1, end) - std::max<double>(s, begin)) / (end - begin));
        }
        return result;
    };
    const std::vector<Span> columns = spans(width, fx, sourceWidth);
    const std::vector<Span> rows = spans(height, fy, sourceHeight);
    const juce::Image::BitmapData in(source, juce::Image::BitmapData::readOnly);
    // Columns first, into floating rows of the target's width.
    std::vector<double> narrow(static_cast<std::size_t>(width * sourceHeight * 3));
    for (int y = 0; y < sourceHeight; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Span& span = columns[static_cast<std::size_t>(x)];
            double sum[3] = {0.0, 0.0, 0.0};
            for (std::size_t k = 0; k < span.mWeights.size(); ++k)
            {
                const juce::Colour colour = in.getPixelColour(span.mFirst + static_cast<int>(k), y);
                sum[0] += span.mWeights[k] * colour.getRed();
                sum[1] += span.mWeights[k] * colour.getGreen();
                sum[2] += span.mWeights[k] * colour.getBlue();
            }
            for (int c = 0; c < 3; ++c)
                narrow[static_cast<std::size_t>((y * width + x) * 3 + c)] = sum[c];
        }
    juce::Image result(juce::Image::RGB, width, height, false);
    juce::Image::BitmapData out(result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Span& span = rows[static_cast<std::size_t>(y)];
            double sum[3] = {0.0, 0.0, 0.0};
            for (std::size_t k = 0; k < span.mWeights.size(); ++k)
                for (int c = 0; c < 3; ++c)
                    sum[c] += span.mWeights[k] *
                              narrow[static_cast<std::size_t>(
                                  ((span.mFirst + static_cast<int>(k)) * width + x) * 3 + c)];
            auto level = [](double v) {
                return static_cast<juce::uint8>(std::clamp(std::lround(v), 0L, 255L));
            };
            out.setPixelColour(x, y, juce::Colour(level(sum[0]), level(sum[1]), level(sum[2])));
        }
    return result;
}

// The picture with each pixel the mean of the 3 x 3 pixels around it (edge pixels repeated).
juce::Image Soften(const juce::Image& source)
{
    const int width = source.getWidth();
    const int height = source.getHeight();
    juce::Image result(juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData in(source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int sum[3] = {0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const juce::Colour c = in.getPixelColour(std::clamp(x + dx, 0, width - 1),
                                                             std::clamp(y + dy, 0, height - 1));
                    sum[0] += c.getRed();
                    sum[1] += c.getGreen();
                    sum[2] += c.getBlue();
                }
            out.setPixelColour(x, y,
                               juce::Colour(static_cast<juce::uint8>((sum[0] + 4) / 9),
                                            static_cast<juce::uint8>((sum[1] + 4) / 9),
                                            static_cast<juce::uint8>((sum[2] + 4) / 9)));
        }
    return result;
}

// How a picture and a larger one of the same scene compare once the larger is averaged down.
struct ScaleMatch
{
    double mMean = 0.0;        // mean absolute difference per channel
    double mWorstBlock = 0.0;  // the same over the worst 16 x 16 block
    juce::Rectangle<int> mWorstArea;
    double mWorstLargeBlock = 0.0;  // the same over the worst 64 x 64 block
    juce::Rectangle<int> mWorstLargeArea;
    std::string mFarBlocks;   // "x,y: mean" of the first blocks at or above the limit
    juce::Image mDifference;  // each pixel's difference (not softened), four times as bright
};

ScaleMatch Match(const juce::Image& smallPicture, const juce::Image& large, double blockLimit)
{
    ScaleMatch match;
    const int width = smallPicture.getWidth();
    const int height = smallPicture.getHeight();
    const juce::Image averaged = AverageDown(large, width, height);
    const juce::Image softSmall = Soften(smallPicture);
    const juce::Image softLarge = Soften(averaged);
    match.mDifference = juce::Image(juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData a(softSmall, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(softLarge, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData sharpA(smallPicture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData sharpB(averaged, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(match.mDifference, juce::Image::BitmapData::writeOnly);
    const int blocksX = (width + kBlock - 1) / kBlock;
    const int blocksY = (height + kBlock - 1) / kBlock;
    std::vector<double> blockSum(static_cast<std::size_t>(blocksX * blocksY));
    std::vector<int> blockCount(blockSum.size());
    const int largeX = (width + kLargeBlock - 1) / kLargeBlock;
    const int largeY = (height + kLargeBlock - 1) / kLargeBlock;
    std::vector<double> largeSum(static_cast<std::size_t>(largeX * largeY));
    std::vector<int> largeCount(largeSum.size());
    double total = 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const juce::Colour p = a.getPixelColour(x, y);
            const juce::Colour q = b.getPixelColour(x, y);
            const int dr = std::abs(p.getRed() - q.getRed());
            const int dg = std::abs(p.getGreen() - q.getGreen());
            const int db = std::abs(p.getBlue() - q.getBlue());
            const double pixel = (dr + dg + db) / 3.0;
            total += pixel;
            const std::size_t block = static_cast<std::size_t>((y / kBlock) * blocksX + x / kBlock);
            blockSum[block] += pixel;
            ++blockCount[block];
            const std::size_t largeBlock =
                static_cast<std::size_t>((y / kLargeBlock) * largeX + x / kLargeBlock);
            largeSum[largeBlock] += pixel;
            ++largeCount[largeBlock];
            const juce::Colour sp = sharpA.getPixelColour(x, y);
            const juce::Colour sq = sharpB.getPixelColour(x, y);
            auto bright = [](int u, int v) {
                return static_cast<juce::uint8>(std::min(255, 4 * std::abs(u - v)));
            };
            out.setPixelColour(x, y,
                               juce::Colour(bright(sp.getRed(), sq.getRed()),
                                            bright(sp.getGreen(), sq.getGreen()),
                                            bright(sp.getBlue(), sq.getBlue())));
        }
    match.mMean = total / (static_cast<double>(width) * height);
    for (std::size_t i = 0; i < blockSum.size(); ++i)
    {
        const double mean = blockSum[i] / std::max(1, blockCount[i]);
        const int bx = static_cast<int>(i) % blocksX;
        const int by = static_cast<int>(i) / blocksX;
        if (mean >= blockLimit &&
            std::count(match.mFarBlocks.begin(), match.mFarBlocks.end(), ';') < 12)
            match.mFarBlocks += std::to_string(bx * kBlock) + "," + std::to_string(by * kBlock) +
                                ": " + std::to_string(static_cast<int>(mean)) + "; ";
        if (mean > match.mWorstBlock)
        {
            match.mWorstBlock = mean;
            match.mWorstArea = juce::Rectangle<int>(bx * kBlock, by * kBlock, kBlock, kBlock)
                                   .getIntersection({0, 0, width, height});
        }
    }
    for (std::size_t i = 0; i < largeSum.size(); ++i)
    {
        const double mean = largeSum[i] / std::max(1, largeCount[i]);
        if (mean > match.mWorstLargeBlock)
        {
            match.mWorstLargeBlock = mean;
            const int bx = static_cast<int>(i) % largeX;
            const int by = static_cast<int>(i) / largeX;
            match.mWorstLargeArea =
                juce::Rectangle<int>(bx * kLargeBlock, by * kLargeBlock, kLargeBlock, kLargeBlock)
                    .getIntersection({0, 0, width, height});
        }
    }
    return match;
}

bool WritePicture(const juce::Image& image, const std::string& name)
{
    const juce::File file(ScreenshotPath(name));
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream);
}

// One view of the skin: its name in the pictures' names, the 1x point a person clicks to show
// it (none for the main page as the editor opens) and the one that takes it away again (none:
// the next view's click does).
struct SkinView
{
    const char* mName;
    juce::Point<int> mClick;
    juce::Point<int> mUndo;
};

// The lower area's tabs (from x 16, 136 wide, at y 600), the top bar's "Browse", the product's
// name (the about panel, which a click anywhere closes) and the MIDI learn switch.
constexpr juce::Point<int> kBrowse{40 * 8 + 36, 24};
constexpr juce::Point<int> kProductName{60, 24};
constexpr juce::Point<int> kMidiLearn{1280 - 34 * 8 + 48, 24};
const std::vector<SkinView> kViews = {
    {"main", {}, {}},
    {"page-motion", {16 + 136 + 68, 610}, {}},
    {"page-arpeggiator", {16 + 2 * 136 + 68, 610}, {}},
    {"page-vocalfilter", {16 + 3 * 136 + 68, 610}, {}},
    {"page-effects", {16 + 4 * 136 + 68, 610}, {}},
    {"browser", kBrowse, kBrowse},
    {"about", kProductName, {640, 760}},
    {"midi-learn", kMidiLearn, kMidiLearn},
};
// The gutters between the sections of the upper two rows, at 1x.
const std::vector<juce::Rectangle<int>> kGutters = {{440, 56, 8, 336},
                                                    {664, 56, 8, 336},
                                                    {976, 56, 8, 336},
                                                    {256, 400, 8, 192},
                                                    {736, 400, 8, 192}};
// Back to the first page, as the editor opened.
const std::vector<juce::Point<int>> kBackToStart = {{16 + 68, 610}};

class ProductSkinScaleTest : public ProductEditorTest
{
protected:
    // The mouse away from the editor, so that nothing shows as hovered.
    static void ParkPointer(EditorWindow& window)
    {
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        ASSERT_TRUE(window.GetWindowSize(width, height));
        ASSERT_TRUE(window.WindowToScreen(width + 40, height + 40, x, y));
        ASSERT_TRUE(
            window.RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)));
    }

    // The window's picture once two captures half a second apart agree (under load a panel may
    // fill late, as the browser's information panel does); the last one after six seconds.
    static juce::Image Settled(EditorWindow& window)
    {
        juce::Image picture = window.Capture();
        for (int wait = 0; wait < 12; ++wait)
        {
            window.RunLoop().RunFor(std::chrono::milliseconds(500));
            juce::Image again = window.Capture();
            const bool settled = SamePixels(again, picture);
            picture = again;
            if (settled)
                break;
        }
        return picture;
    }

    // Opens the editor, checks its size (1x pixels times `scale`) and paints each view, clicking
    // at 1x points times `scale`; leaves the editor as it opened and closes it.
    std::vector<juce::Image> PaintViews(int scale)
    {
        std::vector<juce::Image> pictures;
        EditorWindow window;
        IPtr<IPlugView> view;
        EXPECT_TRUE(OpenEditor(window, view));
        if (!window.IsOpen())
            return pictures;
        // The browser shows the library's presets once it is indexed (in the background, and
        // late on a loaded machine): the pictures are taken after that.
        EXPECT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); }));
        int width = 0;
        int height = 0;
        EXPECT_TRUE(window.GetWindowSize(width, height));
        EXPECT_EQ(1280 * scale, width);
        EXPECT_EQ(936 * scale, height);
        if (width == 1280 * scale && height == 936 * scale)
        {
            for (const SkinView& shown : kViews)
            {
                ParkPointer(window);
                window.RunLoop().RunFor(std::chrono::milliseconds(300));
                const juce::Image before = window.Capture();
                juce::Image picture;
                // A click of xdotool's is now and then lost under load: clicked again (at most
                // three times) while the view still shows what it showed before.
                for (int attempt = 0; attempt < 3; ++attempt)
                {
                    if (shown.mClick != juce::Point<int>())
                        Click(window, shown.mClick.x * scale, shown.mClick.y * scale);
                    ParkPointer(window);
                    window.RunLoop().RunFor(kSettle);
                    picture = Settled(window);
                    if (shown.mClick == juce::Point<int>() || !SamePixels(picture, before))
                        break;
                }
                pictures.push_back(picture);
                WritePicture(pictures.back(), std::string("skin-") + shown.mName + "-" +
                                                  std::to_string(scale) + "x.png");
                if (shown.mUndo != juce::Point<int>())
                {
                    Click(window, shown.mUndo.x * scale, shown.mUndo.y * scale);
                    window.RunLoop().RunFor(std::chrono::milliseconds(300));
                }
            }
            for (const juce::Point<int> point : kBackToStart)
                Click(window, point.x * scale, point.y * scale);
            window.RunLoop().RunFor(std::chrono::milliseconds(300));
        }
        CloseEditor(window, view);
        return pictures;
    }

    // Compares the two pictures, writes where they differ and reports a mismatch.
    static void ExpectSame(const juce::Image& small, const juce::Image& large,
                           const std::string& name, Limits limits)
    {
        const ScaleMatch match = Match(small, large, limits.mBlock);
        EXPECT_TRUE(WritePicture(match.mDifference, "skin-" + name + "-difference.png"));
        EXPECT_LT(match.mMean, limits.mMean) << name;
        EXPECT_LT(match.mWorstBlock, limits.mBlock)
            << name << ": the block at " << match.mWorstArea.toString() << "; blocks far off "
            << match.mFarBlocks;
        EXPECT_LT(match.mWorstLargeBlock, limits.mLargeBlock)
            << name << ": the large block at " << match.mWorstLargeArea.toString();
        std::cout << "[ scale    ] " << name << ": mean " << match.mMean << ", worst block "
                  << match.mWorstBlock << " at " << match.mWorstArea.toString()
                  << ", worst large block " << match.mWorstLargeBlock << " at "
                  << match.mWorstLargeArea.toString() << std::endl;
    }
};

// The user's preferences choose 2x (as the size menu leaves them) for the plug-in's next
// instance: each view of the skin is its 1x picture drawn twice as fine.
TEST_F(ProductSkinScaleTest, TheSkinAt2xIsThe1xSkinDrawnTwiceAsFine)
{
    const std::vector<juce::Image> at1x = PaintViews(1);
    ASSERT_EQ(kViews.size(), at1x.size());
    mPlugin.Destroy();
    std::ofstream(std::filesystem::path(mData.Path()) / "Meridane" / "Tarnix3" / "tmp" /
                  "plugin.pref.xml")
        << "<rootnode><param name=\"Size\" value=\"1\"/></rootnode>\n";
    std::string error;
    ASSERT_TRUE(mPlugin.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
    const std::vector<juce::Image> at2x = PaintViews(2);
    ASSERT_EQ(kViews.size(), at2x.size());
    for (std::size_t i = 0; i < kViews.size(); ++i)
        ExpectSame(at1x[i], at2x[i], std::string(kViews[i].mName) + "-2x-vs-1x", kLimits2x);

    // A patch of 8 x 8 points too few for a block to see: the gutters between the sections
    // (a point's margin off each edge) hold at 2x just what they hold at 1x, pixel for pixel.
    const juce::Image& small = at1x.front();
    const juce::Image& large = at2x.front();
    std::string stray;
    for (const juce::Rectangle<int> gutter : kGutters)
        for (int y = 2 * gutter.getY() + 2; y < 2 * gutter.getBottom() - 2; ++y)
            for (int x = 2 * gutter.getX() + 2; x < 2 * gutter.getRight() - 2; ++x)
            {
                const juce::Colour p = small.getPixelAt(x / 2, y / 2);
                const juce::Colour q = large.getPixelAt(x, y);
                const int difference = std::abs(p.getRed() - q.getRed()) +
                                       std::abs(p.getGreen() - q.getGreen()) +
                                       std::abs(p.getBlue() - q.getBlue());
                if (difference > 6 && stray.size() < 400)
                    stray += juce::Point<int>(x, y).toString().toStdString() + " " +
                             q.toDisplayString(false).toStdString() + " for " +
                             p.toDisplayString(false).toStdString() + "; ";
            }
    EXPECT_EQ("", stray) << "the 2x main page's gutters differ from its 1x gutters";
}

// A corner drag to 0.8 times the 1x size draws the same skin smaller: the 1x picture averaged
// down to the new size matches it, with no button drawn over a frame.
TEST_F(ProductSkinScaleTest, ACornerDragToASmallerSizeDrawsTheSameSkinSmaller)
{
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    ParkPointer(window);
    window.RunLoop().RunFor(kSettle);
    const juce::Image full = window.Capture();
    WritePicture(full, "skin-main-corner-1x.png");

    ASSERT_TRUE(DragCorner(window, -256, -187));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window.GetWindowSize(width, height));
    EXPECT_EQ(1024, width);
    EXPECT_NEAR(749, height, 1);
    ParkPointer(window);
    window.RunLoop().RunFor(kSettle);
    const juce::Image smaller = window.Capture();
    WritePicture(smaller, "skin-main-corner-0.8x.png");
    ExpectSame(smaller, full, "main-0.8x-vs-1x", kLimitsSmaller);

    CloseEditor(window, view);
}

}  // namespace
