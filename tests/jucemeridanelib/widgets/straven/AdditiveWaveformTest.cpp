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

TEST_F(AdditiveWaveformTest, EveryColumnIsTheSumOfTheHarmonics)
{
    AdditiveWaveformDisplay::Harmonics amplitudes{};
    AdditiveWaveformDisplay::Harmonics phases{};
    for (std::size_t k = 0; k < 24; ++k)
    {
        amplitudes[k] = 1.0f / static_cast<float>(k + 1) * (k % 3 == 1 ? -0.5f : 1.0f);
        phases[k] = static_cast<float>(k) * 0.037f;
    }
    for (int columns : {1, 7, 200, 613})
    {
        const float lineWidth = 2.0f;
        const std::vector<float> samples =
            AdditiveWaveformDisplay::Samples(amplitudes, phases, columns, lineWidth);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i)
        {
            const float x = static_cast<float>(i) / (static_cast<float>(columns) - lineWidth);
            double sum = 0.0;
            for (int j = 1; j <= 24; ++j)
                sum += amplitudes[static_cast<std::size_t>(j - 1)] *
                       std::sin(
                           2.0 * juce::MathConstants<double>::pi *
                           (j * static_cast<double>(x) + phases[static_cast<std::size_t>(j - 1)]));
            ASSERT_NEAR(samples[static_cast<std::size_t>(i)], sum, 1e-6) << columns << " " << i;
        }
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
