#include "jucemeridanelib/widgets/straven/AdditiveWaveform.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::AdditiveWaveformDisplay;

// Amplitudes 1 ... 24, phases 101 ... 124; a display 200 x 100.
class AdditiveWaveformTest : public WidgetBuilderTest
{
protected:
    AdditiveWaveformDisplay& BuildDisplay()
    {
        std::string body = R"(<AdditiveWaveformDisplay title="Wave" x="0" y="0" w="200" h="100"
                                  fg-color="FF40FF80" bg-color="FF000000">)";
        for (int k = 0; k < 48; ++k)
        {
            const ParamId id = static_cast<ParamId>(k < 24 ? 1 + k : 101 + k - 24);
            mModel.AddContinuous(id, "Harmonic");
            body += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        }
        BuildOrFail(body + "</AdditiveWaveformDisplay>");
        auto* display = Get<AdditiveWaveformDisplay>("Wave");
        EXPECT_NE(display, nullptr);
        return *display;
    }
    // The lowest lit row of a column in the upper half, or the centre row.
    static int CurveRow(const juce::Image& image, int x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(x, y).getGreen() > 0xC0)
                return y;
        return -1;
    }
};

TEST_F(AdditiveWaveformTest, TheColumnsHoldTheWaveOfKnownHarmonics)
{
    // 202 columns with a line 2 wide: column i is the point i / 200 of one period. Phases are in
    // periods.
    struct Harmonic
    {
        std::size_t mNumber;
        float mAmplitude;
        float mPhase;
    };
    struct Point
    {
        int mColumn;
        float mValue;
    };
    struct Case
    {
        const char* mName;
        std::vector<Harmonic> mHarmonics;
        std::vector<Point> mPoints;
    };
    const float r = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {"the fundamental", {{1, 1.0f, 0.0f}}, {{0, 0.0f}, {50, 1.0f}, {100, 0.0f}, {150, -1.0f}}},
        {"the third at half", {{3, 0.5f, 0.0f}}, {{0, 0.0f}, {50, -0.5f}, {25, 0.5f * r}}},
        // A fundamental a quarter period ahead (a cosine) and a second harmonic at half.
        {"two harmonics",
         {{1, 1.0f, 0.25f}, {2, 0.5f, 0.0f}},
         {{0, 1.0f}, {25, r + 0.5f}, {50, 0.0f}, {75, -r - 0.5f}, {100, -1.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        AdditiveWaveformDisplay::Harmonics amplitudes{};
        AdditiveWaveformDisplay::Harmonics phases{};
        for (const Harmonic& h : c.mHarmonics)
        {
            amplitudes[h.mNumber - 1] = h.mAmplitude;
            phases[h.mNumber - 1] = h.mPhase;
        }
        const std::vector<float> samples =
            AdditiveWaveformDisplay::Samples(amplitudes, phases, 202, 2.0f);
        ASSERT_EQ(samples.size(), 202u);
        for (const Point& p : c.mPoints)
            EXPECT_NEAR(samples[static_cast<std::size_t>(p.mColumn)], p.mValue, 1e-5)
                << "column " << p.mColumn;
    }
}

TEST_F(AdditiveWaveformTest, DrawsTheCurveNormalisedAboveOneAndAnimatesByTicks)
{
    AdditiveWaveformDisplay& display = BuildDisplay();
    // Flat: the centre line only.
    juce::Image image = PaintComponent(display);
    EXPECT_EQ(CurveRow(image, 50), 49);
    // A fundamental of 0.5 uses half the inner height (96 / 2 * 0.5 = 24 pixels), of 2.0 all of
    // it: its peak at a quarter period, x = 49.5 for 198 columns.
    struct Case
    {
        float mAmplitude;
        int mPeakRow;
    };
    for (const Case& c : {Case{0.5f, 50 + 24}, Case{2.0f, 50 + 48}})
    {
        mModel.SetFromHost(1, c.mAmplitude);
        image = PaintComponent(display);
        int lowest = 0;
        for (int y = 0; y < 100; ++y)
            if (image.getPixelAt(50, y).getGreen() > 0xC0)
                lowest = y;
        EXPECT_NEAR(lowest, c.mPeakRow, 2) << c.mAmplitude;
    }
    // The animation: eleven ticks from flat to full height, then the timer stops.
    display.CallSlot<void()>("Animate");
    ASSERT_TRUE(display.isTimerRunning());
    std::vector<float> progress;
    while (display.isTimerRunning() && progress.size() < 20)
    {
        display.timerCallback();
        progress.push_back(display.GetAnimationProgress());
    }
    ASSERT_EQ(progress.size(), 11u);
    EXPECT_FLOAT_EQ(progress.front(), 0.0f);
    EXPECT_NEAR(progress[2], 8.0f * 0.2f * 0.2f * 0.2f * 0.2f, 1e-6f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
}

}  // namespace
}  // namespace TarnixTest
